// How a word from outside the program is shown in a message: each UTF-8
// letter as it is, and every other byte escaped, at each edge of the ranges
// of lead bytes.
#include "report.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// What report() writes on standard error for `word`.
std::string reported(const std::string &word)
{
    std::FILE *capture = std::tmpfile();
    if (capture == nullptr)
        return "<no temporary file>";
    (void)std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    (void)dup2(fileno(capture), STDERR_FILENO);
    report(nullptr, "'%s'", word.c_str());
    (void)std::fflush(stderr);
    (void)dup2(saved, STDERR_FILENO);
    (void)close(saved);
    std::string shown;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;)
        shown += static_cast<char>(c);
    (void)std::fclose(capture);
    return shown;
}

struct LetterCase {
    const char *name;
    std::string bytes;
    std::string shown;
};

void PrintTo(const LetterCase &c, std::ostream *out)
{
    *out << c.name;
}

class QuotedWord : public testing::TestWithParam<LetterCase> {};

TEST_P(QuotedWord, ShowsLettersAndEscapesTheRest)
{
    EXPECT_EQ(reported(GetParam().bytes), "gradegen: '" + GetParam().shown + "'\n");
}

INSTANTIATE_TEST_SUITE_P(
    Utf8Edges, QuotedWord,
    testing::Values(LetterCase{"LastAscii", "~\x7f", "~\\x7f"},
                    LetterCase{"OverlongTwoBytes", "\xc1\xbf", "\\xc1\\xbf"},
                    // U+0080 to U+009F are C1 controls, which terminals obey.
                    LetterCase{"LastC1Control", "\xc2\x9f", "\\xc2\\x9f"},
                    LetterCase{"FirstTwoByteLetter", "\xc2\xa0", "\xc2\xa0"},
                    LetterCase{"LastTwoByteLetter", "\xdf\xbf", "\xdf\xbf"},
                    LetterCase{"FirstThreeByteLetter", "\xe0\xa0\x80", "\xe0\xa0\x80"},
                    LetterCase{"OverlongThreeBytes", "\xe0\x9f\xbf", "\\xe0\\x9f\\xbf"},
                    LetterCase{"LastBeforeSurrogates", "\xed\x9f\xbf", "\xed\x9f\xbf"},
                    LetterCase{"FirstSurrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                    LetterCase{"LastThreeByteLetter", "\xef\xbf\xbf", "\xef\xbf\xbf"},
                    LetterCase{"FirstFourByteLetter", "\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},
                    LetterCase{"OverlongFourBytes", "\xf0\x8f\xbf\xbf", "\\xf0\\x8f\\xbf\\xbf"},
                    LetterCase{"LastLetter", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
                    LetterCase{"PastTheLastLetter", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
                    LetterCase{"LeadOfNoLetter", "\xf5\x80\x80\x80", "\\xf5\\x80\\x80\\x80"},
                    LetterCase{"CutShort", "\xe2\x82", "\\xe2\\x82"}),
    [](const testing::TestParamInfo<LetterCase> &info) { return std::string(info.param.name); });

} // namespace
