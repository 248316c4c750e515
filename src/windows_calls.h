// What the Windows units share: names in UTF-16 for the wide calls, and
// Windows' reason for a failure kept for failure_reason().
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// Keeps Windows' reason for the call that just failed, for failure_reason(),
// and in errno the C runtime's kind of it.
void keep_last_error();

// A name in UTF-16 for Windows' wide calls, which take paths of up to
// 32,767 units.
struct WideName {
    wchar_t units[32768];
};

// The UTF-16 form of the UTF-8 `name`; false, with Windows' reason for
// failure_reason(), where it has none or is too long.
bool widened(const char *name, WideName &wide);

// The file or folder at `path`, opened only to know it, or
// INVALID_HANDLE_VALUE.
HANDLE opened_folder(const char *path);
