// How a word from outside the program is shown in a message, in a UTF-8
// locale: each UTF-8 letter as it is, at each edge of the ranges of lead
// bytes, and every other byte escaped; so is each letter that reorders text
// or shows nothing.
#include "report.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// What report() writes on standard error for `word`. The program takes the
// character set of its messages from the locale, once: here, UTF-8's.
std::string reported(const std::string &word)
{
    static const bool in_utf8_locale = setenv("LC_ALL", "C.UTF-8", 1) == 0;
    if (!in_utf8_locale)
        return "<no locale set>";
    std::FILE *capture = std::tmpfile();
    if (capture == nullptr)
        return "<no temporary file>";
    (void)std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    (void)dup2(fileno(capture), STDERR_FILENO);
    report(nullptr, "'%s'", {word.c_str()});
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
                    // A no-break space passes for a space: escaped.
                    LetterCase{"NoBreakSpace",
                               "a\xc2\xa0"
                               "b",
                               "a\\u{00a0}b"},
                    LetterCase{"FirstTwoByteLetter", "\xc2\xa1", "\xc2\xa1"},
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
                    LetterCase{"CutShort", "\xe2\x82", "\\xe2\\x82"},
                    // Letters that reorder the text around them on a display.
                    LetterCase{"ArabicLetterMark",
                               "a\xd8\x9c"
                               "b",
                               "a\\u{061c}b"},
                    LetterCase{"LeftToRightMark", "\xe2\x80\x8e", "\\u{200e}"},
                    LetterCase{"RightToLeftMark", "\xe2\x80\x8f", "\\u{200f}"},
                    LetterCase{"LeftToRightEmbedding", "\xe2\x80\xaa", "\\u{202a}"},
                    LetterCase{"RightToLeftOverride",
                               "a\xe2\x80\xae"
                               "bc",
                               "a\\u{202e}bc"},
                    LetterCase{"NarrowNoBreakSpace", "\xe2\x80\xaf", "\\u{202f}"},
                    LetterCase{"AfterTheOverrides", "\xe2\x80\xb0", "\xe2\x80\xb0"},
                    LetterCase{"LeftToRightIsolate", "\xe2\x81\xa6", "\\u{2066}"},
                    LetterCase{"PopDirectionalIsolate", "\xe2\x81\xa9", "\\u{2069}"},
                    // Letters that show nothing, at the edges of their
                    // ranges, and the separators that some viewers break a
                    // line at.
                    LetterCase{"SoftHyphen", "d\xc2\xad.in", "d\\u{00ad}.in"},
                    LetterCase{"CombiningGraphemeJoiner", "\xcd\x8f", "\\u{034f}"},
                    LetterCase{"HangulChoseongFiller", "\xe1\x85\x9f", "\\u{115f}"},
                    LetterCase{"MongolianVowelSeparator", "\xe1\xa0\x8e", "\\u{180e}"},
                    LetterCase{"BeforeTheSpaces", "\xe1\xbf\xbf", "\xe1\xbf\xbf"},
                    LetterCase{"EnQuad", "\xe2\x80\x80", "\\u{2000}"},
                    LetterCase{"HairSpace", "\xe2\x80\x8a", "\\u{200a}"},
                    LetterCase{"OghamSpaceMark", "\xe1\x9a\x80", "\\u{1680}"},
                    LetterCase{"IdeographicSpace", "\xe3\x80\x80", "\\u{3000}"},
                    LetterCase{"AfterTheIdeographicSpace", "\xe3\x80\x81", "\xe3\x80\x81"},
                    // The backslash of every escape is escaped in a name, so
                    // that no two names read alike.
                    LetterCase{"Backslash", "a\\x0ab", "a\\\\x0ab"},
                    LetterCase{"ZeroWidthSpace", "d\xe2\x80\x8b.in", "d\\u{200b}.in"},
                    LetterCase{"BeforeTheSeparators", "\xe2\x80\xa7", "\xe2\x80\xa7"},
                    LetterCase{"LineSeparator", "\xe2\x80\xa8", "\\u{2028}"},
                    LetterCase{"ParagraphSeparator", "\xe2\x80\xa9", "\\u{2029}"},
                    LetterCase{"MediumMathematicalSpace", "\xe2\x81\x9f", "\\u{205f}"},
                    LetterCase{"BeforeTheWordJoiner", "\xe2\x81\x9e", "\xe2\x81\x9e"},
                    LetterCase{"WordJoiner", "\xe2\x81\xa0", "\\u{2060}"},
                    LetterCase{"FunctionApplication", "\xe2\x81\xa1", "\\u{2061}"},
                    LetterCase{"LastFormatCharacter", "\xe2\x81\xaf", "\\u{206f}"},
                    LetterCase{"SuperscriptZero", "\xe2\x81\xb0", "\xe2\x81\xb0"},
                    LetterCase{"HangulFiller", "\xe3\x85\xa4", "\\u{3164}"},
                    LetterCase{"VariationSelector", "\xef\xb8\x8f", "\\u{fe0f}"},
                    LetterCase{"ByteOrderMark", "\xef\xbb\xbf", "\\u{feff}"},
                    LetterCase{"HalfwidthHangulFiller", "\xef\xbe\xa0", "\\u{ffa0}"},
                    LetterCase{"MusicalSymbolBeginBeam", "\xf0\x9d\x85\xb3", "\\u{1d173}"},
                    LetterCase{"TagLatinSmallA", "\xf3\xa0\x81\xa1", "\\u{e0061}"},
                    LetterCase{"LastTag", "\xf3\xa0\xbf\xbf", "\\u{e0fff}"},
                    LetterCase{"PastTheTags", "\xf3\xa1\x80\x80", "\xf3\xa1\x80\x80"}),
    [](const testing::TestParamInfo<LetterCase> &info) { return std::string(info.param.name); });

} // namespace
