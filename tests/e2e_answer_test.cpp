// gradegen --answer: the reference answer of inputs that a setter writes,
// and the reasons that refuse inputs which break the form of the input.
#include "e2e_harness.h"

#include <sys/stat.h>

#include <csignal>
#include <thread>

namespace {

// Runs gradegen in the fixture's folder and compares its exit status, its two streams and the
// files it leaves with literal expectations. Two tables of rows, one of inputs and one of command
// lines, each feed one shared test body through GetParam; the other tests set up their own files,
// since the state under test is what lies in the folder before and after a run. Status 0 stands
// for a run that answered what it was given, 1 for one that reported an input, an answer file or
// standard input, and 2 for a refused command line. Where a message offers a command as the way
// back, some tests cut it out of the message and run it in a shell.
struct InputCase {
    const char *name;
    std::string input;
    // The answer, or empty where the input is refused with `reason`.
    std::string answer;
    // The text between "gradegen: .1.in: " and the line end of the message. It has a default so
    // that accepted rows can leave it out. An empty answer can mark a refusal because even an
    // input of no values has the answer "0".
    std::string reason = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// InputCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const InputCase &row, std::ostream *out)
{
    *out << row.name;
}

// TEST_P needs a fixture that also carries the parameter. GoogleTest builds a new fixture object
// for each row, so no row depends on another having run.
class AnswerOfInput : public Generator, public testing::WithParamInterface<InputCase> {};

// With LF line ends asked for, so that the rows hold on both platforms.
TEST_P(AnswerOfInput, IsWrittenOrTheInputRefused)
{
    const InputCase &row = GetParam();
    write_file(folder.path() / ".1.in", row.input);
    const Outcome run = run_generator(folder.path(), {"--line-ends=lf", "--answer", ".1.in"});
    SCOPED_TRACE(describe("the run", run));
    Files expected = {{".1.in", row.input}};
    if (row.answer.empty()) {
        EXPECT_EQ(run.status, 1);
        std::string reason = std::regex_replace(row.reason, std::regex("<LF way of .1.in>"),
                                                lf_mending_words(".1.in"));
        reason = std::regex_replace(reason, std::regex("<mark way of .1.in>"),
                                    encoding_mending_words(".1.in", true));
        reason = std::regex_replace(reason, std::regex("<UTF-8 way of .1.in>"),
                                    encoding_mending_words(".1.in", false));
        EXPECT_EQ(run.err, expected_err_here("gradegen: .1.in: " + reason + "\n"));
    } else {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        expected[".1.out"] = row.answer;
    }
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folder_contents(folder.path()), expected);

