// What the end-to-end tests share: running the built generator as a user
// would, in a fresh folder, as a separate process, and what it should write.
#pragma once

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using Files = std::map<std::string, std::string>;

inline std::string program;
// Whether the program is built with sanitizers, which need more address
// space than any limit that a test sets.
inline bool sanitized = false;
inline std::string emulator;
inline std::string quota_fs;
inline std::string file_holder;
// The folders of small solutions that --strength runs: a setter's, and the
// catalogue's wrong ones.
inline std::string setter_programs;
inline std::string wrong_programs;
inline bool on_windows = false;

inline const char *const lf = "\n";
inline const char *const crlf = "\r\n";

// Lines with each '\n' made `line_end`.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the text, then what to put in it.
inline std::string with_line_ends(const std::string &lines, const std::string &line_end)
{
    std::string converted;
    for (char c : lines)
        converted += c == '\n' ? line_end : std::string(1, c);
    return converted;
}

// The platform's line end: what gradegen writes by default, and what its
// C runtime's text mode puts on the console.
inline std::string platform_line_end()
{
    return on_windows ? crlf : lf;
}

// The escapes of a message as the platform writes them: on POSIX systems
// \xHH and \u{hhhh}, as the tests give them; on Windows, where a backslash
// parts folders, <0xHH> and <U+HHHH>.
inline std::string platform_escapes(const std::string &lines)
{
    if (!on_windows)
        return lines;
    std::string converted;
    const std::regex escape(R"(\\x([0-9a-f]{2})|\\u\{([0-9a-f]{4,6})\})");
    std::size_t last = 0;
    for (auto match = std::sregex_iterator(lines.begin(), lines.end(), escape);
         match != std::sregex_iterator(); ++match) {
        converted += lines.substr(last, static_cast<std::size_t>(match->position()) - last);
        std::string code = (*match)[1].matched ? (*match)[1].str() : (*match)[2].str();
        for (char &c : code)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        converted += (*match)[1].matched ? "<0x" + code + ">" : "<U+" + code + ">";
        last = static_cast<std::size_t>(match->position() + match->length());
    }
    return converted + lines.substr(last);
}

// What a message adds where a command in it cannot give the shell a name
// as it stands.
inline const char *const inexact_note =
    " (the shell cannot be given a name in that command as it stands: type it there yourself)";

inline std::string text(const std::string &lines)
{
    return with_line_ends(platform_escapes(lines), platform_line_end());
}

// Test k holds draws 2k-11 and 2k-10 of the minimal standard generator
// (x <- 48271 x mod 2^31-1, starting from x = 1), each reduced modulo 4:
// 48271, 182605794, 1291394886, 1914720637, 2078669041, 407355683,
// 1105902161, 854716505, 564586691, 1596680831.
inline Files expected_files(const std::string &line_end)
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

// What --check says of a file whose line ends are all the other kind, for
// each way back, with the options that name the run's folder ("-C judge"),
// where it was given some.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): what was found, then where.
inline std::string line_ends_hint(const std::string &found, const std::string &folder = "")
{
    const bool lf = found == "LF";
    const std::string options = folder.empty() ? "" : " " + folder;
    return std::string("(for a judge that wants ") + found + ": gradegen --check" + options +
           " --line-ends=" + (lf ? "lf" : "crlf") + " checks it; for one that wants " +
           (lf ? "CR LF" : "LF") + ": gradegen" + options + " --line-ends=" + (lf ? "crlf" : "lf") +
           " writes it anew)";
}

// The report of each input file with one reason, in test order.
inline std::string each_input_file(const std::string &reason)
{
    std::string lines;
    for (int k = 6; k <= 10; ++k)
        lines += "gradegen: ." + std::to_string(k) + ".in: " + reason + "\n";
    return lines;
}

