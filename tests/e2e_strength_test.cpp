// gradegen --strength: which of the problem's usual wrong solutions the ten
// tests and a setter's inputs let through, and the tests that catch the
// rest, added by the commands that it gives.
#include "e2e_harness.h"

namespace {

// What --strength says of one wrong solution for the ten tests alone: the
// test that catches it, or the input of the test that it suggests.
struct Entry {
    const char *name;
    const char *caught; // "(answer 500; it gives 1000)" where .6.in catches it
    const char *input;  // with LF line ends, where it is let through
    int number;         // the suggested test's number
};

const Entry entries[] = {
    {"multiplies the sums", "(answer 500; it gives 1000)", "", 0},
    {"takes every B as 100", "", "1\n1\n16777217\n", 1},
    {"reads two values a row", "", "1\n1\n16777217\n", 1},
    {"leaves out the last pair", "(answer 500; it gives 300)", "", 0},
    {"leaves out the first pair", "(answer 500; it gives 200)", "", 0},
    {"adds in 16 bits", "", "1\n1\n16777217\n", 1},
    {"drops the signs", "", "2\n-1 32768\n1 2\n", 2},
    {"reduces the running total", "", "2\n10000 1000\n1 1\n", 3},
    {"never subtracts 1000", "", "1\n1\n16777217\n", 1},
    {"subtracts at 9999 already", "", "1\n9999\n1\n", 4},
    {"subtracts only above 10000", "", "2\n1 9999\n1 1\n", 5},
    {"always subtracts 1000", "(answer 500; it gives -500)", "", 0},
    {"keeps subtracting 1000 while above 9999", "", "1\n1\n16777217\n", 1},
    {"takes B[1] for every pair", "", "2\n-1 32768\n1 2\n", 2},
    {"pairs A with B reversed", "", "2\n-1 32768\n1 2\n", 2},
    {"applies the rule to each product", "", "2\n1 9999\n1 1\n", 5},
    {"adds in a float", "", "1\n1\n16777217\n", 1},
    {"reads the first two values of each line", "",
     "11\n1 1 1 1 1 1 1 1 1 1 1\n1 1 1 1 1 1 1 1 1 1 1\n", 11},
    {"applies the rule to the sum of A", "", "1\n1\n16777217\n", 1},
    {"drops the sign of the total", "", "1\n-1\n1\n", 12},
    {"compares the total as unsigned", "", "1\n-1\n1\n", 12},
    {"has room for 10 values a row", "", "11\n1 1 1 1 1 1 1 1 1 1 1\n1 1 1 1 1 1 1 1 1 1 1\n", 11},
};

// The line for one entry, in a run whose folder is `folder` (as the user
// typed it after -C, or empty) and whose path from the user is `path`.
std::string entry_line(const Entry &entry, const std::string &folder = "",
                       const std::string &path = "")
{
    if (*entry.caught != '\0')
        return std::string(entry.name) + ": caught by .6.in " + entry.caught;
    const std::string name = "." + std::to_string(entry.number) + ".in";
    const std::string separator = on_windows ? "\\" : "/";
    return std::string(entry.name) + ": let through; a test that catches it: " +
           writing_command(entry.input, path.empty() ? name : path + separator + name) +
           " && gradegen" + (folder.empty() ? "" : " -C " + folder) + " --answer " + name;
}

// Each edge of the form, with an input that tries it and no other edge, at
// the bounds of the others where it can, and the line that says that no
// test tries it.
struct EdgeRow {
    const char *input;
    const char *line;
};

const EdgeRow edges[] = {
    {"0\n\n\n", "no test tries n = 0: such a test holds n of 0 and two empty rows"},
    {"14\n1 1 1 1 1 1 1 1 1 1 1 1 1 1\n1 1 1 1 1 1 1 1 1 1 1 1 1 1\n",
     "no test tries n = 14: such a test holds n of 14, the most values a row holds"},
    {"2\n1 1\n1 2\n",
     "no test tries B values that differ: such a test holds two values of B that differ"},
    {"1\n-32768\n-1\n", "no test tries a negative value: such a test holds a value below 0"},
    {"1\n1\n32768\n", "no test tries a value past 16 bits: such a test holds a value above "
                      "32767 or below -32768"},
    {"1\n9999\n1\n", "no test tries a sum of 9999: such a test holds products that add up to "
                     "9999, the largest sum that is answered as it is"},
    {"1\n10000\n1\n", "no test tries a sum of 10000: such a test holds products that add up "
                      "to 10000, the smallest that loses 1000"},
    {"3\n32767 32767 4\n32767 32767 32767\n",
     "no test tries a sum near the end of 32 bits: such a test holds products that add up to "
     "within 1000 of 2147483647 or of -2147483648"},
};

std::string ten_tests_alone(const std::string &folder = "", const std::string &path = "")
{
    std::string lines;
    for (const Entry &entry : entries)
        lines += entry_line(entry, folder, path) + "\n";
    for (const EdgeRow &edge : edges)
        lines += std::string(edge.line) + "\n";
    return lines + "the set catches 4 of the 22 wrong solutions that gradegen knows\n";
}

// The ten try no edge of the form; an input that tries one edge takes its
// line away, and leaves every other.
TEST_F(Generator, SaysWhichEdgesOfTheFormNoTestTries)
{
    const std::string line_end = on_windows ? "\r\n" : "\n";
    for (const EdgeRow &tried : edges) {
        SCOPED_TRACE(tried.line);
        write_file(folder.path() / "edge.in",
                   std::regex_replace(tried.input, std::regex("\n"), line_end));
        const Outcome run = run_generator(folder.path(), {"--strength", "edge.in"});
        EXPECT_EQ(run.err, "") << describe("the run", run);
        for (const EdgeRow &edge : edges)
            EXPECT_EQ(run.out.find(text(std::string(edge.line) + "\n")) == std::string::npos,
                      &edge == &tried)
                << edge.line;
    }
}

// The ten tests alone catch 4 of the 22, whether or not they are in the
// folder, and the run says so with exit status 1.
TEST_F(Generator, TellsWhatTheTenTestsLetThrough)
{
    const Outcome alone = run_generator(folder.path(), {"--strength"});
    SCOPED_TRACE(describe("the run", alone));
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(alone.err, "");
    EXPECT_EQ(alone.out, text(ten_tests_alone()));
    EXPECT_EQ(folder_contents(folder.path()), Files{});
    ASSERT_EQ(run_generator(folder.path()).status, 0);
    const Outcome beside = run_generator(folder.path(), {"--strength"});
    EXPECT_EQ(beside.out, alone.out);
}

// Each suggested test, added by its command as given, catches its entry;
// all of them together catch every one, with exit status 0. They are as
// few as a greedy cover gives: 7 for the 18 entries that the ten let through.
TEST_F(Generator, SuggestsTestsThatCatchTheRest)
{
    const Outcome alone = run_generator(folder.path(), {"--strength"});
    SCOPED_TRACE(describe("the run", alone));
    std::vector<std::string> suggested;
    for (const Entry &entry : entries) {
        if (*entry.caught != '\0')
            continue;
        const std::string name = "." + std::to_string(entry.number) + ".in";
        if (on_windows) {
            // Natively the command runs as given; cmd's echo writes these
            // bytes.
            write_file(folder.path() / name,
                       std::regex_replace(entry.input, std::regex("\n"), "\r\n"));
            ASSERT_EQ(run_generator(folder.path(), {"--answer", name}).status, 0);
        } else {
            // The names hold a regex's letters ("B[1]"): the line is found
            // by its words as they stand.
            const std::string start =
                "\n" + std::string(entry.name) + ": let through; a test that catches it: ";
            const std::size_t at = ("\n" + alone.out).find(start);
            ASSERT_NE(at, std::string::npos) << entry.name;
            const std::size_t from = at + start.size() - 1;
            const std::string command = alone.out.substr(from, alone.out.find('\n', from) - from);
            ASSERT_EQ(run_in_shell(folder.path(), command), 0) << command;
        }
        const Outcome one = run_generator(folder.path(), {"--strength", name});
        EXPECT_NE(one.out.find(std::string(entry.name) + ": caught by " + name + " "),
                  std::string::npos)
            << describe("the run with " + name, one);
        if (std::find(suggested.begin(), suggested.end(), name) == suggested.end())
            suggested.push_back(name);
    }
    EXPECT_EQ(suggested.size(), 7U);
    std::vector<std::string> arguments = {"--strength"};
    arguments.insert(arguments.end(), suggested.begin(), suggested.end());
    const Outcome all = run_generator(folder.path(), arguments);
    SCOPED_TRACE(describe("the run with every suggestion", all));
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.err, "");
    EXPECT_NE(all.out.find(text("the set catches 22 of the 22 wrong solutions that gradegen "
                                "knows\n")),
              std::string::npos);
    EXPECT_EQ(all.out.find("let through"), std::string::npos);
    for (const std::string &name : suggested)
        EXPECT_TRUE(fs::exists(folder.path() / (name.substr(0, name.size() - 3) + ".out")));
}