    // Standard input gets the same verdict, and the answer on standard output.
    RunOptions from_file;
    from_file.input = (folder.path() / ".1.in").string();
    const Outcome piped = run_generator(folder.path(), {"--line-ends=lf", "--answer"}, from_file);
    SCOPED_TRACE(describe("the run on standard input", piped));
    EXPECT_EQ(piped.out, row.answer);
    EXPECT_EQ(piped.status, row.answer.empty() ? 1 : 0);
    if (!row.answer.empty())
        return;
    // The way back reads the same file, which Linux names; Wine names no
    // file that Linux hands over.
    // Standard input is no file to mend.
    const std::string reason = std::regex_replace(
        std::regex_replace(std::regex_replace(row.reason, std::regex(R"(\.1\.in answers it)"),
                                              on_windows
                                                  ? "- answers it, given the same standard input"
                                                  : "< " + from_file.input + " answers it"),
                           std::regex("<LF way of .1.in>"), ")"),
        std::regex("<(mark|UTF-8) way of .1.in>"), "");
    EXPECT_EQ(piped.err, expected_err_here("gradegen: standard input: " + reason + "\n"));
}

#define FOURTEEN_A "1 2 3 4 5 6 7 8 9 10 11 12 13 14"
#define FOURTEEN_B "14 13 12 11 10 9 8 7 6 5 4 3 2 1"

INSTANTIATE_TEST_SUITE_P(
    Inputs, AnswerOfInput,
    testing::Values(
        InputCase{"Total9999", "1\n9999\n1\n", "9999"},
        InputCase{"Total10000", "2\n5000 5000\n1 1\n", "9000"},
        InputCase{"LargestTotal", "2\n2147483646 1\n1 1\n", "2147482647"},
        InputCase{"SmallestTotal", "2\n-2147483647 -1\n1 1\n", "-2147483648"},
        InputCase{"SmallestValue", "1\n-2147483648\n1\n", "-2147483648"},
        InputCase{"NegativeValueTooBigFor32Bits", "1\n-2147483649\n1\n", "",
                  "line 2, column 1: expected a number, found '-2147483649', which does not fit "
                  "32 bits"},
        InputCase{"FirstTotalThatDoesNotFit", "2\n2147483647 1\n1 1\n", "",
                  "line 3, column 3: the total with this value's product, 2147483648, does not "
                  "fit the 32 bits of the answer"},
        InputCase{"ProductThatDoesNotFit", "1\n65536\n65536\n", "",
                  "line 3, column 1: this value's product with its A, 4294967296, does not fit "
                  "the 32 bits of the answer"},
        InputCase{"NoValues", "0\n\n\n", "0"}, InputCase{"OneValue", "1\n5\n-7\n", "-35"},
        InputCase{"FourteenValues", "14\n" FOURTEEN_A "\n" FOURTEEN_B "\n", "560"},
        InputCase{"CountBelowZero", "-1\n\n\n", "",
                  "line 1, column 1: expected a count from 0 to 14, found '-1'"},
        InputCase{"CountAboveFourteen", "15\n" FOURTEEN_A " 15\n" FOURTEEN_B " 0\n", "",
                  "line 1, column 1: expected a count from 0 to 14, found '15': the rows hold at "
                  "most 14 values"},
        InputCase{"Empty", "", "",
                  "line 1, column 1: expected a count from 0 to 14, found the end of the file"},
        InputCase{"Utf8Mark",
                  "\xef\xbb\xbf"
                  "1\n5\n7\n",
                  "",
                  "line 1, column 1: expected a count from 0 to 14, found a UTF-8 byte-order mark "
                  "(EF BB BF); without it the input is right<mark way of .1.in>"},
        // As Notepad saves a file: both are named.
        InputCase{"Utf8MarkAndCrLf",
                  "\xef\xbb\xbf"
                  "1\r\n5\r\n7\r\n",
                  "",
                  "line 1, column 1: expected a count from 0 to 14, found a UTF-8 byte-order mark "
                  "(EF BB BF); without it the input is right but for its CR LF line "
                  "ends<mark way of .1.in>"},
        InputCase{"Utf16",
                  std::string("\xff\xfe"
                              "1\0\n\0",
                              6),
                  "",
                  "line 1, column 1: expected a count from 0 to 14, found a UTF-16 byte-order "
                  "mark (FF FE): the file is UTF-16 text<UTF-8 way of .1.in>"},
        InputCase{"CrAlone", "1\r5\r7\r", "",
                  "line 1, column 2: expected a line end, found a CR alone: the file ends every "
                  "line so"},
        InputCase{"CtrlZ", "1\n5\n7\n\x1a", "",
                  "line 4, column 1: expected the end of the file, found a Ctrl-Z end-of-file "
                  "mark (0x1a); without it the input is right"},
        InputCase{"Tab", "2\n3\t1\n100 100\n", "",
                  "line 2, column 2: expected a space, found a tab"},
        InputCase{"TwoSpaces", "2\n3  1\n100 100\n", "",
                  "line 2, column 3: expected a number, found a space; without it the input is "
                  "right"},
        InputCase{"TrailingSpace", "2\n3 1 \n100 100\n", "",
                  "line 2, column 4: expected a line end, found a space at the end of the line"},
        InputCase{"NoLastLineEnd", "2\n3 1\n100 100", "",
                  "line 3, column 8: expected a line end, found the end of the file: the last "
                  "line has no line end; end it with Enter and save the file again (Notepad "
                  "ends no last line by itself)"},
        InputCase{"BlankLineAfter", "2\n3 1\n100 100\n\n", "",
                  "line 4, column 1: expected the end of the file, found a line end; without it "
                  "the input is right"},
        InputCase{"NotANumber", "2\n3 x\n100 100\n", "",
                  "line 2, column 3: expected a number, found 'x': a number here is decimal "
                  "digits, after a '-' where it is negative"},
        InputCase{"Plus", "1\n+5\n7\n", "",
                  "line 2, column 1: expected a number, found '+5': a number here has no '+'"},
        InputCase{"LeadingZero", "1\n05\n7\n", "",
                  "line 2, column 1: expected a number, found '05': a number here has no leading "
                  "zeros"},
        InputCase{"MinusZero", "1\n-0\n7\n", "",
                  "line 2, column 1: expected a number, found '-0': zero here has no sign"},
        InputCase{"MinusAlone", "1\n-\n7\n", "",
                  "line 2, column 1: expected a number, found '-': a '-' alone is no number"},
        InputCase{"ValueBeyond32Bits", "1\n2147483648\n1\n", "",
                  "line 2, column 1: expected a number, found '2147483648', which does not fit 32 "
                  "bits"},
        InputCase{"TooFewValues", "2\n3\n100 100\n", "",
                  "line 2, column 2: expected a space, found a line end: the row holds 1 value, "
                  "not 2"},
        InputCase{"NoValueWhereOneBelongs", "1\n\n7\n", "",
                  "line 2, column 1: expected a number, found a line end: the row holds 0 "
                  "values, not 1"},
        InputCase{"TooManyValues", "2\n3 1 2\n100 100\n", "",
                  "line 2, column 4: expected a line end, found a space: the row holds more than "
                  "2 values"},
        InputCase{"ValueInAnEmptyRow", "0\n5\n\n", "",
                  "line 2, column 1: expected a line end, found '5': the row holds more than 0 "
                  "values; without it the input is right"},
        InputCase{"CrLfLineEnds", "1\r\n5\r\n7\r\n", "",
                  "has CR LF line ends, not LF (for a judge that wants CR LF: gradegen --answer "
                  "--line-ends=crlf .1.in answers it<LF way of .1.in>"},
        InputCase{"MixedLineEnds", "1\n5\r\n7\n", "",
                  "line 2, column 2: expected an LF line end, found a CR LF line end"},
        InputCase{"LongWord", "1\n" + std::string(40, '7') + "\n1\n", "",
                  "line 2, column 1: expected a number, found '777777777777777777777777...', "
                  "which does not fit 32 bits"},
        // Read no further than an input can be right: a mebibyte as a byte.
        InputCase{"HugeFile", std::string(1 << 20, '1'), "",
                  "line 1, column 1: expected a count from 0 to 14, found "
                  "'111111111111111111111111...', which does not fit 32 bits"},
        InputCase{"PercentInAWord", "1\n5%s\n1\n", "",
                  "line 2, column 1: expected a number, found '5%s': a number here is decimal "
                  "digits, after a '-' where it is negative"}),
    [](const testing::TestParamInfo<InputCase> &info) { return std::string(info.param.name); });

// The generated inputs answered are the generated answers; --check --answer
// finds them right.
TEST_F(Generator, AnswersTheGeneratedInputsAsTheirOutFiles)
{
    // An ASSERT, since the rest needs the files that this run writes. Neither this run nor the
    // later ones pass --line-ends, so they share the same default.
    ASSERT_EQ(run_generator(folder.path()).status, 0);
    const std::vector<std::string> inputs = {".6.in", ".7.in", ".8.in", ".9.in", ".10.in"};
    // Removes the five answers first, so that the comparison below can hold only if --answer
    // writes them again. Taking off three characters drops ".in": ".10.in" becomes ".10" and then
    // ".10.out".
    for (const std::string &input : inputs)
        fs::remove(folder.path() / (input.substr(0, input.size() - 3) + ".out"));
    std::vector<std::string> arguments = {"--answer"};
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    const Outcome run = run_generator(folder.path(), arguments);
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The whole folder is compared, so the answers must equal the generated ones byte for byte and
    // the other generated files must be untouched.
    EXPECT_EQ(folder_contents(folder.path()), expected_files());

    // Reuses the same list with --check in front, so the check looks at exactly the files that the
    // run above wrote.
    arguments.insert(arguments.begin(), "--check");
    const Outcome check = run_generator(folder.path(), arguments);
    SCOPED_TRACE(describe("the check", check));
    EXPECT_EQ(check.status, 0);
    // One line for each answer, in the order of the command line: .10.out comes last, not first as
    // it would in a sort by name.
    EXPECT_EQ(check.out, text(".6.out: OK\n.7.out: OK\n.8.out: OK\n.9.out: OK\n.10.out: OK\n"));
    EXPECT_EQ(check.err, "");
}

// --check --answer writes nothing, and names what differs as --check does.
TEST_F(Generator, ChecksAnswerFilesWithoutWriting)
{
    write_file(folder.path() / ".1.in", "1\n5\n7\n");
    write_file(folder.path() / ".1.out", "35\n");
    write_file(folder.path() / ".2.in", "1\n5\n8\n");
    write_file(folder.path() / ".3.in", "1\n5\n");
    write_file(folder.path() / ".3.out", "old");
    write_file(folder.path() / ".4.in", "1\r\n5\r\n7\r\n");
    const Files before = folder_contents(folder.path());
    const Outcome check = run_generator(folder.path(), {"--line-ends=lf", "--check", "--answer",
                                                        ".1.in", ".2.in", ".3.in", ".4.in"});
    SCOPED_TRACE(describe("the check", check));
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, "");
    // The way back writes the answer with the run's line ends.
    const std::string lf = on_windows ? " --line-ends=lf" : "";
    EXPECT_EQ(check.err,
              expected_err_here("gradegen: .1.out: line 1, column 3: expected the end of the file, "
                                "found a line end (an answer file ends with its last digit); "
                                "without it the file is right (gradegen" +
                                lf +
                                " --answer .1.in writes it anew)\n"
                                "gradegen: .2.out: No such file or directory (gradegen" +
                                lf +
                                " --answer .2.in writes it)\n"
                                "gradegen: .3.in: line 3, column 1: expected a number, found the "
                                "end of the file: the row holds 0 values, not 1\n"
                                "gradegen: .4.in: has CR LF line ends, where other inputs "
                                "named have LF: no judge takes both (for one that wants LF: " +
                                mending_command(".4.in") + " makes its line ends LF)\n"));
    EXPECT_EQ(folder_contents(folder.path()), before);
}

