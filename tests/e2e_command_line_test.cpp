// What each command line gives.
#include "e2e_harness.h"

namespace {

// What a command line and a console should give.
enum class Answer {
    data,           // the ten files, silently
    help,           // the usage text, and no file
    version,        // the version, and no file
    output_failure, // a report that standard output failed, and no file
    unknown_option, // a report of the row's last argument, exit 2, and no file
    lf_data,        // the ten files with LF line ends, silently
    crlf_data,      // the ten files with CR LF line ends, silently
    refused,        // the row's message, exit 2, and no file
};

struct ArgumentCase {
    const char *name;
    std::vector<std::string> arguments;
    Answer answer;
    Console console = Console::ordinary;
    // What gradegen.exe answers, where that differs.
    std::optional<Answer> windows_answer = std::nullopt;
    // For Answer::refused: the one line on standard error; for
    // Answer::unknown_option, the word reported where it is not the last.
    std::string message = {};
    // What gradegen.exe says, where that differs.
    std::optional<std::string> windows_message = std::nullopt;

    ArgumentCase on_windows(Answer windows) const
    {
        ArgumentCase row = *this;
        row.windows_answer = windows;
        return row;
    }
    ArgumentCase with_console(Console kind) const
    {
        ArgumentCase row = *this;
        row.console = kind;
        return row;
    }
    ArgumentCase reporting(std::string word) const
    {
        ArgumentCase row = *this;
        row.message = std::move(word);
        return row;
    }
};

ArgumentCase refused(const char *name, std::vector<std::string> arguments, std::string message,
                     std::optional<std::string> windows_message = std::nullopt)
{
    return {name,         std::move(arguments), Answer::refused,           Console::ordinary,
            std::nullopt, std::move(message),   std::move(windows_message)};
}

void PrintTo(const ArgumentCase &c, std::ostream *out)
{
    *out << c.name;
}

void expect_usage(const std::string &out)
{
    const std::vector<std::string> lines = lines_of(out);
    ASSERT_FALSE(lines.empty());
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[0], "Usage: gradegen [--check] [--line-ends=lf|crlf] [-C DIR]...");
    EXPECT_EQ(lines[1], on_windows ? "   or: gradegen -h | --help | -? | /? | --version"
                                   : "   or: gradegen -h | --help | --version");
    EXPECT_EQ(lines[2],
              "   or: gradegen [--check] --answer [--line-ends=lf|crlf] [-C DIR]... [FILE]...");
    for (const char *needed : {".6.in", ".10.out", "--check", "--version", "Exit status",
                               "--directory=DIR", "the first one given counts", "      --   "})
        EXPECT_NE(out.find(needed), std::string::npos) << "no " << needed << " in:\n" << out;
    for (const std::string &line : lines)
        EXPECT_LE(line.size(), 79U) << "too wide for a terminal: " << line;
}

class CommandLine : public testing::TestWithParam<ArgumentCase> {
  protected:
    TempFolder folder;
};

