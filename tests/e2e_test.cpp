// Runs the built generator as a user would: in a fresh folder, as a separate
// process. Options after GoogleTest's own:
//   --program=PATH    the generator to run (required)
//   --emulator=PATH   the command that runs it where it is not native
//   --platform=windows  expect the Windows C runtime's line ends and reasons
//   --quota-fs=PATH   the FUSE file system that fails files at close; without
//                     it those tests are skipped (with CI=true, they fail)
//   --file-holder=PATH  with --platform=windows: the Windows program that
//                     holds a file open without sharing (hold_file.exe)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

std::string program;
std::string emulator;
std::string quota_fs;
std::string file_holder;
bool on_windows = false;

const char *const lf = "\n";
const char *const crlf = "\r\n";

// Lines with each '\n' made `line_end`.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the text, then what to put in it.
std::string with_line_ends(const std::string &lines, const std::string &line_end)
{
    std::string converted;
    for (char c : lines)
        converted += c == '\n' ? line_end : std::string(1, c);
    return converted;
}

// The platform's line end: what gradegen writes by default, and what its
// C runtime's text mode puts on the console.
std::string platform_line_end()
{
    return on_windows ? crlf : lf;
}

std::string text(const std::string &lines)
{
    return with_line_ends(lines, platform_line_end());
}

// Test k holds draws 2k-11 and 2k-10 of the minimal standard generator
// (x <- 48271 x mod 2^31-1, starting from x = 1), each reduced modulo 4:
// 48271, 182605794, 1291394886, 1914720637, 2078669041, 407355683,
// 1105902161, 854716505, 564586691, 1596680831.
Files expected_files(const std::string &line_end)
{
    const auto in = [&line_end](const std::string &lines) {
        return with_line_ends(lines, line_end);
    };
    return {
        {".6.in", in("2\n3 2\n100 100\n")},  {".6.out", "500"},
        {".7.in", in("2\n2 1\n100 100\n")},  {".7.out", "300"},
        {".8.in", in("2\n1 3\n100 100\n")},  {".8.out", "400"},
        {".9.in", in("2\n1 1\n100 100\n")},  {".9.out", "200"},
        {".10.in", in("2\n3 3\n100 100\n")}, {".10.out", "600"},
    };
}

Files expected_files()
{
    return expected_files(platform_line_end());
}

std::string read_file(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void write_file(const fs::path &path, const std::string &content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// Every regular file in a folder with its bytes; anything else by its kind.
Files folder_contents(const fs::path &folder)
{
    Files files;
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink())
            files[name] = "<link>";
        else if (entry.is_directory())
            files[name] = "<folder>";
        else
            files[name] = read_file(entry.path());
    }
    return files;
}