// An input in a folder below, named from the folder of -C, is answered
// beside it; names that are no input, or not a regular file, are reported
// and the others answered.
TEST_F(Generator, AnswersBesideEachInputAndReportsTheRest)
{
    fs::create_directories(folder.path() / "judge" / "tests");
    write_file(folder.path() / "judge" / "tests" / ".1.in", "1\n5\n7\n");
    write_file(folder.path() / "judge" / "notes.txt", "1\n5\n7\n");
    fs::create_directory(folder.path() / "judge" / ".2.in");
    std::string expected_err = "gradegen: notes.txt: is not named NAME.in: its answer is written "
                               "to NAME.out beside it\n"
                               "gradegen: .2.in: Is a directory\n"
                               "gradegen: .3.in: No such file or directory\n";
    std::vector<std::string> arguments = {"-C",          "judge",     "--line-ends=lf", "--answer",
                                          "tests/.1.in", "notes.txt", ".2.in",          ".3.in"};
    if (!on_windows) {
        ASSERT_EQ(mkfifo((folder.path() / "judge" / ".4.in").c_str(), 0644), 0);
        fs::create_symlink("../gone/x.in", folder.path() / "judge" / ".5.in");
        write_file(folder.path() / "judge" / ".6.in", "1\n5\n7\n");
        fs::create_symlink("../gone/x.out", folder.path() / "judge" / ".6.out");
        arguments.insert(arguments.end(), {".4.in", ".5.in", ".6.in"});
        expected_err += "gradegen: .4.in: Not a regular file\n"
                        "gradegen: .5.in: is a link to ../gone/x.in, where nothing is\n"
                        "gradegen: .6.out: is a link to ../gone/x.out, where nothing is\n";
    }
    // A program that waits to write into the FIFO goes on waiting: the run
    // does not even open it, which would let that program go on.
    pid_t writer = -1;
    if (!on_windows) {
        const fs::path fifo = folder.path() / "judge" / ".4.in";
        writer = fork();
        if (writer == 0)
            _exit(open(fifo.c_str(), O_WRONLY) >= 0 ? 0 : 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const Outcome run = run_generator(folder.path(), arguments);
    if (writer > 0) {
        int status = 0;
        EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the FIFO was opened";
        kill(writer, SIGKILL);
        (void)waitpid(writer, &status, 0);
    }
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, expected_err_here(expected_err));
    EXPECT_EQ(read_file(folder.path() / "judge" / "tests" / ".1.out"), "35");
    EXPECT_FALSE(fs::exists(folder.path() / "gone"));
}

// One file, one name: an answer file that is an input, or an answer file
// already written, under another name is not written, and the input stays
// as it was; one input named twice is answered twice.
TEST_F(Generator, WritesNoFileUnderTwoNames)
{
    if (on_windows)
        GTEST_SKIP() << "the hard links are made with Linux's link()";
    // ASSERT_EQ returns from the function it stands in, which must return void. In this lambda a
    // failure is recorded and ends the lambda, not the test.
    const auto linked = [this](const char *name, const char *other) {
        ASSERT_EQ(link((folder.path() / name).c_str(), (folder.path() / other).c_str()), 0)
            << std::strerror(errno);
    };
    // The second character of the name is the A of the input: .4.in holds "1\n4\n1\n" and its
    // answer is "4". With a different answer for each input, one written to the wrong file can be
    // told from the right one.
    for (const char *input : {".1.in", ".2.in", ".3.in", ".4.in", ".5.in", ".6.in"})
        write_file(folder.path() / input, std::string("1\n") + input[1] + "\n1\n");
    // Must exist before .3.out is linked to it below, since a hard link needs a file to point at.
    write_file(folder.path() / ".2.out", "old");
    // The three links cover an answer that is its own input, one that is the answer of an earlier
    // input, and one that is an earlier input itself.
    linked(".1.in", ".1.out");
    linked(".2.out", ".3.out");
    linked(".4.in", ".5.out");
    // The order matters: .2.in comes before .3.in, so .2.out has been written by the time .3.out
    // turns out to be the same file. .6.in is given twice and expected to bring no message.
    const Outcome run =
        run_generator(folder.path(), {"--line-ends=lf", "--answer", ".1.in", ".2.in", ".3.in",
                                      ".4.in", ".5.in", ".6.in", ".6.in"});
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "gradegen: .1.out: is the same file as .1.in\n"
                       "gradegen: .3.out: is the same file as .2.out\n"
                       "gradegen: .5.out: is the same file as .4.in\n");
    EXPECT_EQ(read_file(folder.path() / ".1.in"), "1\n1\n1\n");
    // The links make .2.out and .3.out one file, so a "3" here would mean that the answer of .3.in
    // had replaced that of .2.in.
    EXPECT_EQ(read_file(folder.path() / ".2.out"), "2");
    EXPECT_EQ(read_file(folder.path() / ".4.in"), "1\n4\n1\n");
    EXPECT_EQ(read_file(folder.path() / ".4.out"), "4");
    EXPECT_EQ(read_file(folder.path() / ".6.out"), "6");
}