TEST_P(CommandLine, GivesWhatItAsksFor)
{
    const ArgumentCase &row = GetParam();
    const Answer answer = on_windows ? row.windows_answer.value_or(row.answer) : row.answer;
    const Outcome run = run_generator(folder.path(), row.arguments, {row.console});
    SCOPED_TRACE(describe("the run", run));

    if (answer == Answer::data || answer == Answer::lf_data || answer == Answer::crlf_data) {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        const std::string line_end = answer == Answer::data      ? platform_line_end()
                                     : answer == Answer::lf_data ? lf
                                                                 : crlf;
        EXPECT_EQ(folder_contents(folder.path()), expected_files(line_end));
        return;
    }
    EXPECT_EQ(folder_contents(folder.path()), Files{}) << "an option must not write a file";
    if (answer == Answer::refused) {
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        const std::string message =
            on_windows ? row.windows_message.value_or(row.message) : row.message;
        EXPECT_EQ(run.err, text(message + "\n"));
        return;
    }
    if (answer == Answer::unknown_option) {
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // The row's message, where it has one, names the word reported.
        const std::string message =
            on_windows ? row.windows_message.value_or(row.message) : row.message;
        const std::string word = message.empty() ? row.arguments.back() : message;
        EXPECT_EQ(run.err, text("gradegen: unknown option '" + word +
                                "'\nTry 'gradegen --help' for more information.\n"));
        return;
    }
    if (answer == Answer::output_failure) {
        EXPECT_EQ(run.status, 1);
        const std::string reason =
            row.console == Console::full_output ? "No space left on device" : "Bad file descriptor";
        EXPECT_EQ(run.err, expected_err_here("gradegen: standard output: " + reason + "\n"));
        return;
    }
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    if (answer == Answer::help)
        expect_usage(run.out);
    else
        EXPECT_EQ(lines_of(run.out).at(0), "gradegen " GRADEGEN_VERSION);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    testing::Values(
        ArgumentCase{"Help", {"--help"}, Answer::help},
        ArgumentCase{"ShortHelp", {"-h"}, Answer::help},
        refused("WindowsHelp", {"/?"},
                "gradegen: gradegen takes no word such as '/?': to write into the folder /?, use "
                "-C '/?'")
            .on_windows(Answer::help),
        ArgumentCase{"WindowsDashHelp", {"-?"}, Answer::unknown_option}.on_windows(Answer::help),
        ArgumentCase{"Version", {"--version"}, Answer::version},
        ArgumentCase{"HelpAfterOtherArguments", {"7", "x", "--help"}, Answer::help},
        ArgumentCase{"FirstOptionWins", {"--version", "--help"}, Answer::version},
        ArgumentCase{"HelpIntoFullOutput", {"--help"}, Answer::output_failure}.with_console(
            Console::full_output),
        ArgumentCase{"VersionIntoClosedOutput", {"--version"}, Answer::output_failure}.with_console(
            Console::closed_output),
        // A mistyped option must not write the folder that it meant to check.
        ArgumentCase{"MistypedCheck", {"--chek"}, Answer::unknown_option},
        ArgumentCase{"ShortenedVersion", {"--vers"}, Answer::unknown_option},
        ArgumentCase{"UnknownShortOption", {"-v"}, Answer::unknown_option},
        ArgumentCase{"OptionInCapitals", {"--HELP"}, Answer::unknown_option},
        ArgumentCase{"OptionWithValue", {"--help=x"}, Answer::unknown_option},
        ArgumentCase{"UnknownAfterKnownOption", {"--version", "--hlep"}, Answer::unknown_option},
        ArgumentCase{"UnknownAfterIgnoredWords", {"7", "x", "-help"}, Answer::unknown_option},
        refused("WindowsStyleOption", {"/h"},
                "gradegen: gradegen takes no word such as '/h': to write into the folder /h, use "
                "-C /h",
                "/h")
            .on_windows(Answer::unknown_option),
        // Harnesses pass numbers; any other word may be a folder meant for -C.
        ArgumentCase{"NumbersAreIgnored", {"7", "-5", "0"}, Answer::data},
        refused("WordAsFolder", {"judge"},
                "gradegen: gradegen takes no word such as 'judge': to write into the folder judge, "
                "use -C judge"),
        refused("WordAfterNumber", {"7", ".11.in", "x"},
                "gradegen: gradegen takes no word such as '.11.in': to write into the folder "
                ".11.in, use -C .11.in"),
        refused("WordWithSpace", {"my data"},
                "gradegen: gradegen takes no word such as 'my data': to write into the folder my "
                "data, use -C 'my data'",
                "gradegen: gradegen takes no word such as 'my data': to write into the folder my "
                "data, use -C \"my data\""),
        refused("EmptyWord", {""},
                "gradegen: gradegen takes no empty word: to write into a folder, name it with -C "
                "DIR"),
        refused("Dash", {"-"},
                "gradegen: gradegen takes no word '-': it reads no standard input; to write into "
                "a folder named -, use -C -"),
        // Only whole numbers pass for numbers.
        ArgumentCase{"NumberWithLetters", {"-5x"}, Answer::unknown_option},
        ArgumentCase{"NumberBeforeOption", {"-5check"}, Answer::unknown_option},
        // A check that was given a folder's name would check another folder.
        refused("CheckWithFolderName", {"--check", "data"},
                "gradegen: --check takes no word such as 'data': to check the folder data, use "
                "-C data"),
        refused("CheckWithValue", {"--check=data"},
                "gradegen: --check takes no word such as 'data': to check the folder data, use "
                "-C data"),
        refused("CheckWithDash", {"--check", "-"},
                "gradegen: --check takes no word '-': it reads no standard input; to check a "
                "folder named -, use -C -"),
        refused("CheckWithEmptyWord", {"--check", ""},
                "gradegen: --check takes no empty word: to check a folder, name it with -C DIR"),
        refused("CheckWithQuoteInWord", {"--check", "my 'data'"},
                "gradegen: --check takes no word such as 'my 'data'': to check the folder my "
                "'data', use -C 'my '\\''data'\\'''",
                "gradegen: --check takes no word such as 'my 'data'': to check the folder my "
                "'data', use -C \"my 'data'\""),
        // cmd's "C:\some path\" --check gives gradegen.exe one word that ends
        // in a quote and holds --check.
        refused("TrailingBackslashTrap", {"C:\\some path\" --check"},
                "gradegen: gradegen takes no word such as 'C:\\\\some path\" --check': to write "
                "into the folder C:\\\\some path\" --check, use -C 'C:\\some path\" --check'",
                "gradegen: gradegen takes no word such as 'C:\\some path\" --check': a backslash "
                "before a closing quote keeps the quote in the word; drop that backslash"),
        refused("FolderNameBeforeCheck", {"7", "data", "--check"},
                "gradegen: --check takes no word such as 'data': to check the folder data, use "
                "-C data"),
        // Of two refused words, the first is reported, and only it.
        refused("TwoBadWords", {"--line-ends=cr", "--chek"},
                "gradegen: --line-ends takes lf or crlf, not 'cr'"),
        ArgumentCase{"TwoUnknownOptions", {"--chek", "--line-ends=cr"}, Answer::unknown_option}
            .reporting("--chek"),
        // A word echoed in a message cannot drive the terminal.
        refused("ControlBytesInWord", {"--line-ends=\x1b[7m\x7f"},
                "gradegen: --line-ends takes lf or crlf, not '\\x1b[7m\\x7f'"),
        refused("InvalidUtf8InWord", {"--line-ends=\xff\xc3\xa9\xc2\x9b"},
                "gradegen: --line-ends takes lf or crlf, not '\\xff\xc3\xa9\\xc2\\x9b'",
                // Wine hands the word over in UTF-16, the bytes of no letter
                // as U+FFFD; a log gets the ANSI code page, where a letter
                // that it lacks is written escaped, never as a look-alike.
                "gradegen: --line-ends takes lf or crlf, not '\\u{fffd}\xe9\\xc2\\x9b'"),
        // Letters of three and four bytes pass; overlong forms, surrogates
        // and code points past U+10FFFF do not.
        refused("LongUtf8Sequences",
                {"--line-ends=\xe2\x82\xac\xf0\x9f\x98\x80\xe0\xa0\x80\xf4\x8f\xbf\xbf"
                 "\xe0\x80\x80\xed\xa0\x80\xf4\x90\x80\x80"},
                "gradegen: --line-ends takes lf or crlf, not '\xe2\x82\xac\xf0\x9f\x98\x80"
                "\xe0\xa0\x80\xf4\x8f\xbf\xbf"
                "\\xe0\\x80\\x80\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80'",
                // In the ANSI code page the euro sign is one byte, 0x80.
                "gradegen: --line-ends takes lf or crlf, not '\x80\\u{1f600}\\u{0800}"
                "\\u{10ffff}\\u{fffd}\\u{fffd}\\u{fffd}\\u{fffd}\\u{fffd}\\u{fffd}"
                "\\u{fffd}'"),
        refused("EmptyFolderBesideHelp", {"--help", "-C", ""},
                "gradegen: -C takes a folder, as in -C DIR or --directory=DIR"),
        ArgumentCase{"FolderIsNotEnteredForHelp", {"--help", "-C", "/nonexistent"}, Answer::help},
        ArgumentCase{"WordsAfterDoubleDashAreIgnored", {"--", "--check", "--hlep"}, Answer::data},
        ArgumentCase{"LfLineEnds", {"--line-ends=lf"}, Answer::lf_data},
        ArgumentCase{"CrLfLineEnds", {"7", "--line-ends=crlf"}, Answer::crlf_data},
        ArgumentCase{"LastLineEndsCount", {"--line-ends=crlf", "--line-ends=lf"}, Answer::lf_data},
        ArgumentCase{"LineEndsInCapitals", {"--line-ends=LF"}, Answer::lf_data},
        ArgumentCase{"LineEndsInMixedCase", {"--line-ends=CrLf"}, Answer::crlf_data},
        refused("LineEndsEmpty", {"--line-ends="},
                "gradegen: --line-ends takes lf or crlf, not ''"),
        refused("LineEndsCr", {"--line-ends=cr"},
                "gradegen: --line-ends takes lf or crlf, not 'cr'"),
        refused("LineEndsAlone", {"--line-ends", "crlf"},
                "gradegen: --line-ends takes its value after '=', as in --line-ends=crlf"),
        refused("LineEndsLast", {"--line-ends"},
                "gradegen: --line-ends takes lf or crlf after '=', as in --line-ends=lf"),
        refused("BadValueAfterHelp", {"--help", "--line-ends=unix"},
                "gradegen: --line-ends takes lf or crlf, not 'unix'"),
        refused("FolderMissingAfterC", {"-C"},
                "gradegen: -C takes a folder, as in -C DIR or --directory=DIR"),
        refused("FolderEmpty", {"--directory="},
                "gradegen: --directory takes a folder, as in -C DIR or --directory=DIR"),
        refused("FolderAlone", {"--check", "--directory"},
                "gradegen: --directory takes a folder, as in -C DIR or --directory=DIR"),
        // Nothing is read from or written to the console, so the program
        // must not mistake a file that lands on descriptor 0 or 1 for it.
        ArgumentCase{"InputClosed", {}, Answer::data}.with_console(Console::closed_input),
        ArgumentCase{"OutputClosed", {}, Answer::data}.with_console(Console::closed_output),
        ArgumentCase{"InputAndOutputClosed", {}, Answer::data}.with_console(Console::closed_both)),
    [](const testing::TestParamInfo<ArgumentCase> &info) { return std::string(info.param.name); });

