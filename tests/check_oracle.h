// An oracle for gradegen --check, written apart from check.cpp and kept
// plain rather than quick: given the bytes that a file should hold, a copy
// of them and check's verdict on the copy, it says whether the verdict is
// true. It judges by what holds of the bytes, as README states the rules:
// the place named is where the copy first differs, the damage named is the
// one that stands there, "without it the file is right" is said exactly
// when taking the named bytes away leaves the right text, that the last line
// has no line end exactly when the copy is the text without its last line
// end, and the line-ends reason exactly when only the line ends differ. Used
// by the seeded property test and by the fuzz target.
#pragma once

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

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
    if (c == '\t')
        return "a tab";
    if (c == ' ')
        return "a space";
    char words[16];
    if (c > 32 && c < 127)
        (void)std::snprintf(words, sizeof words, "'%c'", c);
    else
        (void)std::snprintf(words, sizeof words, "byte 0x%02x", c);
    return words;
}

// How much of a file the check reads: the longest copy that could be right
// but for its line ends and a UTF-8 byte-order mark, and two bytes more.
inline std::size_t read_limit(const std::string &expected)
{
    const std::string lf = content(expected);
    const std::size_t lines = std::count(lf.begin(), lf.end(), '\n');
    return 3 + lf.size() + lines + 2;
}

// The facts about the bytes at the place where a copy first differs from
// the right text: byte p of the copy, byte q of the text.
struct Facts {
    bool at_start;
    bool at_copy_end;
    bool end_wanted;       // the text ends at q
    bool line_end_wanted;  // the text has a line end at q
    bool answer_file;      // the text is one line without a line end
    std::size_t line_end;  // the length of an LF or CR LF at p, or 0
    bool lone_cr;          // a CR at p that begins no CR LF
    bool copy_has_lf;      // the copy holds an LF anywhere
    bool read_whole;       // the check reads the copy to its end
    std::string mark;      // the byte-order mark that the copy begins with
    bool utf16_after_mark; // the unit after the mark is a letter of ASCII
    bool utf16_unmarked;   // the first four bytes are two ASCII letters in UTF-16
    int byte;              // the byte at p, or -1 at the copy's end
};

inline Facts facts_at(const std::string &copy, std::size_t p, const std::string &expected,
                      std::size_t q)
{
    Facts facts{};
    facts.at_start = p == 0;
    facts.at_copy_end = p >= copy.size();
    facts.end_wanted = q == expected.size();
    facts.line_end_wanted =
        q < expected.size() && (expected[q] == '\n' || expected.compare(q, 2, "\r\n") == 0);
    facts.answer_file = expected.find('\n') == std::string::npos;
    facts.line_end = copy.compare(p, 2, "\r\n") == 0 ? 2 : p < copy.size() && copy[p] == '\n';
    facts.lone_cr = p < copy.size() && copy[p] == '\r' && facts.line_end == 0;
    facts.copy_has_lf = copy.find('\n') != std::string::npos;
    facts.byte = p < copy.size() ? static_cast<unsigned char>(copy[p]) : -1;
    facts.read_whole = copy.size() < read_limit(expected);
    for (const char *mark : {"\xef\xbb\xbf", "\xff\xfe", "\xfe\xff"})
        if (copy.rfind(mark, 0) == 0)
            facts.mark = mark;
    // In UTF-16 an ASCII letter is its byte beside a NUL: after it where the
    // mark is FF FE (little-endian), before it where it is FE FF.
    const auto letter = [&copy](std::size_t at, bool little_endian) {
        return copy.size() >= at + 2 && (copy[at + (little_endian ? 0 : 1)] != '\0') &&
               copy[at + (little_endian ? 1 : 0)] == '\0';
    };
    facts.utf16_after_mark = facts.mark.size() == 2 && letter(2, facts.mark == "\xff\xfe");
    facts.utf16_unmarked =
        (letter(0, true) && letter(2, true)) || (letter(0, false) && letter(2, false));
    return facts;
}

// The damage that editors and tools do, each by the words that name it, and
// when it stands at the place: the verdict names the one that stands there,
// and where none does, it describes the byte. `named` is how many bytes of
// the copy the damage takes, which the copy may be right without; 0 where
// taking bytes away could not help.
struct StandingDamage {
    std::string words;
    std::size_t named;
};