// An answer file that is a link to nothing is checked as the ten files are:
// named so, with where it leads.
TEST_F(Generator, ChecksAnAnswerThatLeadsNowhere)
{
    if (on_windows)
        GTEST_SKIP() << "Wine makes no symbolic link of Linux";
    write_file(folder.path() / "a.in", "1\n5\n7\n");
    fs::create_symlink("gone", folder.path() / "a.out");
    const Outcome run =
        run_generator(folder.path(), {"--line-ends=lf", "--check", "--answer", "a.in"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "gradegen: a.out: is a link to gone, where nothing is\n");
}

// An input that leads to an answer which the batch wrote before it is not
// read as an input: its text is gradegen's own, not the setter's.
TEST_F(Generator, ReadsNoAnswerOfTheBatchAsAnInput)
{
    if (on_windows)
        GTEST_SKIP() << "Wine makes no symbolic link of Linux";
    write_file(folder.path() / "a.in", "1\n5\n7\n");
    fs::create_symlink("a.out", folder.path() / "b.in");
    const Outcome run =
        run_generator(folder.path(), {"--line-ends=lf", "--answer", "a.in", "b.in"});
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "gradegen: b.in: is the same file as a.out\n");
    EXPECT_EQ(read_file(folder.path() / "a.out"), "35");
    EXPECT_FALSE(fs::exists(folder.path() / "b.out"));
}

// The way back that a reason of the line ends gives is a command that
// works as given, from where the user stands, in a folder whose name the
// shell would split.
TEST_F(Generator, GivesAWayBackThatWorksAsGiven)
{
    fs::create_directory(folder.path() / "my data");
    write_file(folder.path() / "my data" / ".1.in", "1\r\n5\r\n7\r\n");
    // The run stands above "my data" and enters it by -C. The command it offers therefore has to
    // name that folder too, quoted, or it would not find .1.in from here.
    const Outcome run =
        run_generator(folder.path(), {"-C", "my data", "--line-ends=lf", "--answer", ".1.in"});
    SCOPED_TRACE(describe("the run", run));
    std::smatch way_back;
    // The group takes what stands between "wants CR LF: " and " answers it". The match points into
    // run.err rather than copying it, so run has to live as long as way_back is used.
    ASSERT_TRUE(std::regex_search(run.err, way_back, std::regex("wants CR LF: (.*) answers it")));
    EXPECT_EQ(run_in_shell(folder.path(), way_back[1].str()), 0) << way_back[1].str();
    // The command ran from the folder above, so finding 5 * 7 = 35 here shows that it reached "my
    // data" and read the CR LF input.
    EXPECT_EQ(read_file(folder.path() / "my data" / ".1.out"), "35");
}

// A refused input leaves the answer file that stands beside it as it was.
TEST_F(Generator, LeavesTheAnswerOfARefusedInputAlone)
{
    // The count is 1 and the row holds two values, which refuses the input. "old" could not be an
    // answer, so any write to .1.out would show.
    write_file(folder.path() / ".1.in", "1\n5 6\n7\n");
    write_file(folder.path() / ".1.out", "old");
    const Outcome run = run_generator(folder.path(), {"--line-ends=lf", "--answer", ".1.in"});
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(read_file(folder.path() / ".1.out"), "old");
}

TEST_F(Generator, ReportsAClosedStandardInput)
{
    RunOptions closed;
    closed.console = Console::closed_input;
    // The word "-" asks for standard input, which this run is started without. The failure to read
    // is reported under the name "standard input", with status 1 as for a file that cannot be
    // read.
    const Outcome run = run_generator(folder.path(), {"--answer", "-"}, closed);
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // In Wine's words on Windows, which Windows puts as "Incorrect function".
    EXPECT_EQ(run.err, on_windows ? text("gradegen: standard input: Invalid function\n")
                                  : "gradegen: standard input: Bad file descriptor\n");
}

// A command line and the reason that refuses it; the test puts "gradegen: " before the reason and
// a line end after it.
struct RefusedCase {
    const char *name;
    std::vector<std::string> arguments;
    std::string reason;
};

void PrintTo(const RefusedCase &row, std::ostream *out)
{
    *out << row.name;
}