// Where the locale's character set is not UTF-8, a terminal may take the
// bytes of a UTF-8 letter for its own commands (0x9b is CSI in ISO 8859):
// every byte from 0x80 up is escaped.
TEST(CommandLineWords, AreEscapedPastAsciiInALocaleThatIsNotUtf8)
{
    if (on_windows)
        GTEST_SKIP() << "gradegen.exe writes its messages in a code page, not in the locale's "
                        "character set";
    TempFolder folder;
    const Outcome run =
        run_generator(folder.path(), {"--line-ends=\xc4\x9b\xe2\x80\xae"},
                      {Console::ordinary, Rights::users, RLIM_INFINITY, {"LC_ALL=C"}});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "gradegen: --line-ends takes lf or crlf, not '\\xc4\\x9b\\xe2\\x80\\xae'\n");
}

enum class Fault { folder, full_disk, quota_at_close, held_open };

} // namespace

namespace {

// A word that names an input file is most likely an input whose run forgot
// --answer: the refusal gives the command with it.
TEST_F(Generator, RefusesAnInputFileGivenWithoutAnswer)
{
    write_file(folder.path() / ".1.in", "1\n5\n7\n");
    const Outcome checked = run_generator(folder.path(), {"--check", ".1.in"});
    EXPECT_EQ(checked.status, 2);
    EXPECT_EQ(checked.err, text("gradegen: --check takes no word such as '.1.in': to check the "
                                "answer of the input .1.in, use --check --answer .1.in\n"));
    const Outcome written = run_generator(folder.path(), {".1.in"});
    EXPECT_EQ(written.status, 2);
    EXPECT_EQ(written.err, text("gradegen: gradegen takes no word such as '.1.in': to answer the "
                                "input .1.in, use --answer .1.in\n"));
    EXPECT_EQ(folder_contents(folder.path()), (Files{{".1.in", "1\n5\n7\n"}}));
}

} // namespace