inline std::vector<StandingDamage> damage_standing(const Facts &f)
{
    std::vector<StandingDamage> found;
    const bool answer_end = f.answer_file && f.end_wanted;
    if (f.at_start && f.mark == "\xef\xbb\xbf")
        found.push_back({"a UTF-8 byte-order mark (EF BB BF)", 3});
    for (const auto &[bytes, shown] : {std::pair<std::string, std::string>{"\xff\xfe", "FF FE"},
                                       std::pair<std::string, std::string>{"\xfe\xff", "FE FF"}})
        if (f.at_start && f.mark == bytes)
            found.push_back(f.utf16_after_mark
                                ? StandingDamage{"a UTF-16 byte-order mark (" + shown +
                                                     "): the file is UTF-16 text",
                                                 0}
                                : StandingDamage{"a UTF-16 byte-order mark (" + shown + ")", 2});
    if (f.at_copy_end)
        found.push_back({"the end of the file", 0});
    if (answer_end && f.line_end > 0)
        found.push_back({"a line end (an answer file ends with its last digit)", f.line_end});
    if (answer_end && f.lone_cr)
        found.push_back({"a CR line end (an answer file ends with its last digit)", 1});
    if (!answer_end && f.lone_cr && (f.end_wanted || f.line_end_wanted))
        found.push_back({f.read_whole && !f.copy_has_lf ? "a CR alone: the file ends every line so"
                                                        : "a CR alone",
                         1});
    if (!answer_end && f.line_end > 0)
        found.push_back({"a line end", f.line_end});
    if (f.byte == '\x1a')
        found.push_back({"a Ctrl-Z end-of-file mark (0x1a)", 1});
    if (f.byte == '\0' && f.utf16_unmarked)
        found.push_back({"byte 0x00: the file is UTF-16 text without a byte-order mark", 0});
    return found;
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
    // Only the line ends differ, after a UTF-8 mark or none: what the copy
    // has, and a way back that works for each judge.
    const std::string asked = expected_ends == "LF" ? "lf" : "crlf";
    const std::string rewrite = ": gradegen%c --line-ends=";
    const std::string mark = "\xef\xbb\xbf";
    const bool marked = copy.rfind(mark, 0) == 0;
    const std::string rest = marked ? copy.substr(mark.size()) : copy;
    if (rest != expected && content(rest) == content(expected)) {
        const std::string ends = line_ends_of(rest);
        const std::string value = ends == "LF" ? "lf" : "crlf";
        std::string hint = " (gradegen%c --line-ends=" + asked + " writes it anew)";
        if ((ends == "LF" || ends == "CR LF") && !marked)
            hint = " (for a judge that wants " + ends +
                   ": gradegen --check%c --line-ends=" + value + " checks it; for one that wants " +
                   expected_ends + rewrite + asked + " writes it anew)";
        else if (ends == "LF" || ends == "CR LF")
            hint = " (for a judge that wants " + ends + rewrite + value +
                   " writes it anew; for one that wants " + expected_ends + rewrite + asked +
                   " writes it anew)";
        const std::string truth =
            "has " + std::string(marked ? "a UTF-8 byte-order mark (EF BB BF) and " : "") + ends +
            " line ends, not " + expected_ends + hint;
        return said == truth ? "" : "only the line ends differ: expected \"" + truth + "\"";
    }
    // Every line ended by a CR alone, and nothing else amiss.
    if (copy.find('\n') == std::string::npos && copy.find('\r') != std::string::npos &&
        replaced(copy, "\r", "\n") == content(expected)) {
        const std::string truth = "has its lines ended by a CR alone, not by " + expected_ends +
                                  " (gradegen%c --line-ends=" + asked + " writes it anew)";
        return said == truth ? "" : "the lines end in a CR alone: expected \"" + truth + "\"";
    }
    if (copy.empty())
        return said == "is empty" ? "" : "the copy is empty";
    static const std::regex form("line ([0-9]+), column ([0-9]+): expected (.+?), found "
                                 "(.+?)(; without it the file is right)?"
                                 "(: the last line has no line end; Notepad ends no last line "
                                 "by itself)?"
                                 "(; the lines before it end in (.+), not (.+))?");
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
    const std::vector<StandingDamage> standing =
        damage_standing(facts_at(copy, in_copy, expected, in_expected));
    if (standing.size() > 1)
        return "the oracle finds two kinds of damage at one place: " + standing[0].words +
               ", and " + standing[1].words;
    const StandingDamage found =
        standing.empty() ? StandingDamage{at(copy, in_copy), 1} : standing[0];
    if (part[3] != at(expected, in_expected) || part[4] != found.words)
        return "the place is described untruly: expected " + at(expected, in_expected) +
               ", found " + found.words;
    // Said exactly when taking the named bytes away leaves the right text.
    const bool right_without =
        found.named > 0 && in_copy + found.named <= copy.size() &&
        copy.substr(0, in_copy) + copy.substr(in_copy + found.named) == expected;
    if (part[5].matched != right_without)
        return right_without
                   ? "without the damage the copy is right, and the verdict does not say so"
                   : "the verdict says that the copy is right without the damage";
    // Said exactly when the copy is the text but for its last line end.
    const bool last_line_unended = (copy + "\n" == expected && expected_ends == "LF") ||
                                   (copy + "\r\n" == expected && expected_ends == "CR LF");
    if (part[6].matched != last_line_unended)
        return last_line_unended ? "the copy lacks only its last line end, and the verdict does "
                                   "not say so"
                                 : "the verdict says that only the last line end is missing";
    const std::string ends_before = line_ends_of(copy.substr(0, in_copy));
    const bool other_ends = !ends_before.empty() && ends_before != expected_ends;
    if (part[7].matched != other_ends ||
        (other_ends && (part[8] != ends_before || part[9] != expected_ends)))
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