class RefusedAnswerLine : public Generator, public testing::WithParamInterface<RefusedCase> {};

// --check --answer needs files to compare; the refusal touches nothing.
TEST_P(RefusedAnswerLine, IsRefusedWithExitStatus2)
{
    // No file is written first, so the .1.in that some rows name is not there. Status 2 and the
    // row's reason, rather than a report of the missing file, show that the command line is judged
    // before its files.
    const Outcome run = run_generator(folder.path(), GetParam().arguments);
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, expected_err_here("gradegen: " + GetParam().reason + "\n"));
    // An empty set of files: the folder began empty and has to stay so.
    EXPECT_EQ(folder_contents(folder.path()), Files{});
}

// The rows give the two options in either order, and the reason keeps its own: "--answer --check"
// is still answered with "--check --answer takes no word '-'".
INSTANTIATE_TEST_SUITE_P(
    CommandLines, RefusedAnswerLine,
    testing::Values(
        RefusedCase{"CheckWithoutFiles",
                    {"--check", "--answer"},
                    "--check --answer takes the names of input files, as in --check --answer "
                    ".1.in: it compares the answer of each with the .out file beside it"},
        RefusedCase{"CheckOfStandardInput",
                    {"--answer", "--check", ".1.in", "-"},
                    "--check --answer takes no word '-': an answer on standard output has no file "
                    "to compare it with; name input files, as in --check --answer .1.in"},
        RefusedCase{"StrengthWithCheck",
                    {"--strength", "--check", ".1.in"},
                    "--strength takes no --check: it writes nothing"},
        RefusedCase{"StrengthWithAnswer",
                    {"--answer", "--strength"},
                    "--strength takes no --answer: it reads each FILE as --answer does, and "
                    "writes nothing"}),
    [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

// A name with a letter that shows nothing is shown with it escaped, in a
// listing and in a report alike, so that two names never look the same.
TEST_F(Generator, ShowsALetterThatShowsNothingEscaped)
{
    const std::string hidden = "d\xe2\x80\x8b";
    write_file(folder.path() / "d.in", "1\n5\n7\n");
    write_file(folder.path() / "d.out", "35");
    write_file(folder.path() / (hidden + ".in"), "1\n5\n7\n");
    write_file(folder.path() / (hidden + ".out"), "36");
    RunOptions utf8;
    utf8.environment = {"LC_ALL=C.UTF-8"};
    const Outcome run = run_generator(
        folder.path(), {"--line-ends=lf", "--check", "--answer", "d.in", hidden + ".in"}, utf8);
    SCOPED_TRACE(describe("the check", run));
    EXPECT_EQ(run.out, text("d.out: OK\n"));
    // A POSIX shell is given the name so that it reads it back as those
    // bytes; cmd cannot be, and the message says so.
    const std::string quoted =
        on_windows ? "\"d\\u{200b}.in\"" : "\"$(printf 'd\\342\\200\\213.in')\"";
    EXPECT_EQ(run.err, text("gradegen: d\\u{200b}.out: line 1, column 2: expected '5', found "
                            "'6' (gradegen " +
                            std::string(on_windows ? "--line-ends=lf " : "") + "--answer " +
                            quoted + " writes it anew)" + (on_windows ? inexact_note : "") + "\n"));
}

} // namespace

namespace {

// An input that is not there, beside a name nearly like it that is, gets
// that name and the command that uses it, which works as given.
TEST_F(Generator, NamesTheInputThatIsNearlyAsTyped)
{
    // The runs here pass no --line-ends, so the input goes through text() instead of being written
    // with LF as in the tests that ask for lf.
    const std::string input = text("1\n5\n7\n");
    write_file(folder.path() / ".1.in.txt", input);
    write_file(folder.path() / ".2.in", input);
    const std::string rename = on_windows ? "move" : "mv";
    const Outcome txt = run_generator(folder.path(), {"--answer", ".1.in"});
    EXPECT_EQ(txt.err, expected_err_here("gradegen: .1.in: No such file or directory; .1.in.txt "
                                         "is here, named so by an editor that adds .txt, which "
                                         "Explorer hides: " +
                                         rename + " .1.in.txt .1.in renames it\n"));
    // The file .2.in has been there since the start; what is missing from the typed name is the
    // full stop alone, so the command offered is the same run with the right name.
    const Outcome stop = run_generator(folder.path(), {"--answer", "2.in"});
    EXPECT_EQ(stop.err, expected_err_here("gradegen: 2.in: No such file or directory; .2.in is "
                                          "here, a name with a full stop before it: gradegen "
                                          "--answer .2.in takes it\n"));
    // A name whose .in is in capitals, which a file system that ignores
    // case finds, and a judge where case counts does not; and one in a
    // folder that is not there, which holds nothing to wait for.
    write_file(folder.path() / ".3.IN", input);
    // Two failures in one run: .3.IN exists but is refused for its name, and none/.4.in gets the
    // plain message without a hint, as there is no folder in which to look for a similar name.
    const Outcome capitals = run_generator(folder.path(), {"--answer", ".3.IN", "none/.4.in"});
    EXPECT_EQ(capitals.err,
              expected_err_here("gradegen: .3.IN: is not named NAME.in, in small letters, as a "
                                "judge where case counts needs: " +
                                rename + " .3.IN .3.in renames it\n") +
                  (on_windows ? text("gradegen: none/.4.in: Path not found\n")
                              : "gradegen: none/.4.in: No such file or directory\n"));
    EXPECT_EQ(capitals.status, 1);
    // The refusal for capitals must come before anything is written, since the input itself is
    // right and would have an answer.
    EXPECT_FALSE(fs::exists(folder.path() / ".3.out"));
    if (on_windows)
        return;
    // Joined by &&, so status 0 means that the offered rename worked and that the renamed input
    // was then answered.
    EXPECT_EQ(run_in_shell(folder.path(), "mv .3.IN .3.in && gradegen --answer .3.in"), 0);
    EXPECT_EQ(read_file(folder.path() / ".3.out"), "35");
    // The pattern reaches the program unexpanded, as it does from a shell that finds no match. The
    // inputs here begin with a full stop, so the message can offer .*.in, which matches them.
    const Outcome star = run_generator(folder.path(), {"--answer", "*.in"});
    EXPECT_EQ(star.err, "gradegen: *.in: No such file or directory: the shell's * leaves out "
                        "names that begin with a full stop, such as the tests' own: gradegen "
                        "--answer .*.in takes them\n");
    // After the rename .*.in matches .1.in, .2.in and .3.in, so this one command also answers the
    // two inputs that earlier runs could not find as typed.
    EXPECT_EQ(run_in_shell(folder.path(), "mv .1.in.txt .1.in && gradegen --answer .*.in"), 0);
    EXPECT_EQ(read_file(folder.path() / ".1.out"), "35");
    EXPECT_EQ(read_file(folder.path() / ".2.out"), "35");
}

// The same in a folder below, whose name the shell would split: the hint
// keeps the folder, and its command works as given from where the user
// stands.
TEST_F(Generator, NamesTheInputNearlyAsTypedInAFolderBelow)
{
    fs::create_directories(folder.path() / "my tests" / "sub");
    write_file(folder.path() / "my tests" / ".2.in", text("1\n5\n7\n"));
    write_file(folder.path() / "my tests" / "sub" / ".3.in", text("1\n5\n7\n"));
    const Outcome stop = run_generator(folder.path(), {"--answer", "my tests/sub/3.in"});
    // Each platform's shell quotes the name its own way.
    const std::string quote = on_windows ? "\"" : "'";
    EXPECT_EQ(stop.err, expected_err_here("gradegen: my tests/sub/3.in: No such file or directory; "
                                          "my tests/sub/.3.in is here, a name with a full stop "
                                          "before it: gradegen --answer " +
                                          quote + "my tests/sub/.3.in" + quote + " takes it\n"));
    if (on_windows)
        return;
    const Outcome star = run_generator(folder.path(), {"--answer", "my tests/*.in"});
    EXPECT_EQ(star.err, "gradegen: my tests/*.in: No such file or directory: the shell's * leaves "
                        "out names that begin with a full stop, such as the tests' own: gradegen "
                        "--answer 'my tests/'.*.in takes them\n");
    EXPECT_EQ(run_in_shell(folder.path(), "gradegen --answer 'my tests/'.*.in"), 0);
    EXPECT_EQ(read_file(folder.path() / "my tests" / ".2.out"), "35");
}

// Where other inputs named end their lines as asked, one with the other
// kind is named as one of a mixed set, which no judge takes, with no way
// that takes it alone; the command that mends it, run, makes the set whole.
TEST_F(Generator, NamesAnInputOfAMixedSet)
{
    write_file(folder.path() / ".1.in", "1\n5\n7\n");
    write_file(folder.path() / ".2.in", "1\r\n5\r\n8\r\n");
    const Outcome run =
        run_generator(folder.path(), {"--line-ends=lf", "--answer", ".1.in", ".2.in"});
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              text("gradegen: .2.in: has CR LF line ends, where other inputs named have LF: "
                   "no judge takes both (for one that wants LF: " +
                   mending_command(".2.in") + " makes its line ends LF)\n"));
    if (on_windows)
        return;
    EXPECT_EQ(run_in_shell(folder.path(), mending_command(".2.in")), 0);
    EXPECT_EQ(run_generator(folder.path(), {"--line-ends=lf", "--answer", ".1.in", ".2.in"}).status,
              0);
    EXPECT_EQ(read_file(folder.path() / ".2.out"), "40");
}

// The command that mends an input's line ends in the folder of -C writes
// beside it at a name that is free there, so that the setter's own
// .2.in.new is left alone, and works from where the user stands.
TEST_F(Generator, MendsLineEndsThroughANameFreeInTheFolderOfC)
{
    const fs::path tests = folder.path() / "my tests";
    fs::create_directory(tests);
    write_file(tests / ".2.in", "1\r\n5\r\n8\r\n");
    write_file(tests / ".2.in.new", "mine");
    const Outcome run =
        run_generator(folder.path(), {"--line-ends=lf", "--answer", "-C", "my tests", ".2.in"});
    SCOPED_TRACE(describe("the run", run));
    const std::string mending =
        on_windows ? mending_command("my tests\\.2.in", true, "my tests\\.2.in.new1")
                   : mending_command("'my tests/.2.in'", true, "'my tests/.2.in.new1'");
    const std::string folder_word = on_windows ? "\"my tests\"" : "'my tests'";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, text("gradegen: .2.in: has CR LF line ends, not LF (for a judge that "
                            "wants CR LF: gradegen -C " +
                            folder_word +
                            " --answer --line-ends=crlf .2.in answers it; for one that wants "
                            "LF: " +
                            mending + " makes its line ends LF)\n"));
    if (on_windows)
        return;
    EXPECT_EQ(run_in_shell(folder.path(), mending), 0) << mending;
    EXPECT_EQ(folder_contents(tests), (Files{{".2.in", "1\n5\n8\n"}, {".2.in.new", "mine"}}));
}

