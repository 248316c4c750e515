// An oracle for gradegen --check, written apart from check.cpp and kept
// plain rather than quick: given the bytes that a file should hold, a copy
// of them and check's verdict on the copy, it says whether the verdict is
// true. Used by the seeded property test and by the fuzz target.
#pragma once

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>

namespace oracle {

struct RightText {
    const char *name;
    const char *lf_text;
};

// The ten right texts, with LF line ends, by file name.
inline const RightText right_texts[] = {
    {".6.in", "2\n3 2\n100 100\n"},  {".6.out", "500"},
    {".7.in", "2\n2 1\n100 100\n"},  {".7.out", "300"},
    {".8.in", "2\n1 3\n100 100\n"},  {".8.out", "400"},
    {".9.in", "2\n1 1\n100 100\n"},  {".9.out", "200"},
    {".10.in", "2\n3 3\n100 100\n"}, {".10.out", "600"},
};

inline std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    for (std::size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size())
        text.replace(p, from.size(), to);
    return text;
}

// A text with each CR LF made LF: its content, whatever its line ends.
inline std::string content(const std::string &text)
{
    return replaced(text, "\r\n", "\n");
}

// "LF", "CR LF", "mixed LF and CR LF", or "" for a text without a line end.
inline std::string line_ends_of(const std::string &text)
{
    const std::size_t all = std::count(text.begin(), text.end(), '\n');
    const std::size_t crlf = text.size() - replaced(text, "\r\n", "\n").size();
    if (all == 0)
        return "";
    if (crlf == 0)
        return "LF";
    return crlf == all ? "CR LF" : "mixed LF and CR LF";
}

// What stands at byte p of a text, in the words of check's messages.
inline std::string at(const std::string &text, std::size_t p)
{
    if (p >= text.size())
        return "the end of the file";
    const unsigned char c = text[p];
    if (c == '\n' || text.compare(p, 2, "\r\n") == 0)
        return "a line end";
    if (c == '\r')
        return "a CR";
    if (c == ' ')
        return "a space";
    char words[16];
    if (c > 32 && c < 127)
        (void)std::snprintf(words, sizeof words, "'%c'", c);
    else
        (void)std::snprintf(words, sizeof words, "byte 0x%02x", c);
    return words;
}

// The byte at which line `line`, column `column` of a text stands, or npos
// where the text has no such line. Lines are split at LF.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): line, then column, as messages say them.
inline std::size_t position(const std::string &text, std::size_t line, std::size_t column)
{
    std::size_t start = 0;
    for (std::size_t l = 1; l < line; ++l) {
        start = text.find('\n', start);
        if (start == std::string::npos)
            return std::string::npos;
        ++start;
    }
    return start + column - 1;
}

// Why `verdict` on `copy` is untrue, where `expected` is what the file
// should hold and `expected_ends` the name of its line ends; "" when it is
// true.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): what should be, then what is.
inline std::string disagreement(const std::string &expected, const std::string &expected_ends,
                                const std::string &copy, const char *verdict)
{
    if (copy == expected)
        return verdict == nullptr ? "" : "the copy is right, but the verdict is not OK";
    if (verdict == nullptr)
        return "the copy is wrong, but the verdict is OK";
    const std::string said = verdict;
    if (content(copy) == content(expected)) {
        const std::string ends = line_ends_of(copy);
        std::string hint;
        if (ends == "LF")
            hint = " (--line-ends=lf checks LF data)";
        else if (ends == "CR LF")
            hint = " (--line-ends=crlf checks CR LF data)";
        const std::string truth = "has " + ends + " line ends, not " + expected_ends + hint;
        return said == truth ? "" : "only the line ends differ: expected \"" + truth + "\"";
    }
    if (copy.empty())
        return said == "is empty" ? "" : "the copy is empty";
    static const std::regex form("line ([0-9]+), column ([0-9]+): expected (.+), found "
                                 "(.+?)(; the lines before it end in (.+), not (.+))?");
    std::smatch part;
    if (!std::regex_match(said, part, form))
        return "the content differs, but the verdict names no place";
    const std::size_t line = std::stoul(part[1]);
    const std::size_t column = std::stoul(part[2]);
    const std::size_t in_copy = position(copy, line, column);
    const std::size_t in_expected = position(expected, line, column);
    if (column == 0 || in_copy == std::string::npos || in_expected == std::string::npos)
        return "no such place in both";
    // The place must not split a CR LF of the copy, nor lie past a line end.
    if (in_copy > copy.size() || in_expected > expected.size() ||
        copy.substr(position(copy, line, 1), column - 1).find('\n') != std::string::npos ||
        (in_copy > 0 && copy.compare(in_copy - 1, 2, "\r\n") == 0))
        return "the place is not a character of that line";
    if (content(copy.substr(0, in_copy)) != content(expected.substr(0, in_expected)))
        return "the copy differs before that place";
    if (at(copy, in_copy) == at(expected, in_expected) &&
        (at(copy, in_copy) == "a line end" || copy[in_copy] == expected[in_expected]))
        return "the copy does not differ at that place";
    if (part[3] != at(expected, in_expected) || part[4] != at(copy, in_copy))
        return "the place is described untruly: expected " + at(expected, in_expected) +
               ", found " + at(copy, in_copy);
    const std::string ends_before = line_ends_of(copy.substr(0, in_copy));
    const bool other_ends = !ends_before.empty() && ends_before != expected_ends;
    if (part[5].matched != other_ends ||
        (other_ends && (part[6] != ends_before || part[7] != expected_ends)))
        return "the line ends before the place are " +
               (ends_before.empty() ? std::string("none") : ends_before);
    return "";
}

// A copy's bytes, with every byte that is no printable ASCII escaped.
inline std::string escaped(const std::string &bytes)
{
    std::string shown;
    for (const char c : bytes) {
        char code[8];
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c >= 32 && c < 127 && c != '\\')
            shown += c;
        else {
            (void)std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
            shown += code;
        }
    }
    return shown;
}

} // namespace oracle