// A suggested test takes a number whose input and answer are both free: an
// answer without its input is a file of the setter's that the command
// would replace.
TEST_F(Generator, NumbersASuggestionWhereItsInputAndAnswerAreFree)
{
    write_file(folder.path() / ".1.out", "a setter's answer");
    write_file(folder.path() / ".3.in", "1\n2\n3\n");
    const Outcome run = run_generator(folder.path(), {"--strength"});
    SCOPED_TRACE(describe("the run", run));
    for (const char *taken : {".1.in", ".3.in"})
        EXPECT_EQ(run.out.find(std::string("> ") + taken), std::string::npos) << taken;
    for (const char *free : {".2.in", ".4.in", ".5.in", ".11.in"})
        EXPECT_NE(run.out.find(std::string("--answer ") + free), std::string::npos) << free;
}

// A FILE that --answer refuses is reported as --answer reports it and not
// counted; a FILE in a folder below is named from the folder of -C, and the
// suggestions name the first numbers that are free there, from where the
// user stands.
// A FILE with the other line ends is refused with a way back that judges
// it again, in --strength's own command, and that command takes it.
TEST_F(Generator, GivesAWayBackOfItsOwnModeForAFileItRefuses)
{
    const std::string other = on_windows ? "lf" : "crlf";
    const std::string other_end = on_windows ? "\n" : "\r\n";
    write_file(folder.path() / ".1.in", "1" + other_end + "10000" + other_end + "1" + other_end);
    const Outcome refused = run_generator(folder.path(), {"--strength", ".1.in"});
    SCOPED_TRACE(describe("the run", refused));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(": gradegen --strength --line-ends=" + other + " .1.in takes it; "),
              std::string::npos);
    EXPECT_EQ(refused.err.find("--answer"), std::string::npos);
    const Outcome again =
        run_generator(folder.path(), {"--strength", "--line-ends=" + other, ".1.in"});
    EXPECT_EQ(again.err, "") << describe("the way back", again);
    EXPECT_NE(again.out.find(text("never subtracts 1000: caught by .1.in")), std::string::npos);
}