// The commands that take a mark away and make UTF-16 text UTF-8, run as
// printed, mend those inputs and touch no other file.
TEST_F(Generator, MendsAMarkAndUtf16TextAsPrinted)
{
    write_file(folder.path() / ".1.in", "\xef\xbb\xbf" + text("1\n5\n7\n"));
    write_file(folder.path() / ".2.in", std::string("\xff\xfe"
                                                    "1\0\n\0"
                                                    "5\0\n\0"
                                                    "8\0\n\0",
                                                    14));
    write_file(folder.path() / ".2.in.new", "mine");
    const Outcome run = run_generator(folder.path(), {"--answer", ".1.in", ".2.in"});
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    std::smatch way;
    const std::string err = run.err;
    ASSERT_TRUE(std::regex_search(err, way, std::regex("right \\((.*) takes the mark away\\)")));
    const std::string unmarking = way[1].str();
    ASSERT_TRUE(std::regex_search(err, way, std::regex("UTF-16 text \\((.*) makes it UTF-8\\)")));
    const std::string converting = way[1].str();
    EXPECT_NE(converting.find(".2.in.new1"), std::string::npos) << converting;
    if (on_windows)
        return;
    EXPECT_EQ(run_in_shell(folder.path(), unmarking), 0) << unmarking;
    EXPECT_EQ(run_in_shell(folder.path(), converting), 0) << converting;
    EXPECT_EQ(run_generator(folder.path(), {"--answer", ".1.in", ".2.in"}).status, 0);
    EXPECT_EQ(folder_contents(folder.path()), (Files{{".1.in", "1\n5\n7\n"},
                                                     {".1.out", "35"},
                                                     {".2.in", "1\n5\n8\n"},
                                                     {".2.in.new", "mine"},
                                                     {".2.out", "40"}}));
}

