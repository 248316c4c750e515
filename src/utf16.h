// Names as Windows keeps them, in UTF-16, and as gradegen keeps them, in
// UTF-8. Windows takes in a name any 16-bit unit but a few, a surrogate
// without its pair among them; so that every such name survives the way in
// and out, such a surrogate is kept in UTF-8's three-byte form as it stands
// (the form that is called WTF-8), and messages show its bytes escaped.
#pragma once

#include <cstddef>

// Each UTF-16 unit is held in a wchar_t, Windows' own type for it.

// The UTF-16 form of the UTF-8 `text` of `length` bytes, into `units`, which
// has room for `room` units, as snprintf does: the count of units of the
// whole, of which only those that fit are written, then a 0 where it has
// room. SIZE_MAX where `text` is no such UTF-8, which no name can be.
std::size_t utf16_of(const char *text, std::size_t length, wchar_t *units, std::size_t room);

// The UTF-8 form of the `count` UTF-16 units, into `bytes`, of `room` bytes,
// as snprintf does: the length of the whole, then a 0 where it has room.
std::size_t utf8_of(const wchar_t *units, std::size_t count, char *bytes, std::size_t room);