// What a run says when another holds its folder, `in_words` ("this
// folder"), past its wait: `holder` as "process 4242, e2e_test", or empty
// where the system does not say who.
inline std::string held_folder_report_in(const std::string &in_words,
                                         const std::string &holder = "")
{
    return "gradegen: another run or program holds " + in_words + " (" +
           (holder.empty() ? std::string("the system does not say which") : holder) +
           "); after waiting 10 seconds nothing was done: run gradegen again once it has let go\n";
}

// The same for the run's folder: `folder` as -C names it, or "" for the
// current one.
inline std::string held_folder_report(const std::string &folder = "",
                                      const std::string &holder = "")
{
    return held_folder_report_in(folder.empty() ? std::string("this folder")
                                                : "the folder that " + folder + " names",
                                 holder);
}

// The test's own process, as a report names a holder: Linux says who holds
// a lock.
inline std::string this_process()
{
    return "process " + std::to_string(getpid()) + ", e2e_test";
}

// Whether a report says that another holds this folder, whoever it is.
inline bool gave_up_on_held_folder(const std::string &err)
{
    static const std::regex report(
        "gradegen: another run or program holds this folder \\([^)]*\\); after waiting 10 "
        "seconds nothing was done: run gradegen again once it has let go\r?\n");
    return std::regex_match(err, report);
}

// The ten names in the order in which the generator writes them.
inline const char *const test_files[] = {".6.in",  ".6.out", ".7.in",  ".7.out", ".8.in",
                                         ".8.out", ".9.in",  ".9.out", ".10.in", ".10.out"};

inline Files expected_files()
{
    return expected_files(platform_line_end());
}

inline std::string read_file(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

inline void write_file(const fs::path &path, const std::string &content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// Every regular file in a folder with its bytes; anything else by its kind.
inline Files folder_contents(const fs::path &folder)
{
    Files files;
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink())
            files[name] = "<link>";
        else if (entry.is_fifo())
            files[name] = "<fifo>";
        else if (entry.is_directory())
            files[name] = "<folder>";
        else
            files[name] = read_file(entry.path());
    }
    return files;
}

// Removes a tree whatever the modes that a test gave its folders.
inline void remove_tree(const fs::path &path)
{
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(path, error))) {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
        std::vector<fs::path> entries;
        for (const auto &entry : fs::directory_iterator(path, error))
            entries.push_back(entry.path());
        for (const fs::path &entry : entries)
            remove_tree(entry);
    }
    fs::remove(path, error);
}

// Removes the temporary folders of test processes that ended without
// removing them, as one that its timeout killed. A file system that such a
// test mounted went with it (see QuotaMount).
inline void remove_folders_of_ended_tests()
{
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(fs::temp_directory_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(temp_folder_prefix, 0) != 0)
            continue;
        const auto owner = static_cast<pid_t>(
            std::strtol(name.c_str() + std::strlen(temp_folder_prefix), nullptr, 10));
        const bool owner_lives = kill(owner, 0) == 0 || errno == EPERM;
        struct stat status {};
        if (owner > 0 && !owner_lives && lstat(entry.path().c_str(), &status) == 0 &&
            status.st_uid == geteuid())
            remove_tree(entry.path());
    }
}

// The most bytes of address space and of stack that a command may have.
struct CommandLimits {
    rlim_t address_space = RLIM_INFINITY;
    rlim_t stack = RLIM_INFINITY;
};