// A file size limit on standard output is a write error in every mode that
// lists: the run says so and exits 1, whatever it had cut, and no signal
// ends it.
TEST_F(Generator, SaysThatAFileSizeLimitCutItsOutput)
{
    if (on_windows)
        GTEST_SKIP() << "a file size limit would end Wine itself, and Windows has none";
    ASSERT_EQ(run_generator(folder.path()).status, 0);
    const struct {
        std::vector<std::string> arguments;
        rlim_t limit;
    } runs[] = {
        {{"--check"}, 0},    {{"--check"}, 20},
        {{"--strength"}, 0}, {{"--strength"}, 512},
        {{"--help"}, 0},     {{"--help"}, 512},
        {{"--version"}, 0},  {{"--answer", ".6.in", "--check"}, 0},
    };
    TempFolder output_folder;
    const fs::path output = output_folder.path() / "out.txt";
    for (const auto &limited : runs) {
        SCOPED_TRACE(limited.arguments[0] + " with a limit of " + std::to_string(limited.limit));
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        RunOptions options{Console::ordinary, Rights::users, limited.limit};
        options.shared_out = fd;
        const Outcome run = run_generator(folder.path(), limited.arguments, options);
        close(fd);
        EXPECT_EQ(run.status, 1) << describe("the run", run);
        EXPECT_EQ(run.err, "gradegen: standard output: File too large\n");
        EXPECT_EQ(fs::file_size(output), limited.limit);
    }
}