// A copy that left out every input named, each a name with a full stop
// before it, gets the way to copy the folder whole; where one is there, the
// copy kept such names, and nothing more is said.
TEST_F(Generator, SaysWhereACopyLeftOutEveryDotInput)
{
    const Outcome none = run_generator(folder.path(), {"--check", "--answer", ".1.in", ".2.in"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err,
              expected_err_here("gradegen: .1.in: No such file or directory\n"
                                "gradegen: .2.in: No such file or directory\n"
                                "gradegen: none of the inputs named is in this folder; cp DIR/* "
                                "and zip * leave out names that begin with a full stop: copy the "
                                "folder DIR of the data whole, with cp -a DIR/. .\n"));
    write_file(folder.path() / ".2.in", text("1\n5\n7\n"));
    write_file(folder.path() / ".2.out", "35");
    const Outcome one = run_generator(folder.path(), {"--check", "--answer", ".1.in", ".2.in"});
    EXPECT_EQ(one.err, expected_err_here("gradegen: .1.in: No such file or directory\n"));
}

// cmd and PowerShell hand gradegen.exe its patterns as they stand: it
// expands each in its own folder, as Windows' own tools do, and says where
// one matches nothing, reading no standard input in its place.
TEST_F(Generator, ExpandsThePatternsThatCmdLeavesToIt)
{
    if (!on_windows)
        GTEST_SKIP() << "a POSIX shell expands the patterns itself";
    write_file(folder.path() / ".1.in", text("1\n5\n7\n"));
    write_file(folder.path() / "b.in", text("1\n2\n3\n"));
    fs::create_directory(folder.path() / "sub");
    write_file(folder.path() / "sub" / ".3.in", text("1\n2\n2\n"));
    write_file(folder.path() / "sub" / ".3.txt", text("1\n2\n2\n"));
    const Outcome run = run_generator(folder.path(), {"--answer", "*.in", "sub\\*.in"});
    EXPECT_EQ(run.status, 0) << describe("the run", run);
    EXPECT_EQ(read_file(folder.path() / ".1.out"), "35");
    EXPECT_EQ(read_file(folder.path() / "b.out"), "6");
    EXPECT_EQ(read_file(folder.path() / "sub" / ".3.out"), "4");
    // A ? is one letter, whatever its bytes; a * may take none, and after
    // a letter that is tried too soon, more.
    write_file(folder.path() / "\u00e9.in", text("1\n3\n3\n"));
    write_file(folder.path() / "abab.in", text("1\n4\n4\n"));
    const Outcome letters = run_generator(folder.path(), {"--answer", "?.in", "*ab*b.in"});
    EXPECT_EQ(letters.status, 0) << describe("the run of ?.in", letters);
    EXPECT_EQ(read_file(folder.path() / "\u00e9.out"), "9");
    EXPECT_EQ(read_file(folder.path() / "abab.out"), "16");
    const Outcome none = run_generator(folder.path(), {"--answer", "x*.in"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, text("gradegen: x*.in: no file matches it\n"));
    EXPECT_EQ(none.out, "");
}

// A rename is given from where the user stands, also through -C, and only
// where nothing stands at its new name.
TEST_F(Generator, RenamesFromWhereTheUserStandsAndReplaceNothing)
{
    const fs::path tests = folder.path() / "my tests";
    fs::create_directory(tests);
    write_file(tests / ".7.in.txt", text("1\n5\n7\n"));
    write_file(tests / "t.IN", text("1\n5\n7\n"));
    const std::string rename = on_windows ? "move" : "mv";
    const std::string quote = on_windows ? "\"" : "'";
    const std::string in_tests = quote + "my tests" + (on_windows ? "\\" : "/");
    const Outcome run =
        run_generator(folder.path(), {"--answer", "-C", "my tests", ".7.in", "t.IN"});
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.err,
              expected_err_here("gradegen: .7.in: No such file or directory; .7.in.txt is here, "
                                "named so by an editor that adds .txt, which Explorer hides: " +
                                rename + " " + in_tests + ".7.in.txt" + quote + " " + in_tests +
                                ".7.in" + quote + " renames it\n" +
                                "gradegen: t.IN: is not named NAME.in, in small letters, as a "
                                "judge where case counts needs: " +
                                rename + " " + in_tests + "t.IN" + quote + " " + in_tests + "t.in" +
                                quote + " renames it\n"));
    // The rename, as printed, typed where the user stands.
    std::smatch printed;
    ASSERT_TRUE(std::regex_search(run.err, printed, std::regex("hides: (.*) renames it")));
    if (on_windows)
        type_into_cmd(folder.path(), printed[1].str());
    else
        EXPECT_EQ(run_in_shell(folder.path(), printed[1].str()), 0);
    EXPECT_EQ(run_generator(folder.path(), {"--answer", "-C", "my tests", ".7.in"}).status, 0)
        << printed[1].str();
    EXPECT_FALSE(fs::exists(tests / ".7.in.txt"));
    // Where the new name is taken, no rename is given.
    write_file(tests / "t.in", text("1\n2\n2\n"));
    const Outcome taken = run_generator(folder.path(), {"--answer", "-C", "my tests", "t.IN"});
    EXPECT_EQ(taken.err, expected_err_here(
                             "gradegen: t.IN: is not named NAME.in, in small letters, as a judge "
                             "where case counts needs; t.in is there too, so it is not renamed: "
                             "keep the one of the two that is meant\n"));
    EXPECT_EQ(read_file(tests / "t.in"), text("1\n2\n2\n"));
}

} // namespace