// Replaces the forked child with `command`; it never returns. Every
// program runs in one locale whatever the caller's, which a fresh machine
// leaves unset: Wine hands gradegen.exe the command line's bytes decoded by
// the locale's character set. A command that starts with /usr/bin/env may
// set another. The limits are set last, as a test's code that allocates
// under them would throw.
[[noreturn]] inline void exec_command(std::vector<std::string> command, CommandLimits limits = {})
{
    // Nothing of the test's own reaches the program, which may be run with
    // few descriptors to spare.
    (void)close_range(STDERR_FILENO + 1, ~0U, 0);
    (void)unsetenv("LANG");
    (void)unsetenv("LANGUAGE");
    (void)setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char *> argv;
    argv.reserve(command.size() + 1);
    for (auto &word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const rlimit address_space = {limits.address_space, limits.address_space};
    if (limits.address_space != RLIM_INFINITY && setrlimit(RLIMIT_AS, &address_space) != 0)
        _exit(126);
    rlimit stack{};
    if (limits.stack != RLIM_INFINITY && getrlimit(RLIMIT_STACK, &stack) != 0)
        _exit(126);
    stack.rlim_cur = limits.stack;
    if (limits.stack != RLIM_INFINITY && setrlimit(RLIMIT_STACK, &stack) != 0)
        _exit(126);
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
inline bool give_up_overriding_modes()
{
    return geteuid() != 0 || (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
                              prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0);
}

// How the generator is started, beyond its folder and arguments.
struct RunOptions {
    Console console = Console::ordinary;
    Rights rights = Rights::users;
    // Writes past this size fail. Under a limit the console is two pipes,
    // which no limit applies to, and the output must fit in them.
    rlim_t file_size_limit = RLIM_INFINITY;
    // Words for env(1) before the program: NAME=VALUE settings, or -i first
    // for an environment of those alone.
    std::vector<std::string> environment = {};
    // The most descriptors that the run may have open.
    rlim_t open_files_limit = RLIM_INFINITY;
    // Where standard error goes instead of a file of its own: the write
    // end of a pipe that other runs share.
    int shared_err = -1;
    // Where standard output goes instead of a file of its own: the write
    // end of a pipe.
    int shared_out = -1;
    // The file that standard input reads, /dev/null where empty.
    std::string input = {};
    // Whether standard input is instead a pipe made non-blocking, which the
    // test fills through StartedRun's input_pipe.
    bool non_blocking_pipe = false;
    // Where not 0, the user and group that the run is of, which only root
    // may give, and the program that it runs, which that user may run.
    uid_t user = 0;
    fs::path program = {};
    // Whether the run has a network namespace of its own, as a container
    // has, which only root may give; it ends with the run.
    bool own_network = false;
    // The most bytes of address space, and of stack, that the run may have.
    rlim_t address_space_limit = RLIM_INFINITY;
    rlim_t stack_limit = RLIM_INFINITY;
    // What the parent did with SIGALRM before it started the run: left it,
    // blocked it, or ignored it.
    enum class Alarm { left, blocked, ignored } alarm = Alarm::left;
};

// The longest that one run may take, under an emulator too. Past it the run
// and everything that it started are killed, so that a hang fails its test
// and leaves no process behind.
constexpr int run_timeout_seconds = 20;

// A run of the generator that has started: its console goes to files kept
// outside the folder, or to pipes.
struct StartedRun {
    pid_t child = -1;
    std::unique_ptr<TempFolder> console_files = std::make_unique<TempFolder>();
    bool piped = false;
    int out_pipe[2] = {-1, -1};
    // The write end of a non-blocking standard input, for the test to fill.
    int input_pipe = -1;
    int err_pipe[2] = {-1, -1};
};

// Starts the generator in `folder`, in a process group of its own.
inline StartedRun start_generator(const fs::path &folder,
                                  const std::vector<std::string> &arguments = {},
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
    command.push_back(options.program.empty() ? program : options.program.string());
    command.insert(command.end(), arguments.begin(), arguments.end());

    StartedRun run;
    const fs::path out = run.console_files->path() / "out";
    const fs::path err = run.console_files->path() / "err";
    const fs::path out_target = console == Console::full_output ? "/dev/full" : out;
    run.piped = options.file_size_limit != RLIM_INFINITY;
    if (run.piped && (pipe(run.out_pipe) != 0 || pipe(run.err_pipe) != 0))
        return run;
    int in_pipe[2] = {-1, -1};
    if (options.non_blocking_pipe && pipe(in_pipe) != 0)
        return run;
    run.child = fork();
    if (run.child == 0) {
        const int in_fd =
            options.non_blocking_pipe
                ? in_pipe[0]
                : open(options.input.empty() ? "/dev/null" : options.input.c_str(), O_RDONLY);
        if (options.non_blocking_pipe)
            close(in_pipe[1]);
        const int out_fd = options.shared_out >= 0 ? options.shared_out
                           : run.piped
                               ? run.out_pipe[1]
                               : open(out_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err_fd = options.shared_err >= 0 ? options.shared_err
                           : run.piped             ? run.err_pipe[1]
                           : console == Console::one_log
                               ? dup(out_fd)
                               : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const rlimit limit = {options.file_size_limit, options.file_size_limit};
        const rlimit open_files = {options.open_files_limit, options.open_files_limit};
        // A run that a quit ends leaves no core in the folder.
        const rlimit no_core = {0, 0};
        if (setpgid(0, 0) != 0 || in_fd < 0 || out_fd < 0 || err_fd < 0 || dup2(in_fd, 0) < 0 ||
            dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0 || chdir(folder.c_str()) != 0 ||
            (options.rights == Rights::owners_only && !give_up_overriding_modes()) ||
            setrlimit(RLIMIT_FSIZE, &limit) != 0 || setrlimit(RLIMIT_CORE, &no_core) != 0)
            _exit(126);
        for (const int fd : {in_fd, out_fd, err_fd})
            if (fd > 2)
                close(fd);
        if (options.open_files_limit != RLIM_INFINITY && setrlimit(RLIMIT_NOFILE, &open_files) != 0)
            _exit(126);
        if (options.non_blocking_pipe && fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK) != 0)
            _exit(126);
        if (options.own_network && unshare(CLONE_NEWNET) != 0)
            _exit(126);
        sigset_t alarm_only;
        sigemptyset(&alarm_only);
        sigaddset(&alarm_only, SIGALRM);
        if (options.alarm == RunOptions::Alarm::blocked &&
            sigprocmask(SIG_BLOCK, &alarm_only, nullptr) != 0)
            _exit(126);
        if (options.alarm == RunOptions::Alarm::ignored && signal(SIGALRM, SIG_IGN) == SIG_ERR)
            _exit(126);
        if (options.user != 0 &&
            (setgroups(0, nullptr) != 0 || setgid(options.user) != 0 || setuid(options.user) != 0))
            _exit(126);
        if (console == Console::closed_input || console == Console::closed_both)
            close(0);
        if (console == Console::closed_output || console == Console::closed_both)
            close(1);
        exec_command(command, {options.address_space_limit, options.stack_limit});
    }
    if (options.non_blocking_pipe) {
        close(in_pipe[0]);
        run.input_pipe = in_pipe[1];
    }
    return run;
}

// Waits for a started run, up to run_timeout_seconds, and tells what it did.
inline Outcome finished(StartedRun &run)
{
    const auto drained = [](int pipe_ends[2]) {
        std::string bytes;
        close(pipe_ends[1]);
        char chunk[4096];
        for (ssize_t got; (got = read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
            bytes.append(chunk, static_cast<std::size_t>(got));
        close(pipe_ends[0]);
        return bytes;
    };
    int status = 0;
    bool waited = false;
    bool timed_out = false;
    if (run.child > 0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(run_timeout_seconds);
        while (!(waited = waitpid(run.child, &status, WNOHANG) == run.child)) {
            if (std::chrono::steady_clock::now() > deadline) {
                timed_out = true;
                kill(-run.child, SIGKILL);
                waited = waitpid(run.child, &status, 0) == run.child;
                break;
            }
            usleep(1000);
        }
    }
    const fs::path out = run.console_files->path() / "out";
    const fs::path err = run.console_files->path() / "err";
    const std::string out_text = run.piped         ? drained(run.out_pipe)
                                 : fs::exists(out) ? read_file(out)
                                                   : "";
    const std::string err_text = run.piped         ? drained(run.err_pipe)
                                 : fs::exists(err) ? read_file(err)
                                                   : "";
    if (!waited)
        return {-1, "", "the generator could not be run"};
    if (timed_out)
        return {-1, out_text,
                err_text + "<killed after " + std::to_string(run_timeout_seconds) + " s>"};
    if (WIFSIGNALED(status))
        return {-1, out_text,
                err_text + "<killed by signal " + std::to_string(WTERMSIG(status)) + ">"};
    return {WEXITSTATUS(status), out_text, err_text};
}

// Runs the generator in `folder` and waits for it.
inline Outcome run_generator(const fs::path &folder, const std::vector<std::string> &arguments = {},
                             const RunOptions &options = {})
{
    StartedRun run = start_generator(folder, arguments, options);
    return finished(run);
}

// What a run showed, for the report of any check that fails after it.
inline std::string describe(const std::string &which, const Outcome &run)
{
    return which + " exited with " + std::to_string(run.status) + "\nstandard output:\n" + run.out +
           "\nstandard error:\n" + run.err;
}

class Generator : public testing::Test {
  protected:
    TempFolder folder;
};

// The lines of a text file, without their line ends; text after the last
// line end is marked.
inline std::vector<std::string> lines_of(std::string text)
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

// gradegen.exe reports a file that it cannot open, to write or to check,
// in Windows' words (here Wine's, which Windows puts as "Access is denied"
// and "The system cannot find the file specified"), and standard output
// that fails in the C runtime's.
inline std::string windows_words(const std::string &linux_err)
{
    std::string err = std::regex_replace(linux_err, std::regex("Is a directory"), "Access denied");
    err = std::regex_replace(err, std::regex("No such file or directory"), "File not found");
    err = std::regex_replace(
        err,
        std::regex("cp DIR/\\* and zip \\* leave out names that begin with a full stop: copy the "
                   "folder DIR of the data whole, with cp -a DIR/\\. (.*)"),
        "a copy made by a tool from Unix, such as a zip of *, leaves out names that begin with a "
        "full stop, which Explorer shows: copy the folder DIR of the data whole, with robocopy "
        "DIR $1 /e");
    err = std::regex_replace(err, std::regex(": mv ([^ ]+) ([^ ]+) renames it"),
                             ": move $1 $2 renames it");
    return std::regex_replace(err, std::regex("No space left on device"), "write error");
}

// The command that a message gives to make every line end of the input at
// `path`, a name that needs no quotes, LF (or CR LF): tr or awk, or on
// Windows PowerShell, into the file `beside`, which then takes its place.
inline std::string mending_command(const std::string &path, bool to_lf = true,
                                   const std::string &beside_given = "")
{
    const std::string beside = beside_given.empty() ? path + ".new" : beside_given;
    if (on_windows) {
        const std::string from = to_lf ? "`r`n" : "`n";
        const std::string to = to_lf ? "`n" : "`r`n";
        return "powershell -NoProfile -Command \"$text = [IO.File]::ReadAllText('" + path +
               "').Replace(\\\"" + from + "\\\", \\\"" + to + "\\\"); [IO.File]::WriteAllText('" +
               beside + "', $text); [IO.File]::Replace('" + beside + "', '" + path + "', $null)\"";
    }
    return (to_lf ? "tr -d '\\r' < " + path : "awk '{ printf \"%s\\r\\n\", $0 }' " + path) + " > " +
           beside + " && mv " + beside + " " + path;
}

// The words that follow the reason for an input at `path`, a name that
// needs no quotes, that begins with a UTF-8 byte-order mark without which
// it is right (`mark`) or is UTF-16 text: the command that mends it, into
// the file beside, which then takes its place.
inline std::string encoding_mending_words(const std::string &path, bool mark)
{
    const std::string beside = path + ".new";
    const std::string command =
        on_windows ? "powershell -NoProfile -Command \"$text = [IO.File]::ReadAllText('" + path +
                         "'); [IO.File]::WriteAllText('" + beside +
                         "', $text); [IO.File]::Replace('" + beside + "', '" + path + "', $null)\""
                   : (mark ? "tail -c +4 " : "iconv -f UTF-16 -t UTF-8 ") + path + " > " + beside +
                         " && mv " + beside + " " + path;
    return " (" + command + (mark ? " takes the mark away)" : " makes it UTF-8)");
}

// The words that follow a way for a judge that takes other line ends, for
// one that wants LF: the command that mends the input at `path`.
inline std::string lf_mending_words(const std::string &path)
{
    return "; for one that wants LF: " + mending_command(path) + " makes its line ends LF)";
}

// A report as this platform's program gives it, with its line ends.
inline std::string expected_err_here(const std::string &linux_err)
{
    return on_windows ? text(windows_words(linux_err)) : linux_err;
}

// Records why a test cannot run, as quota_fs or hold_file.exe is missing: a
// skip, or a failure under CI=true, where every test must run. The caller
// then returns.
inline void skip_or_fail(const std::string &why)
{
    const char *ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true")
        FAIL() << why;
    GTEST_SKIP() << why;
}

// The report of each of the ten files as missing, but `except`, as Linux's
// gradegen words it.
inline std::string each_missing(const std::string &except = "")
{
    std::string lines;
    for (const std::string name : test_files)
        if (name != except)
            lines += "gradegen: " + name + ": No such file or directory\n";
    return lines;
}

// What --check says in an empty folder, as Linux's gradegen words it: a copy
// that lost all ten files lost them for their names, most likely.
inline std::string all_missing()
{
    return each_missing() +
           "gradegen: none of the ten files is in this folder; cp DIR/* and zip * leave out names "
           "that begin with a full stop: copy the folder DIR of the data whole, with cp -a DIR/. "
           ".\n";
}

// Types a command line at cmd's prompt in `folder` (where a % of no
// variable stands as it is), with "gradegen" at its start standing for the
// program under test, as Wine sees it. Only ASCII: cmd reads the line from
// a file, in its console's code page.
inline void type_into_cmd(const fs::path &folder, const std::string &command)
{
    // Wine maps the root of the Linux file system to Z:.
    std::string exe = "Z:" + program;
    std::replace(exe.begin(), exe.end(), '/', '\\');
    const std::string line =
        command.rfind("gradegen ", 0) == 0 ? "\"" + exe + "\"" + command.substr(8) : command;
    const fs::path typed = folder / "typed";
    write_file(typed, line + "\r\nexit\r\n");
    RunOptions options;
    options.program = "cmd";
    options.input = typed.string();
    (void)run_generator(folder, {}, options);
    fs::remove(typed);
}

// Runs a command line through the shell in `folder`, with "gradegen" at its
// start, or after "&&", standing for the program under test, and gives its
// exit status.
inline int run_in_shell(const fs::path &folder, const std::string &command)
{
    const std::string runner =
        (emulator.empty() ? "" : "'" + emulator + "' ") + "'" + program + "'";
    const std::string line =
        std::regex_replace(command, std::regex("(^|&& )gradegen "), "$1" + runner + " ");
    const pid_t child = fork();
    if (child == 0) {
        const int null_fd = open("/dev/null", O_RDWR);
        if (null_fd < 0 || dup2(null_fd, 0) < 0 || dup2(null_fd, 1) < 0 || dup2(null_fd, 2) < 0 ||
            chdir(folder.c_str()) != 0)
            _exit(126);
        exec_command({"/bin/sh", "-c", line});
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The command that writes an input in the platform's shell: printf, or
// cmd's echo, whose lines end in CR LF, and whose empty line is echo.
inline std::string writing_command(const std::string &input, const std::string &path)
{
    if (on_windows) {
        std::string echoes = "echo " + input.substr(0, input.size() - 1);
        echoes = std::regex_replace(echoes, std::regex("\n"), "&echo ");
        echoes = std::regex_replace(echoes, std::regex("echo (&|$)"), "echo.$1");
        return "(" + echoes + ")> " + path;
    }
    return "printf '" + std::regex_replace(input, std::regex("\n"), "\\n") + "' > " + path;
}