class TempFolder {
  public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "gradegen-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    // A folder left behind is reported, not thrown from a destructor.
    ~TempFolder()
    {
        std::error_code error;
        fs::remove_all(path_, error);
        if (error)
            (void)std::fprintf(stderr, "e2e_test: cannot remove %s: %s\n", path_.c_str(),
                               error.message().c_str());
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    const fs::path &path() const { return path_; }

  private:
    fs::path path_;
};

// Replaces the forked child with `command`; it never returns.
[[noreturn]] void exec_command(std::vector<std::string> command)
{
    std::vector<char *> argv;
    argv.reserve(command.size() + 1);
    for (auto &word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    std::perror(argv[0]);
    _exit(127);
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The console that the generator starts with: standard input from
// /dev/null and output into files, or with some of that closed or full, or
// both outputs into one log, as `>log 2>&1` makes them.
enum class Console { ordinary, full_output, closed_input, closed_output, closed_both, one_log };

// The rights that the generator runs with: the user's, or only those that
// a file's modes give its owner, also where the user is root.
enum class Rights { users, owners_only };

// Root reads any file, whatever its modes. Without the capabilities that
// override them, in the bounding set so that exec does not give them back,
// it reads only as an owner does.
bool give_up_overriding_modes()
{
    return geteuid() != 0 || (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
                              prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0);
}

// Runs the generator in `folder`; its console output goes to files kept
// outside that folder.
// How the generator is started, beyond its folder and arguments.
struct RunOptions {
    Console console = Console::ordinary;
    Rights rights = Rights::users;
    // Writes past this size fail. Under a limit the console is two pipes,
    // which no limit applies to, and the output must fit in them.
    rlim_t file_size_limit = RLIM_INFINITY;
    // NAME=VALUE settings for the environment.
    std::vector<std::string> environment = {};
};

Outcome run_generator(const fs::path &folder, const std::vector<std::string> &arguments = {},
                      const RunOptions &options = {})
{
    const Console console = options.console;
    std::vector<std::string> command;
    if (!options.environment.empty()) {
        command.emplace_back("/usr/bin/env");
        command.insert(command.end(), options.environment.begin(), options.environment.end());
    }
    if (!emulator.empty())
        command.push_back(emulator);
    command.push_back(program);
    command.insert(command.end(), arguments.begin(), arguments.end());

    TempFolder console_files;
    const fs::path out = console_files.path() / "out";
    const fs::path err = console_files.path() / "err";
    const fs::path out_target = console == Console::full_output ? "/dev/full" : out;
    const bool piped = options.file_size_limit != RLIM_INFINITY;
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    if (piped && (pipe(out_pipe) != 0 || pipe(err_pipe) != 0))
        return {-1, "", "no pipe for the console"};
    const pid_t child = fork();
    if (child == 0) {
        const int in_fd = open("/dev/null", O_RDONLY);
        const int out_fd =
            piped ? out_pipe[1] : open(out_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err_fd = piped ? err_pipe[1]
                           : console == Console::one_log
                               ? dup(out_fd)
                               : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const rlimit limit = {options.file_size_limit, options.file_size_limit};
        if (in_fd < 0 || out_fd < 0 || err_fd < 0 || dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0 ||
            dup2(err_fd, 2) < 0 || chdir(folder.c_str()) != 0 ||
            (options.rights == Rights::owners_only && !give_up_overriding_modes()) ||
            setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(126);
        for (const int fd : {in_fd, out_fd, err_fd})
            if (fd > 2)
                close(fd);
        if (console == Console::closed_input || console == Console::closed_both)
            close(0);
        if (console == Console::closed_output || console == Console::closed_both)
            close(1);
        exec_command(command);
    }
    int status = 0;
    const auto drained = [](int pipe_ends[2]) {
        std::string bytes;
        close(pipe_ends[1]);
        char chunk[4096];
        for (ssize_t got; (got = read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
            bytes.append(chunk, static_cast<std::size_t>(got));
        close(pipe_ends[0]);
        return bytes;
    };
    const bool waited = child > 0 && waitpid(child, &status, 0) == child;
    const std::string out_text = piped ? drained(out_pipe) : fs::exists(out) ? read_file(out) : "";
    const std::string err_text = piped ? drained(err_pipe) : fs::exists(err) ? read_file(err) : "";
    if (!waited)
        return {-1, "", "the generator could not be run"};
    if (WIFSIGNALED(status))
        return {-1, out_text,
                err_text + "<killed by signal " + std::to_string(WTERMSIG(status)) + ">"};
    return {WEXITSTATUS(status), out_text, err_text};
}

// What a run showed, for the report of any check that fails after it.
std::string describe(const std::string &which, const Outcome &run)
{
    return which + " exited with " + std::to_string(run.status) + "\nstandard output:\n" + run.out +
           "\nstandard error:\n" + run.err;
}

class Generator : public testing::Test {
  protected:
    TempFolder folder;
};

TEST_F(Generator, WritesExactlyTheTenFilesSilently)
{
    const Outcome run = run_generator(folder.path());
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folder_contents(folder.path()), expected_files());
}

TEST_F(Generator, TwoRunsAreByteIdentical)
{
    TempFolder second;
    const Outcome first = run_generator(folder.path());
    SCOPED_TRACE(describe("the first run", first));
    const Outcome again = run_generator(second.path());
    SCOPED_TRACE(describe("the second run", again));
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(again.status, 0);
    EXPECT_EQ(folder_contents(folder.path()), folder_contents(second.path()));
}

TEST_F(Generator, ReplacesItsFilesAndLeavesOtherTestsAlone)
{
    const std::string longer(100, 'x');
    for (const auto &[name, content] : expected_files())
        write_file(folder.path() / name, longer);
    const Files others = {{".1.in", "1"},
                          {".5.out", "5"},
                          {".11.in", "11"},
                          {".11.out", "11"},
                          {"notes.txt", "keep"}};
    for (const auto &[name, content] : others)
        write_file(folder.path() / name, content);

    const Outcome run = run_generator(folder.path());
    SCOPED_TRACE(describe("the run", run));
    ASSERT_EQ(run.status, 0);

    Files expected = expected_files();
    expected.insert(others.begin(), others.end());
    EXPECT_EQ(folder_contents(folder.path()), expected);
}

// The lines of a text file, without their line ends; text after the last
// line end is marked.
std::vector<std::string> lines_of(std::string text)
{
    const std::string line_end = on_windows ? "\r\n" : "\n";
    std::vector<std::string> lines;
    for (std::size_t end; (end = text.find(line_end)) != std::string::npos;) {
        lines.push_back(text.substr(0, end));
        text.erase(0, end + line_end.size());
    }
    if (!text.empty())
        lines.push_back(text + "<no line end>");
    return lines;
}

// Reads a row of exactly n decimal numbers separated by single spaces.
std::vector<long> read_row(const std::string &line, std::size_t n)
{
    static const std::regex row("(0|[1-9][0-9]*)( (0|[1-9][0-9]*))*");
    std::vector<long> values;
    if (!std::regex_match(line, row))
        return values;
    std::istringstream stream(line);
    for (long value; stream >> value;)
        values.push_back(value);
    return values.size() == n ? values : std::vector<long>{};
}

// The judge's view: each input file is three lines of the problem's format,
// and the output file holds the problem's answer for it.
TEST_F(Generator, EachCaseIsValidInputWithItsAnswer)
{
    const Outcome run = run_generator(folder.path());
    SCOPED_TRACE(describe("the run", run));
    ASSERT_EQ(run.status, 0);
    for (int k = 6; k <= 10; ++k) {
        SCOPED_TRACE("test " + std::to_string(k));
        const std::vector<std::string> lines =
            lines_of(read_file(folder.path() / ("." + std::to_string(k) + ".in")));
        ASSERT_EQ(lines.size(), 3U);
        ASSERT_EQ(lines[0], "2");
        const std::vector<long> a = read_row(lines[1], 2);
        const std::vector<long> b = read_row(lines[2], 2);
        ASSERT_EQ(a.size(), 2U) << lines[1];
        ASSERT_EQ(b.size(), 2U) << lines[2];
        long total = 0;
        for (std::size_t j = 0; j < 2; ++j) {
            EXPECT_GE(a[j], 0);
            EXPECT_LE(a[j], 3);
            EXPECT_EQ(b[j], 100);
            total += a[j] * b[j];
        }
        const long answer = total > 9999 ? total - 1000 : total;
        EXPECT_EQ(read_file(folder.path() / ("." + std::to_string(k) + ".out")),
                  std::to_string(answer));
    }
}

// gradegen.exe reports a file that it cannot open in Windows' words (here
// Wine's, which Windows puts as "Access is denied"), a write that fails in
// the C runtime's, and ends lines with CR LF.
std::string expected_err_here(const std::string &linux_err)
{
    if (!on_windows)
        return linux_err;
    std::string err = std::regex_replace(linux_err, std::regex("Is a directory"), "Access denied");
    err = std::regex_replace(err, std::regex("No space left on device"), "write error");
    return text(err);
}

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
    // For Answer::refused: the one line on standard error.
    std::string message = {};
};

ArgumentCase refused(const char *name, std::vector<std::string> arguments, std::string message)
{
    return {name,         std::move(arguments), Answer::refused, Console::ordinary,
            std::nullopt, std::move(message)};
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
    EXPECT_EQ(lines[0], "Usage: gradegen [--check] [--line-ends=lf|crlf] [-C DIR]");
    EXPECT_EQ(lines[1], on_windows ? "   or: gradegen -h | --help | -? | /? | --version"
                                   : "   or: gradegen -h | --help | --version");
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
        EXPECT_EQ(run.err, text(row.message + "\n"));
        return;
    }
    if (answer == Answer::unknown_option) {
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, text("gradegen: unknown option '" + row.arguments.back() +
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
        ArgumentCase{"WindowsHelp", {"/?"}, Answer::data, Console::ordinary, Answer::help},
        ArgumentCase{
            "WindowsDashHelp", {"-?"}, Answer::unknown_option, Console::ordinary, Answer::help},
        ArgumentCase{"Version", {"--version"}, Answer::version},
        ArgumentCase{"HelpAfterOtherArguments", {"7", "x", "--help"}, Answer::help},
        ArgumentCase{"FirstOptionWins", {"--version", "--help"}, Answer::version},
        ArgumentCase{
            "HelpIntoFullOutput", {"--help"}, Answer::output_failure, Console::full_output},
        ArgumentCase{"VersionIntoClosedOutput",
                     {"--version"},
                     Answer::output_failure,
                     Console::closed_output},
        // A mistyped option must not write the folder that it meant to check.
        ArgumentCase{"MistypedCheck", {"--chek"}, Answer::unknown_option},
        ArgumentCase{"ShortenedVersion", {"--vers"}, Answer::unknown_option},
        ArgumentCase{"UnknownShortOption", {"-v"}, Answer::unknown_option},
        ArgumentCase{"OptionInCapitals", {"--HELP"}, Answer::unknown_option},
        ArgumentCase{"OptionWithValue", {"--help=x"}, Answer::unknown_option},
        ArgumentCase{"UnknownAfterKnownOption", {"--version", "--hlep"}, Answer::unknown_option},
        ArgumentCase{"UnknownAfterIgnoredWords", {"7", "x", "-help"}, Answer::unknown_option},
        ArgumentCase{
            "WindowsStyleOption", {"/h"}, Answer::data, Console::ordinary, Answer::unknown_option},
        ArgumentCase{
            "NumbersNamesAndDashAreIgnored", {"7", "-5", "x", ".11.in", "-"}, Answer::data},
        ArgumentCase{"WordsAfterDoubleDashAreIgnored", {"--", "--check", "--hlep"}, Answer::data},
        ArgumentCase{"LfLineEnds", {"--line-ends=lf"}, Answer::lf_data},
        ArgumentCase{"CrLfLineEnds", {"7", "--line-ends=crlf"}, Answer::crlf_data},
        ArgumentCase{"LastLineEndsCount", {"--line-ends=crlf", "--line-ends=lf"}, Answer::lf_data},
        refused("LineEndsInCapitals", {"--line-ends=LF"},
                "gradegen: --line-ends takes lf or crlf, not 'LF'"),
        refused("LineEndsEmpty", {"--line-ends="},
                "gradegen: --line-ends takes lf or crlf, not ''"),
        refused("LineEndsCr", {"--line-ends=cr"},
                "gradegen: --line-ends takes lf or crlf, not 'cr'"),
        refused("LineEndsAlone", {"--line-ends", "lf"},
                "gradegen: --line-ends takes lf or crlf, as in --line-ends=lf"),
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
        ArgumentCase{"InputClosed", {}, Answer::data, Console::closed_input},
        ArgumentCase{"OutputClosed", {}, Answer::data, Console::closed_output},
        ArgumentCase{"InputAndOutputClosed", {}, Answer::data, Console::closed_both}),
    [](const testing::TestParamInfo<ArgumentCase> &info) { return std::string(info.param.name); });

enum class Fault { folder, full_disk, quota_at_close, held_open };

// Where the generator writes: a plain folder, or a mount of quota_fs, which
// fails the files marked Fault::quota_at_close when they are closed.
enum class FileSystem { local, quota_fs };

struct FaultCase {
    const char *name;
    std::map<std::string, Fault> faults;
    std::string expected_err; // as Linux writes it; see expected_err_here()
    FileSystem file_system = FileSystem::local;
};

void PrintTo(const FaultCase &c, std::ostream *out)
{
    *out << c.name;
}

bool is_mounted(const fs::path &folder)
{
    struct stat inside {};
    struct stat outside {};
    return stat(folder.c_str(), &inside) == 0 &&
           stat(folder.parent_path().c_str(), &outside) == 0 && inside.st_dev != outside.st_dev;
}

// Why quota_fs cannot be mounted here, or nothing when it can.
std::string why_quota_fs_cannot_mount()
{
    if (quota_fs.empty())
        return "the tests were built without libfuse3, so there is no quota_fs";
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        const int error = errno;
        const std::string reason = "/dev/fuse: " + std::string(std::strerror(error));
        // Debian opens /dev/fuse to root alone.
        return error == EACCES || error == EPERM ? "mounting quota_fs needs root (" + reason + ")"
                                                 : reason;
    }
    return "";
}

// quota_fs mounted on `mount_point` over `backing` for as long as the object
// lives; it is unmounted whatever the test's outcome. Should the test process
// die, the kernel sends quota_fs SIGTERM, on which it unmounts itself.
class QuotaMount {
  public:
    QuotaMount(const fs::path &backing, const fs::path &mount_point,
               const std::vector<std::string> &failing_names)
        : mount_point_(mount_point)
    {
        error_ = why_quota_fs_cannot_mount();
        if (!error_.empty())
            return;
        std::vector<std::string> command = {quota_fs, backing.string(), mount_point.string()};
        command.insert(command.end(), failing_names.begin(), failing_names.end());
        const fs::path log = log_folder_.path() / "err";
        const pid_t parent = getpid();
        daemon_ = fork();
        if (daemon_ == 0) {
            // Should the parent have died before the death signal was set,
            // nothing would ever unmount the file system.
            if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
                _exit(125);
            const int err_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err_fd < 0 || dup2(err_fd, 1) < 0 || dup2(err_fd, 2) < 0)
                _exit(126);
            exec_command(command);
        }
        for (int tries = 0; tries < 500 && !is_mounted(mount_point); ++tries) {
            if (waitpid(daemon_, nullptr, WNOHANG) != 0) {
                daemon_ = -1;
                error_ = "quota_fs could not mount: " + read_file(log);
                return;
            }
            usleep(10000);
        }
        if (!is_mounted(mount_point))
            error_ = "quota_fs did not mount within 5 s";
    }

    ~QuotaMount()
    {
        if (daemon_ > 0) {
            kill(daemon_, SIGTERM);
            waitpid(daemon_, nullptr, 0);
        }
        if (is_mounted(mount_point_))
            umount2(mount_point_.c_str(), MNT_DETACH);
    }

    QuotaMount(const QuotaMount &) = delete;
    QuotaMount &operator=(const QuotaMount &) = delete;

    // Why the file system is not there; empty when it is.
    const std::string &error() const { return error_; }

  private:
    fs::path mount_point_;
    TempFolder log_folder_;
    pid_t daemon_ = -1;
    std::string error_;
};

// Records why a test cannot run, as quota_fs or hold_file.exe is missing: a
// skip, or a failure under CI=true, where every test must run. The caller
// then returns.
void skip_or_fail(const std::string &why)
{
    const char *ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true")
        FAIL() << why;
    GTEST_SKIP() << why;
}

// The close-time cases below rely on quota_fs failing a file at close and
// not at write: a failed write is reported by the same message, so they
// would go on passing without testing the close.
TEST(QuotaFileSystem, FailsTheNamedFilesAtCloseNotAtWrite)
{
    // The native run of the same tests, by the same user, mounts it.
    if (!emulator.empty()) {
        const std::string why = why_quota_fs_cannot_mount();
        if (!why.empty())
            return skip_or_fail(why);
        GTEST_SKIP()
            << "quota_fs is the same whatever runs the generator: checked by the native run";
    }
    TempFolder backing;
    TempFolder mount_point;
    QuotaMount mount(backing.path(), mount_point.path(), {"failing"});
    if (!mount.error().empty())
        return skip_or_fail(mount.error());

    for (const std::string name : {"failing", "kept"}) {
        SCOPED_TRACE(name);
        const int fd =
            open((mount_point.path() / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        EXPECT_EQ(write(fd, "text", 4), 4) << std::strerror(errno);
        const int closed = close(fd);
        const int error = errno;
        if (name == "failing") {
            EXPECT_EQ(closed, -1);
            EXPECT_EQ(error, EDQUOT) << std::strerror(error);
        } else {
            EXPECT_EQ(closed, 0) << std::strerror(error);
        }
    }
    EXPECT_EQ(read_file(backing.path() / "kept"), "text");
    EXPECT_EQ(read_file(backing.path() / "failing"), "");
}

// A file held open without sharing, by hold_file.exe under the emulator, for
// as long as the object lives; the holder is ended whatever the outcome.
class HeldFile {
  public:
    HeldFile(const fs::path &folder, const std::string &name)
    {
        if (file_holder.empty()) {
            error_ = "no --file-holder was given, to hold a file open";
            return;
        }
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) {
            error_ = std::string("pipe: ") + std::strerror(errno);
            return;
        }
        holder_ = fork();
        if (holder_ == 0) {
            if (dup2(pipe_ends[1], 1) < 0 || chdir(folder.c_str()) != 0)
                _exit(126);
            close(pipe_ends[0]);
            close(pipe_ends[1]);
            exec_command({emulator, file_holder, name});
        }
        close(pipe_ends[1]);
        // It says "held" once it holds the file, or ends without a word.
        std::string said;
        char c = 0;
        while (said.size() < 16 && read(pipe_ends[0], &c, 1) == 1 && c != '\n')
            said += c;
        close(pipe_ends[0]);
        if (said.rfind("held", 0) != 0)
            error_ = "hold_file.exe could not hold " + name;
    }

    ~HeldFile()
    {
        if (holder_ > 0) {
            kill(holder_, SIGKILL);
            waitpid(holder_, nullptr, 0);
        }
    }

    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    // Why the file is not held; empty when it is.
    const std::string &error() const { return error_; }

  private:
    pid_t holder_ = -1;
    std::string error_;
};

class FailedFile : public testing::TestWithParam<FaultCase> {
  protected:
    TempFolder folder;
};

TEST_P(FailedFile, IsReportedAndTheOtherFilesAreIntact)
{
    Files expected = expected_files();
    std::vector<std::string> failing_at_close;
    std::string held_name;
    for (const auto &[name, fault] : GetParam().faults) {
        const fs::path path = folder.path() / name;
        if (fault == Fault::folder) {
            fs::create_directory(path);
            expected[name] = "<folder>";
        } else if (fault == Fault::full_disk) {
            // Writes to /dev/full fail as a full disk does, even for root.
            fs::create_symlink("/dev/full", path);
            expected[name] = "<link>";
        } else if (fault == Fault::held_open) {
            write_file(path, "old");
            held_name = name;
            expected[name] = "old";
        } else {
            failing_at_close.push_back(name);
            expected[name] = "";
        }
    }
    std::optional<HeldFile> held;
    if (!held_name.empty()) {
        if (!on_windows)
            GTEST_SKIP() << "only Windows holds a file against other programs' opening";
        held.emplace(folder.path(), held_name);
        if (!held->error().empty())
            return skip_or_fail(held->error());
    }

    // On quota_fs the generator writes through the mount into `folder`.
    TempFolder mount_point;
    std::optional<QuotaMount> mount;
    if (GetParam().file_system == FileSystem::quota_fs) {
        if (on_windows)
            GTEST_SKIP() << "Wine does not pass on errors that a file system reports at close";
        mount.emplace(folder.path(), mount_point.path(), failing_at_close);
        if (!mount->error().empty())
            return skip_or_fail(mount->error());
    }

    const Outcome run = run_generator(mount ? mount_point.path() : folder.path());
    SCOPED_TRACE(describe("the run", run));
    mount.reset();
    held.reset();
    EXPECT_EQ(run.status, GetParam().expected_err.empty() ? 0 : 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, expected_err_here(GetParam().expected_err));
    EXPECT_EQ(folder_contents(folder.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedFile,
    testing::Values(FaultCase{"InputNameTakenByFolder",
                              {{".7.in", Fault::folder}},
                              "gradegen: .7.in: Is a directory\n"},
                    FaultCase{"OutputNameTakenByFolder",
                              {{".6.out", Fault::folder}},
                              "gradegen: .6.out: Is a directory\n"},
                    FaultCase{"FullDiskOnInput",
                              {{".7.in", Fault::full_disk}},
                              "gradegen: .7.in: No space left on device\n"},
                    FaultCase{"FullDiskOnLastFile",
                              {{".10.out", Fault::full_disk}},
                              "gradegen: .10.out: No space left on device\n"},
                    FaultCase{"SeveralFiles",
                              {{".6.in", Fault::full_disk},
                               {".8.out", Fault::folder},
                               {".10.in", Fault::folder}},
                              "gradegen: .6.in: No space left on device\n"
                              "gradegen: .8.out: Is a directory\n"
                              "gradegen: .10.in: Is a directory\n"},
                    // Errors that come back only from close(), as on NFS over quota.
                    FaultCase{"QuotaAtCloseOnFirstMiddleAndLastFile",
                              {{".6.in", Fault::quota_at_close},
                               {".8.out", Fault::quota_at_close},
                               {".10.out", Fault::quota_at_close}},
                              "gradegen: .6.in: Disk quota exceeded\n"
                              "gradegen: .8.out: Disk quota exceeded\n"
                              "gradegen: .10.out: Disk quota exceeded\n",
                              FileSystem::quota_fs},
                    // The C runtime would say "Permission denied".
                    FaultCase{"OutputHeldOpenByAnotherProgram",
                              {{".8.out", Fault::held_open}},
                              "gradegen: .8.out: Sharing violation\n"},
                    // The extra close must not report a file that was written.
                    FaultCase{"NoFaultOnQuotaFileSystem", {}, "", FileSystem::quota_fs}),
    [](const testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

#define LF_HINT "(--line-ends=lf checks LF data)"
#define CRLF_HINT "(--line-ends=crlf checks CR LF data)"

// How a file of the folder differs from what gradegen writes, for
// gradegen --check.
enum class Change {
    missing,
    folder,
    fifo,
    unreadable,        // mode 000
    huge,              // the right bytes, then zeros up to 4 GiB, sparse
    foreign_line_ends, // the right lines, ended the other platform's way
    text,              // the content given, with this platform's line ends
    bytes,             // the content given, as it stands
};

struct FileChange {
    Change change;
    std::string content = {};
};

struct CheckCase {
    const char *name;
    std::map<std::string, FileChange> changes;
    // The report's lines, from Linux's gradegen and, where they differ,
    // from gradegen.exe.
    std::string expected_err;
    std::optional<std::string> windows_err = std::nullopt;
    bool read_only_folder = false;
    // The options that go with --check, and the line ends of the folder's
    // data (the platform's when empty).
    std::vector<std::string> options = {};
    std::string data_line_end = {};
    rlim_t file_size_limit = RLIM_INFINITY;
};

// A row whose folder holds the data with `data_line_end`, checked with
// `options`.
CheckCase checked_with(const char *name, std::string data_line_end,
                       std::vector<std::string> options, std::string expected_err,
                       std::optional<std::string> windows_err = std::nullopt)
{
    return {name,
            {},
            std::move(expected_err),
            std::move(windows_err),
            false,
            std::move(options),
            std::move(data_line_end)};
}

void PrintTo(const CheckCase &c, std::ostream *out)
{
    *out << c.name;
}

const char *const test_files[] = {".6.in",  ".6.out", ".7.in",  ".7.out", ".8.in",
                                  ".8.out", ".9.in",  ".9.out", ".10.in", ".10.out"};

// The other platform's form of a text with this platform's line ends.
std::string with_foreign_line_ends(const std::string &text)
{
    if (on_windows)
        return std::regex_replace(text, std::regex("\r\n"), "\n");
    return std::regex_replace(text, std::regex("\n"), "\r\n");
}

// Sets up a folder as gradegen writes it, with the line ends given, but for
// the changes.
void make_folder(const fs::path &folder, const std::map<std::string, FileChange> &changes,
                 const std::string &line_end = platform_line_end())
{
    const Files files = expected_files(line_end);
    for (const std::string name : test_files) {
        const fs::path path = folder / name;
        const auto change = changes.find(name);
        if (change == changes.end()) {
            write_file(path, files.at(name));
            continue;
        }
        switch (change->second.change) {
        case Change::missing:
            break;
        case Change::folder:
            fs::create_directory(path);
            break;
        case Change::fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
            break;
        case Change::unreadable:
            write_file(path, files.at(name));
            fs::permissions(path, fs::perms::none);
            break;
        case Change::huge:
            write_file(path, files.at(name));
            fs::resize_file(path, std::uintmax_t{4} << 30U);
            break;
        case Change::foreign_line_ends:
            write_file(path, with_foreign_line_ends(files.at(name)));
            break;
        case Change::text:
            write_file(path, text(change->second.content));
            break;
        case Change::bytes:
            write_file(path, change->second.content);
            break;
        }
    }
}

// What a check must leave as it found it: each entry's kind, size and
// modification time, and the folder's own.
std::string folder_state(const fs::path &folder)
{
    std::ostringstream state;
    struct stat status {};
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        if (lstat(entry.path().c_str(), &status) == 0)
            state << entry.path().filename().string() << " " << status.st_mode << " "
                  << status.st_size << " " << status.st_mtim.tv_sec << "." << status.st_mtim.tv_nsec
                  << "\n";
    if (stat(folder.c_str(), &status) == 0)
        state << ". " << status.st_mode << " " << status.st_mtim.tv_sec << "."
              << status.st_mtim.tv_nsec << "\n";
    return state.str();
}

class CheckedFolder : public testing::TestWithParam<CheckCase> {
  protected:
    TempFolder folder;
};

TEST_P(CheckedFolder, IsReportedFileByFileAndLeftAsItWas)
{
    const CheckCase &row = GetParam();
    bool unreadable = false;
    for (const auto &[name, change] : row.changes)
        unreadable = unreadable || change.change == Change::unreadable;
    if (unreadable && on_windows && geteuid() == 0)
        GTEST_SKIP() << "Wine's server opens files for its programs, and keeps root's rights";
    if (row.file_size_limit != RLIM_INFINITY && on_windows)
        GTEST_SKIP() << "a file size limit would end Wine itself, and Windows has none";
    make_folder(folder.path(), row.changes,
                row.data_line_end.empty() ? platform_line_end() : row.data_line_end);
    if (row.read_only_folder)
        fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const std::string before = folder_state(folder.path());

    std::vector<std::string> arguments = {"--check"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    const Outcome run = run_generator(
        folder.path(), arguments,
        {Console::ordinary, unreadable ? Rights::owners_only : Rights::users, row.file_size_limit});
    SCOPED_TRACE(describe("the check", run));
    EXPECT_EQ(folder_state(folder.path()), before) << "the check changed the folder";
    fs::permissions(folder.path(), fs::perms::owner_all);

    const std::string expected_err =
        on_windows ? row.windows_err.value_or(row.expected_err) : row.expected_err;
    EXPECT_EQ(run.status, expected_err.empty() ? 0 : 1);
    EXPECT_EQ(run.err, text(expected_err));
    // Checksum tools' form: "NAME: OK" for each file that is right.
    std::string ok_lines;
    for (const std::string name : test_files)
        if (expected_err.find("gradegen: " + name + ": ") == std::string::npos)
            ok_lines += name + ": OK\n";
    EXPECT_EQ(run.out, text(ok_lines));
}

std::string all_missing()
{
    std::string lines;
    for (const std::string name : test_files)
        lines += "gradegen: " + name + ": No such file or directory\n";
    return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Check, CheckedFolder,
    testing::Values(
        CheckCase{"AllRight", {}, ""},
        CheckCase{"AllRightInReadOnlyFolder", {}, "", std::nullopt, true},
        CheckCase{"EmptyFolder",
                  {{".6.in", {Change::missing}},
                   {".6.out", {Change::missing}},
                   {".7.in", {Change::missing}},
                   {".7.out", {Change::missing}},
                   {".8.in", {Change::missing}},
                   {".8.out", {Change::missing}},
                   {".9.in", {Change::missing}},
                   {".9.out", {Change::missing}},
                   {".10.in", {Change::missing}},
                   {".10.out", {Change::missing}}},
                  all_missing()},
        CheckCase{"MissingFile",
                  {{".8.out", {Change::missing}}},
                  "gradegen: .8.out: No such file or directory\n"},
        CheckCase{
            "FolderAtName", {{".7.in", {Change::folder}}}, "gradegen: .7.in: Is a directory\n"},
        // Nothing writes to the FIFO: reading from it would wait for ever.
        CheckCase{
            "FifoAtName", {{".9.in", {Change::fifo}}}, "gradegen: .9.in: Not a regular file\n"},
        CheckCase{"UnreadableFile",
                  {{".7.out", {Change::unreadable}}},
                  "gradegen: .7.out: Permission denied\n",
                  "gradegen: .7.out: Access denied\n"},
        CheckCase{"HugeFile",
                  {{".10.in", {Change::huge}}},
                  "gradegen: .10.in: line 4, column 1: expected the end of the file, found byte "
                  "0x00\n"},
        CheckCase{"ForeignLineEnds",
                  {{".6.in", {Change::foreign_line_ends}},
                   {".7.in", {Change::foreign_line_ends}},
                   {".8.in", {Change::foreign_line_ends}},
                   {".9.in", {Change::foreign_line_ends}},
                   {".10.in", {Change::foreign_line_ends}}},
                  "gradegen: .6.in: has CR LF line ends, not LF " CRLF_HINT "\n"
                  "gradegen: .7.in: has CR LF line ends, not LF " CRLF_HINT "\n"
                  "gradegen: .8.in: has CR LF line ends, not LF " CRLF_HINT "\n"
                  "gradegen: .9.in: has CR LF line ends, not LF " CRLF_HINT "\n"
                  "gradegen: .10.in: has CR LF line ends, not LF " CRLF_HINT "\n",
                  "gradegen: .6.in: has LF line ends, not CR LF " LF_HINT "\n"
                  "gradegen: .7.in: has LF line ends, not CR LF " LF_HINT "\n"
                  "gradegen: .8.in: has LF line ends, not CR LF " LF_HINT "\n"
                  "gradegen: .9.in: has LF line ends, not CR LF " LF_HINT "\n"
                  "gradegen: .10.in: has LF line ends, not CR LF " LF_HINT "\n"},
        CheckCase{"MixedLineEnds",
                  {{".8.in", {Change::bytes, "2\n1 3\r\n100 100\n"}}},
                  "gradegen: .8.in: has mixed LF and CR LF line ends, not LF\n",
                  "gradegen: .8.in: has mixed LF and CR LF line ends, not CR LF\n"},
        // An editor's line end after the answer, LF or CR LF.
        CheckCase{"LineEndAfterAnswer",
                  {{".6.out", {Change::text, "500\n"}}},
                  "gradegen: .6.out: line 1, column 4: expected the end of the file, found a "
                  "line end\n"},
        CheckCase{"CrLfAfterAnswer",
                  {{".6.out", {Change::bytes, "500\r\n"}}},
                  "gradegen: .6.out: line 1, column 4: expected the end of the file, found a "
                  "line end\n"},
        CheckCase{"BareCrAfterAnswer",
                  {{".6.out", {Change::bytes, "500\r"}}},
                  "gradegen: .6.out: line 1, column 4: expected the end of the file, found a "
                  "CR\n"},
        // A copy through a Windows editor, which added a blank line: the
        // content differs, so no change of line ends can make it right.
        CheckCase{"CrLfCopyWithBlankLine",
                  {{".7.in", {Change::bytes, "2\r\n2 1\r\n100 100\r\n\r\n"}}},
                  "gradegen: .7.in: line 4, column 1: expected the end of the file, found a "
                  "line end; the lines before it end in CR LF, not LF\n",
                  "gradegen: .7.in: line 4, column 1: expected the end of the file, found a "
                  "line end\n"},
        CheckCase{"LfCopyWithBlankLine",
                  {{".7.in", {Change::bytes, "2\n2 1\n100 100\n\n"}}},
                  "gradegen: .7.in: line 4, column 1: expected the end of the file, found a "
                  "line end\n",
                  "gradegen: .7.in: line 4, column 1: expected the end of the file, found a "
                  "line end; the lines before it end in LF, not CR LF\n"},
        CheckCase{"CrLfCopyOfOtherCases",
                  {{".7.in", {Change::bytes, "2\r\n3 2\r\n100 1000\r\n"}},
                   {".9.in", {Change::bytes, "2\r\n1 1\r\n100 10\r\n"}}},
                  "gradegen: .7.in: line 2, column 1: expected '2', found '3'; the lines before "
                  "it end in CR LF, not LF\n"
                  "gradegen: .9.in: line 3, column 7: expected '0', found a line end; the lines "
                  "before it end in CR LF, not LF\n",
                  "gradegen: .7.in: line 2, column 1: expected '2', found '3'\n"
                  "gradegen: .9.in: line 3, column 7: expected '0', found a line end\n"},
        CheckCase{"CrLfCopyWithBytesAppended",
                  {{".8.in", {Change::bytes, "2\r\n1 3\r\n100 100\r\n\x80x"}}},
                  "gradegen: .8.in: line 4, column 1: expected the end of the file, found byte "
                  "0x80; the lines before it end in CR LF, not LF\n",
                  "gradegen: .8.in: line 4, column 1: expected the end of the file, found byte "
                  "0x80\n"},
        checked_with("LfDataWithLfOption", lf, {"--line-ends=lf"}, ""),
        checked_with("CrLfDataWithCrLfOption", crlf, {"--line-ends=crlf"}, ""),
        checked_with("LfDataWithCrLfOption", lf, {"--line-ends=crlf"},
                     "gradegen: .6.in: has LF line ends, not CR LF " LF_HINT "\n"
                     "gradegen: .7.in: has LF line ends, not CR LF " LF_HINT "\n"
                     "gradegen: .8.in: has LF line ends, not CR LF " LF_HINT "\n"
                     "gradegen: .9.in: has LF line ends, not CR LF " LF_HINT "\n"
                     "gradegen: .10.in: has LF line ends, not CR LF " LF_HINT "\n"),
        // A file size limit stops no check, which writes no file.
        CheckCase{"UnderFileSizeLimit",
                  {{".9.out", {Change::missing}}},
                  "gradegen: .9.out: No such file or directory\n",
                  std::nullopt,
                  false,
                  {},
                  {},
                  0},
        CheckCase{"EditedValue",
                  {{".8.in", {Change::text, "2\n1 2\n100 100\n"}}},
                  "gradegen: .8.in: line 2, column 3: expected '3', found '2'\n"},
        CheckCase{"CutShort",
                  {{".9.in", {Change::text, "2\n1"}}},
                  "gradegen: .9.in: line 2, column 2: expected a space, found the end of the "
                  "file\n"},
        CheckCase{"EmptyFile", {{".10.out", {Change::text, ""}}}, "gradegen: .10.out: is empty\n"},
        CheckCase{"SeveralInTestOrder",
                  {{".10.out", {Change::missing}},
                   {".6.in", {Change::folder}},
                   {".8.out", {Change::text, "4000"}}},
                  "gradegen: .6.in: Is a directory\n"
                  "gradegen: .8.out: line 1, column 4: expected the end of the file, found "
                  "'0'\n"
                  "gradegen: .10.out: No such file or directory\n"}),
    [](const testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

// A log of both streams, as `gradegen --check >log 2>&1` makes it, keeps
// the test order.
TEST_F(Generator, CheckKeepsTestOrderInOneLog)
{
    make_folder(folder.path(), {{".7.out", {Change::missing}}});
    const Outcome run = run_generator(folder.path(), {"--check"}, {Console::one_log});
    SCOPED_TRACE(describe("the check", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, text(".6.in: OK\n.6.out: OK\n.7.in: OK\n"
                            "gradegen: .7.out: No such file or directory\n"
                            ".8.in: OK\n.8.out: OK\n.9.in: OK\n.9.out: OK\n.10.in: OK\n"
                            ".10.out: OK\n"));
}

// The list of checked files that does not reach standard output fails the
// check, though every file is right.
TEST_F(Generator, CheckIntoFullOutputIsReported)
{
    make_folder(folder.path(), {});
    const Outcome run = run_generator(folder.path(), {"--check"}, {Console::full_output});
    SCOPED_TRACE(describe("the check", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, expected_err_here("gradegen: standard output: No space left on device\n"));
}

struct LimitCase {
    const char *name;
    rlim_t limit;
    std::string expected_err;
    std::size_t longest_file; // the size at which the limit cuts a file
};

void PrintTo(const LimitCase &c, std::ostream *out)
{
    *out << c.name;
}

class FileSizeLimit : public testing::TestWithParam<LimitCase> {
  protected:
    TempFolder folder;
};

// Past a file size limit a write fails like any other: each file is
// reported, the others are still written, and no signal ends the run.
TEST_P(FileSizeLimit, IsAWriteErrorForEachFile)
{
    if (on_windows)
        GTEST_SKIP() << "a file size limit would end Wine itself, and Windows has none";
    const Outcome run =
        run_generator(folder.path(), {}, {Console::ordinary, Rights::users, GetParam().limit});
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, GetParam().expected_err);
    Files expected = expected_files();
    for (auto &[name, content] : expected)
        content.resize(std::min(content.size(), GetParam().longest_file));
    EXPECT_EQ(folder_contents(folder.path()), expected);
}

std::string each_file_too_large(const std::vector<std::string> &names)
{
    std::string lines;
    for (const std::string &name : names)
        lines += "gradegen: " + name + ": File too large\n";
    return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Limits, FileSizeLimit,
    testing::Values(
        LimitCase{"NoByte", 0,
                  each_file_too_large({".6.in", ".6.out", ".7.in", ".7.out", ".8.in", ".8.out",
                                       ".9.in", ".9.out", ".10.in", ".10.out"}),
                  0},
        LimitCase{"TenBytes", 10,
                  each_file_too_large({".6.in", ".7.in", ".8.in", ".9.in", ".10.in"}), 10}),
    [](const testing::TestParamInfo<LimitCase> &info) { return std::string(info.param.name); });

// Where -C leads, relative to the test's folder; "{here}" stands for the
// folder's absolute path.
struct FolderCase {
    const char *name;
    std::vector<std::string> arguments;
    // The folder that should receive the data, or "" where the run is
    // refused with `expected_err` and nothing may be written anywhere.
    std::string data_folder;
    std::string expected_err = {};
    std::optional<std::string> windows_err = std::nullopt;
    // The line ends of the data, where not the platform's.
    std::string line_end = {};
};

void PrintTo(const FolderCase &c, std::ostream *out)
{
    *out << c.name;
}

class NamedFolder : public testing::TestWithParam<FolderCase> {
  protected:
    TempFolder folder;
};

std::vector<std::string> with_folder(std::vector<std::string> words, const fs::path &folder)
{
    for (std::string &word : words)
        word = std::regex_replace(word, std::regex("\\{here\\}"), folder.string());
    return words;
}

// The folder's entries, and those of each folder in it, by relative name.
Files tree_contents(const fs::path &folder)
{
    Files files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()] =
            entry.is_directory() ? "<folder>" : read_file(entry.path());
    return files;
}

TEST_P(NamedFolder, IsWhereTheDataGo)
{
    const FolderCase &row = GetParam();
    fs::create_directories(folder.path() / "sub" / "inner");
    write_file(folder.path() / "file", "x");
    const Files before = tree_contents(folder.path());
    const Outcome run = run_generator(folder.path(), with_folder(row.arguments, folder.path()));
    SCOPED_TRACE(describe("the run", run));
    if (row.data_folder.empty()) {
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        const std::string expected_err =
            on_windows ? row.windows_err.value_or(row.expected_err) : row.expected_err;
        EXPECT_EQ(run.err, text(with_folder({expected_err}, folder.path())[0] + "\n"));
        EXPECT_EQ(tree_contents(folder.path()), before) << "a refused run wrote a file";
        return;
    }
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    Files expected = before;
    for (const auto &[name, content] :
         expected_files(row.line_end.empty() ? platform_line_end() : row.line_end))
        expected[(fs::path(row.data_folder) / name).string()] = content;
    EXPECT_EQ(tree_contents(folder.path()), expected);

    // Checked where it was written, with the option after or before --check.
    std::vector<std::string> check = with_folder(row.arguments, folder.path());
    check.insert(check.begin(), "--check");
    const Outcome checked = run_generator(folder.path(), check);
    SCOPED_TRACE(describe("the check", checked));
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.err, "");
    EXPECT_EQ(lines_of(checked.out).size(), 10U);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, NamedFolder,
    testing::Values(
        FolderCase{"Relative", {"-C", "sub"}, "sub"},
        FolderCase{"Absolute", {"--directory={here}/sub"}, "sub"},
        FolderCase{"EachFromTheOneBefore", {"-C", "sub", "7", "--directory=inner"}, "sub/inner"},
        FolderCase{
            "WithLineEnds", {"-C", "sub", "--line-ends=crlf"}, "sub", "", std::nullopt, crlf},
        FolderCase{"Missing",
                   {"-C", "missing"},
                   "",
                   "gradegen: missing: No such file or directory",
                   "gradegen: missing: File not found"},
        FolderCase{"MissingWithCheck",
                   {"--check", "--directory={here}/missing"},
                   "",
                   "gradegen: {here}/missing: No such file or directory",
                   "gradegen: {here}/missing: File not found"},
        FolderCase{"AFile",
                   {"-C", "file"},
                   "",
                   "gradegen: file: Not a directory",
                   "gradegen: file: Directory name invalid"}),
    [](const testing::TestParamInfo<FolderCase> &info) { return std::string(info.param.name); });

// The folder of the Wine prefix that gradegen.exe sees as C:\.
fs::path wine_drive_c()
{
    return fs::path(emulator).parent_path() / "prefix" / "drive_c";
}

// A Windows path with a drive, a space, letters outside ASCII, and one
// (Greek lambda) that no Western ANSI code page holds.
TEST(WindowsFolder, WithDriveSpaceAndLettersOutsideAscii)
{
    if (!on_windows)
        GTEST_SKIP() << "only gradegen.exe takes a drive letter";
    const std::string name =
        "gradegen test d\xc3\xa9j\xc3\xa0 \xce\xbb " + std::to_string(getpid());
    const fs::path folder = wine_drive_c() / name;
    fs::create_directory(folder);
    TempFolder start;
    const Outcome run = run_generator(start.path(), {"-C", "C:\\" + name});
    const Files written = folder_contents(folder);
    fs::remove_all(folder);
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(written, expected_files());
    EXPECT_EQ(folder_contents(start.path()), Files{});
}

// Windows' reasons in the user's language, in the ANSI code page, where
// standard error is a file: Wine's French "Accès refusé" in Windows-1252.
TEST(WindowsWords, ReachAFileInTheAnsiCodePage)
{
    if (!on_windows)
        GTEST_SKIP() << "only gradegen.exe gives Windows' words";
    TempFolder folder;
    fs::create_directory(folder.path() / ".7.in");
    const Outcome run = run_generator(folder.path(), {},
                                      {Console::ordinary,
                                       Rights::users,
                                       RLIM_INFINITY,
                                       {"LC_ALL=fr_FR.UTF-8", "LANG=fr_FR.UTF-8"}});
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, text("gradegen: .7.in: Acc\xe8s refus\xe9\n"));
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const auto take = [&option](const std::string &name, std::string &value) {
            if (option.rfind(name, 0) != 0)
                return false;
            value = option.substr(name.size());
            return true;
        };
        if (option == "--platform=windows")
            on_windows = true;
        else if (!take("--program=", program) && !take("--emulator=", emulator) &&
                 !take("--quota-fs=", quota_fs) && !take("--file-holder=", file_holder)) {
            (void)std::fprintf(stderr, "e2e_test: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    // Listing the tests needs no program; running them does.
    if (program.empty() && !GTEST_FLAG_GET(list_tests)) {
        (void)std::fprintf(stderr, "e2e_test: --program=PATH is required\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