// A FILE that --answer would refuse for its name is refused, and not
// counted; the setter's own test of a number of the ten is told apart from
// gradegen's in the lines.
TEST_F(Generator, RefusesAFileNotNamedAsAnInputAndNamesTheTenApart)
{
    const std::string line_end = on_windows ? "\r\n" : "\n";
    write_file(folder.path() / "notes.txt", "1" + line_end + "10000" + line_end + "1" + line_end);
    write_file(folder.path() / ".6.in", "1" + line_end + "5" + line_end + "7" + line_end);
    const Outcome run =
        run_generator(folder.path(), {"--strength", "--table", "notes.txt", ".6.in"});
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, text("gradegen: notes.txt: is not named NAME.in, as a test's input is, and "
                            "so is not counted\n"));
    EXPECT_NE(run.out.find(text("never subtracts 1000: let through")), std::string::npos);
    EXPECT_NE(run.out.find(text("\n.6.in ")), std::string::npos);
    EXPECT_NE(run.out.find(text("\ngradegen's .6.in ")), std::string::npos);
}

// A FILE "-" is standard input, as --answer takes it; after "--" it is a
// file of that name.
TEST_F(Generator, ReadsStandardInputForADash)
{
    const std::string line_end = on_windows ? "\r\n" : "\n";
    write_file(folder.path() / "input", "1" + line_end + "10000" + line_end + "1" + line_end);
    RunOptions from_file;
    from_file.input = (folder.path() / "input").string();
    const Outcome run = run_generator(folder.path(), {"--strength", "-"}, from_file);
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find(text("never subtracts 1000: caught by standard input (answer 9000; it "
                                "gives 10000)\n")),
              std::string::npos);
    const Outcome named = run_generator(folder.path(), {"--strength", "--", "-"}, from_file);
    EXPECT_NE(named.err.find("gradegen: -: "), std::string::npos) << describe("the run", named);
}

TEST_F(Generator, ReadsFilesAsAnswerDoesFromTheFolderOfC)
{
    fs::create_directories(folder.path() / "my judge" / "tests");
    const std::string line_end = on_windows ? "\r\n" : "\n";
    write_file(folder.path() / "my judge" / "tests" / ".1.in",
               "1" + line_end + "10000" + line_end + "1" + line_end);
    write_file(folder.path() / "my judge" / ".1.in", "1" + line_end + "5" + line_end);
    const Outcome run =
        run_generator(folder.path(), {"-C", "my judge", "--strength", "tests/.1.in", ".1.in"});
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, text("gradegen: .1.in: line 3, column 1: expected a number, found the end "
                            "of the file: the row holds 0 values, not 1\n"));
    const std::string quoted_folder = on_windows ? "\"my judge\"" : "'my judge'";
    const std::string tests_path = "tests/.1.in";
    EXPECT_NE(run.out.find(text("never subtracts 1000: caught by " + tests_path +
                                " (answer 9000; it gives 10000)\n")),
              std::string::npos);
    // .1.in stands in the folder, so the first suggestion is .2.in.
    const std::string path = on_windows ? "\"my judge\\.2.in\"" : "'my judge/.2.in'";
    EXPECT_NE(run.out.find(text("adds in 16 bits: let through; a test that catches it: " +
                                writing_command("2\n-1 32768\n1 2\n", path) + " && gradegen -C " +
                                quoted_folder + " --answer .2.in\n")),
              std::string::npos);
    EXPECT_NE(
        run.out.find(text("the set catches 8 of the 22 wrong solutions that gradegen knows\n")),
        std::string::npos);
    if (on_windows)
        return;
    std::smatch command;
    ASSERT_TRUE(std::regex_search(run.out, command,
                                  std::regex("adds in 16 bits: let through; a test that "
                                             "catches it: (.*)")));
    EXPECT_EQ(run_in_shell(folder.path(), command[1].str()), 0) << command[1].str();
    EXPECT_EQ(read_file(folder.path() / "my judge" / ".2.out"), "64535");
}

} // namespace
