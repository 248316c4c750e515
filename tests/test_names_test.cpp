#include "platform.h"
#include "test_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    const char *name;
    bool input;
    bool input_but_for_case;
};

TEST(TestNames, AnInputIsNameDotInWithANameBeforeIt)
{
    const NameCase cases[] = {
        {"a.in", true, false},     {"sub/a.in", true, false}, {".7.in", true, false},
        {"a.b.in", true, false},   {".in", false, false},     {"sub/.in", false, false},
        {"a.IN", false, true},     {"a.In", false, true},     {"a.iN", false, true},
        {"sub/a.IN", false, true}, {".IN", false, false},     {"sub/.IN", false, false},
        {"ain", false, false},     {"aIN", false, false},     {"a.inx", false, false},
        {"a.out", false, false},   {"a.jn", false, false},    {"a.im", false, false},
        {"a.JN", false, false},    {"a.IM", false, false},    {"IN", false, false},
        {"n", false, false},       {"", false, false},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(named_as_input(c.name), c.input);
        EXPECT_EQ(named_as_input_but_for_case(c.name), c.input_but_for_case);
    }
}

// A name that ends in the platform's separator before .in names a folder's
// .in, not an input; elsewhere the backslash is a letter of the name.
TEST(TestNames, TheSeparatorBeforeDotInLeavesNoName)
{
    const bool backslash_separates = path_separator == '\\';
    EXPECT_EQ(named_as_input("sub\\.in"), !backslash_separates);
    EXPECT_EQ(named_as_input_but_for_case("sub\\.IN"), !backslash_separates);
}

TEST(TestNames, ANumberedTestIsDotKDotInAndDotKDotOut)
{
    EXPECT_EQ(std::string(numbered_input(1).bytes), ".1.in");
    EXPECT_EQ(std::string(numbered_input(11).bytes), ".11.in");
    EXPECT_EQ(std::string(numbered_input(-3).bytes), ".-3.in");
    EXPECT_EQ(std::string(numbered_input(9223372036854775807).bytes), ".9223372036854775807.in");
    EXPECT_EQ(std::string(numbered_answer(-9223372036854775807 - 1).bytes),
              ".-9223372036854775808.out");
}

} // namespace