namespace {

// A standard input that another program made non-blocking, and that has no
// bytes yet, is waited for as a blocking one would be.
TEST_F(Generator, WaitsForANonBlockingStandardInput)
{
    if (on_windows)
        GTEST_SKIP() << "the pipe is made non-blocking with Linux's fcntl";
    RunOptions options;
    options.non_blocking_pipe = true;
    // Returns while the program is still running, with the writing end of its standard input left
    // to the test in input_pipe.
    StartedRun started = start_generator(folder.path(), {"--line-ends=lf", "--answer"}, options);
    ASSERT_GE(started.input_pipe, 0);
    // Gives the run time to read while the pipe is still empty. On a non-blocking pipe such a read
    // fails with EAGAIN instead of waiting, which is the case under test; writing at once could
    // hide it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string input = "1\n5\n7\n";
    // A run that did not wait has closed the pipe: the write then fails,
    // rather than end the test.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const ssize_t written = write(started.input_pipe, input.data(), input.size());
    (void)std::signal(SIGPIPE, previous);
    // The run must see the end of the file to know that nothing follows the last line. With this
    // end still open it would go on waiting, and finished() below with it.
    close(started.input_pipe);
    // Checked after the pipe is closed, and with EXPECT, so that a failed write still lets the
    // test go on to collect the run and show what it said.
    EXPECT_EQ(written, static_cast<ssize_t>(input.size()));
    const Outcome run = finished(started);
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "35");
}

// From a pipe, whose input no command can name, the way back says that it
// needs the same input; from a file, it reads that file, and works as given.
TEST_F(Generator, GivesStandardInputAWholeWayBack)
{
    // CR LF line ends against --line-ends=lf: the input is refused with a reason that ends in a
    // command, and that command is what this test is after.
    const std::string input = "1\r\n5\r\n7\r\n";
    if (on_windows) {
        // cmd's < opens the file itself, as Windows names it.
        const auto windows_path = [](const fs::path &path) {
            // Wine's drive Z: is the root of the Linux file system, so /tmp/in.in is
            // Z:\\tmp\\in.in to cmd.
            return "Z:" + std::regex_replace(path.string(), std::regex("/"), "\\");
        };
        write_file(folder.path() / "in.in", input);
        // The single quotes keep the < from the Linux shell, so that cmd opens the file. The 2>
        // err stands outside them and is the Linux shell's, which puts the message in the test's
        // folder.
        const std::string from_cmd = "'" + emulator + "' cmd /c '" + windows_path(program) +
                                     " --answer --line-ends=lf < " +
                                     windows_path(folder.path() / "in.in") + "' 2> err";
        EXPECT_EQ(run_in_shell(folder.path(), from_cmd), 1) << from_cmd;
        const std::string err = read_file(folder.path() / "err");
        std::smatch way_back;
        // The pattern leaves "gradegen" out of the group, because the rerun below puts the full
        // path of the program in its place.
        ASSERT_TRUE(
            std::regex_search(err, way_back, std::regex("wants CR LF: gradegen (.*) answers it")))
            << err;
        EXPECT_EQ(way_back[1].str(),
                  "--answer --line-ends=crlf < " + windows_path(folder.path() / "in.in"));
        EXPECT_EQ(run_in_shell(folder.path(), "'" + emulator + "' cmd /c '" +
                                                  windows_path(program) + " " + way_back[1].str() +
                                                  "' > answer"),
                  0);
        EXPECT_EQ(read_file(folder.path() / "answer"), "35");
        return;
    }
    // Used here to get a pipe whose writing end the test holds; the run has no file name to put in
    // its way back.
    RunOptions options;
    options.non_blocking_pipe = true;
    StartedRun started = start_generator(folder.path(), {"--line-ends=lf", "--answer"}, options);
    ASSERT_GE(started.input_pipe, 0);
    // As in the test above, a run that has already closed its end makes the write fail rather than
    // end the test by the signal. The old handler is put back as soon as the write is done.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(write(started.input_pipe, input.data(), input.size()),
              static_cast<ssize_t>(input.size()));
    (void)std::signal(SIGPIPE, previous);
    close(started.input_pipe);
    const Outcome piped = finished(started);
    // The offered command has the word "-" where a file name would stand, and the words after it
    // say that the input has to be given again, since what was read from a pipe is gone.
    EXPECT_EQ(piped.err, "gradegen: standard input: has CR LF line ends, not LF (for a judge that "
                         "wants CR LF: gradegen --answer --line-ends=crlf - answers it, given the "
                         "same standard input)\n");

    // The space in the name makes the quotes around it necessary: unquoted, the shell would take
    // "my" as the file to read and "input.in" as an argument.
    write_file(folder.path() / "my input.in", input);
    RunOptions from_file;
    from_file.input = (folder.path() / "my input.in").string();
    const Outcome run = run_generator(folder.path(), {"--line-ends=lf", "--answer"}, from_file);
    std::smatch way_back;
    ASSERT_TRUE(std::regex_search(run.err, way_back, std::regex("wants CR LF: (.*) answers it")))
        << run.err;
    EXPECT_NE(way_back[1].str().find("< '" + from_file.input + "'"), std::string::npos);
    // The command brings its own < with the file, so only the output is redirected here. Running
    // it as printed shows that the quoted path and the changed --line-ends=crlf are both right.
    EXPECT_EQ(run_in_shell(folder.path(), way_back[1].str() + " > answer"), 0);
    EXPECT_EQ(read_file(folder.path() / "answer"), "35");
}

} // namespace
