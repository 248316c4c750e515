// Holds gradegen --check to the oracle on many damaged copies of the ten
// right texts, made from a fixed seed, with each kind of line end asked for.
#include "check.h"
#include "check_oracle.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// The engine's sequence is fixed by the C++ standard; its distributions'
// are not, so choices are made by remainders.
class CopyDamager {
  public:
    explicit CopyDamager(std::uint32_t seed) : random_(seed) {}

    // A copy of `text` with one to three edits of the kinds that editors,
    // transfers and uploads make.
    std::string of(std::string text)
    {
        const std::size_t edits = 1 + below(3);
        for (std::size_t i = 0; i < edits; ++i)
            edit(text);
        return text;
    }

  private:
    std::size_t below(std::size_t n) { return random_() % n; }

    static std::string in_utf16(const std::string &text, bool little_endian, bool marked)
    {
        std::string utf16 = marked ? (little_endian ? "\xff\xfe" : "\xfe\xff") : "";
        for (const char c : text)
            utf16 += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
        return utf16;
    }

    // Digits, space and both halves of a line end most, as data hold them.
    char any_byte()
    {
        static const char alphabet[] = "0123456789  \r\n\r\n\0\x80\xff\x7f\x1a"
                                       "a'";
        return alphabet[below(sizeof alphabet - 1)];
    }

    void edit(std::string &text)
    {
        const std::size_t p = below(text.size() + 1);
        switch (below(14)) {
        case 0:
            text.insert(p, 1, any_byte());
            break;
        case 1:
            if (p < text.size())
                text.erase(p, 1);
            break;
        case 2:
            if (p < text.size())
                text[p] = any_byte();
            break;
        case 3: // all line ends the other way
            text = text.find("\r\n") != std::string::npos ? oracle::replaced(text, "\r\n", "\n")
                                                          : oracle::replaced(text, "\n", "\r\n");
            break;
        case 4: { // one line end the other way
            const std::size_t lf = text.find('\n', p);
            if (lf == std::string::npos)
                break;
            if (lf > 0 && text[lf - 1] == '\r')
                text.erase(lf - 1, 1);
            else
                text.insert(lf, 1, '\r');
            break;
        }
        case 5: // bytes appended
            for (std::size_t n = 1 + below(4); n > 0; --n)
                text += any_byte();
            break;
        case 6: // cut
            text.resize(p);
            break;
        case 7: // an editor's line end after the last line
            text += below(2) == 0 ? "\n" : "\r\n";
            break;
        case 8: // a long tail, past any read that stops early
            text.append(text.size() + below(8), any_byte());
            break;
        case 9: // a UTF-8 byte-order mark, as Notepad writes it
            text.insert(0, "\xef\xbb\xbf");
            break;
        case 10: // CR line ends, as old Mac tools write them
            text = oracle::replaced(oracle::replaced(text, "\r\n", "\r"), "\n", "\r");
            break;
        case 11: // a Ctrl-Z end-of-file mark, as old DOS tools add it
            text += '\x1a';
            break;
        case 12: // a UTF-16 byte-order mark before text that stays in one byte a letter
            text.insert(0, below(2) == 0 ? "\xff\xfe" : "\xfe\xff");
            break;
        default: // the whole copy in UTF-16, either way round, with a mark or not
            text = in_utf16(text, below(2) == 0, below(2) == 0);
            break;
        }
    }

    std::mt19937 random_;
};

TEST(CheckAgainstOracle, EveryVerdictOnDamagedCopiesIsTrue)
{
    constexpr int copies_per_text = 250;
    TempFolder folder;
    const fs::path file = folder.path() / "copy";
    CopyDamager damage(20261215);
    int wrong = 0;
    for (const LineEnds line_ends : {LineEnds::lf, LineEnds::crlf}) {
        const std::string ends = line_ends_name(line_ends);
        for (const auto &[name, lf_text] : oracle::right_texts) {
            const std::string expected =
                oracle::replaced(lf_text, "\n", std::string(line_end_bytes(line_ends)));
            for (int i = 0; i < copies_per_text && wrong < 10; ++i) {
                const std::string copy = i == 0 ? expected : damage.of(expected);
                std::ofstream(file, std::ios::binary | std::ios::trunc) << copy;
                VerdictWords words;
                const char *verdict =
                    file_difference(file.c_str(), expected, line_ends, words).reason;
                const std::string said = verdict == nullptr ? "OK" : verdict;
                const std::string why = oracle::disagreement(expected, ends, copy, verdict);
                if (why.empty())
                    continue;
                ++wrong;
                ADD_FAILURE() << name << " with " << ends << " line ends asked for\n  copy:    \""
                              << oracle::escaped(copy) << "\"\n  check:   " << said
                              << "\n  oracle:  " << why;
            }
        }
    }
}

} // namespace

namespace {

struct LimitCase {
    const char *text;
    LineEnds line_ends;
    std::size_t limit;
};

// --check reads no more of a file than the longest copy that could still
// be right but for its line ends and a byte-order mark, a copy with every
// line end two bytes after a UTF-8 byte-order mark, and two bytes more.
TEST(ReadLimit, IsTheLongestPossibleCopyAndTwoBytes)
{
    for (const LimitCase &row :
         {LimitCase{"2\n3 2\n100 100\n", LineEnds::lf, 3 + 14 + 3 + 2},
          LimitCase{"2\r\n3 2\r\n100 100\r\n", LineEnds::crlf, 3 + 17 + 2},
          LimitCase{"500", LineEnds::lf, 3 + 3 + 2}, LimitCase{"500", LineEnds::crlf, 3 + 3 + 2}}) {
        SCOPED_TRACE(oracle::escaped(row.text));
        EXPECT_EQ(read_limit(row.text, row.line_ends), row.limit);
    }
}

} // namespace
