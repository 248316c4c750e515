// Files that cannot be written: each is reported, and the others are intact.
#include "e2e_harness.h"

namespace {

// What stands at a name before the run, or happens to what is written there.
enum class Fault {
    folder,
    full_disk,      // on quota_fs: every write fails as on a full disk
    quota_at_close, // on quota_fs: the writes are lost, and close() says so
    held_open,      // held by another Windows program, which shares nothing
    device,         // a link to /dev/full, which would fail every write
    null_device,    // a link to /dev/null, which would swallow the data
    fifo,           // a FIFO that nothing reads
    terminal,       // a link to a terminal, which the test watches
    link_to_next,   // a link to the name that the run writes next, not there yet
    link_into_sub,  // a link to a name in a folder beside, where nothing is
    hard_link,      // another name of the file at the name before it
};

// Where the generator writes: a plain folder, or a mount of quota_fs, which
// fails the files marked Fault::full_disk or Fault::quota_at_close.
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

// A pseudo-terminal whose far end the test holds, for as long as the object
// lives.
class Terminal {
  public:
    Terminal() : master_(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            name_ = ptsname(master_);
    }
    ~Terminal()
    {
        if (master_ >= 0)
            close(master_);
    }
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    // The terminal's own name, or "" where none could be had.
    const std::string &name() const { return name_; }

    // What reached the terminal.
    std::string received() const
    {
        std::string bytes;
        char chunk[256];
        for (ssize_t got; (got = read(master_, chunk, sizeof chunk)) > 0;)
            bytes.append(chunk, static_cast<std::size_t>(got));
        return bytes;
    }

  private:
    int master_;
    std::string name_;
};

// The name that the generator writes `offset` places after `name`.
std::string name_beside(const std::string &name, int offset)
{
    const auto *const at = std::find(std::begin(test_files), std::end(test_files), name);
    return test_files[at - std::begin(test_files) + offset];
}

TEST_P(FailedFile, IsReportedAndTheOtherFilesAreIntact)
{
    Files expected = expected_files();
    std::vector<std::string> failing_names;
    std::string held_name;
    bool links_to_nothing = false;
    std::optional<Terminal> terminal;
    for (const auto &[name, fault] : GetParam().faults) {
        const fs::path path = folder.path() / name;
        switch (fault) {
        case Fault::folder:
            fs::create_directory(path);
            expected[name] = "<folder>";
            break;
        case Fault::full_disk:
            failing_names.push_back("full:" + name);
            expected[name] = "";
            break;
        case Fault::quota_at_close:
            failing_names.push_back(name);
            expected[name] = "";
            break;
        case Fault::held_open:
            write_file(path, "old");
            held_name = name;
            expected[name] = "old";
            break;
        case Fault::device:
        case Fault::null_device:
            fs::create_symlink(fault == Fault::device ? "/dev/full" : "/dev/null", path);
            expected[name] = "<link>";
            break;
        case Fault::fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
            expected[name] = "<fifo>";
            break;
        case Fault::terminal:
            terminal.emplace();
            ASSERT_FALSE(terminal->name().empty()) << "no pseudo-terminal";
            fs::create_symlink(terminal->name(), path);
            expected[name] = "<link>";
            break;
        // Nothing is created through a link to nothing: it is reported, and
        // the name that it leads to is written for itself, or not at all.
        case Fault::link_to_next:
            fs::create_symlink(name_beside(name, 1), path);
            expected[name] = "<link>";
            links_to_nothing = true;
            break;
        case Fault::link_into_sub:
            fs::create_directory(folder.path() / "sub");
            fs::create_symlink("sub/x", path);
            expected[name] = "<link>";
            expected["sub"] = "<folder>";
            links_to_nothing = true;
            break;
        case Fault::hard_link: {
            const std::string before = name_beside(name, -1);
            write_file(folder.path() / before, "old");
            fs::create_hard_link(folder.path() / before, path);
            expected[name] = expected_files().at(before);
            break;
        }
        }
    }
    if (links_to_nothing && on_windows)
        GTEST_SKIP() << "Wine shows gradegen.exe a Unix link to nothing as a missing file, and "
                        "creates the file it leads to";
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
        mount.emplace(folder.path(), mount_point.path(), failing_names);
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
    if (terminal) {
        EXPECT_EQ(terminal->received(), "") << "the data reached a terminal";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedFile,
    testing::Values(
        FaultCase{"InputNameTakenByFolder",
                  {{".7.in", Fault::folder}},
                  "gradegen: .7.in: Is a directory\n"},
        FaultCase{"OutputNameTakenByFolder",
                  {{".6.out", Fault::folder}},
                  "gradegen: .6.out: Is a directory\n"},
        FaultCase{"FullDiskOnInput",
                  {{".7.in", Fault::full_disk}},
                  "gradegen: .7.in: No space left on device\n",
                  FileSystem::quota_fs},
        FaultCase{"FullDiskOnLastFile",
                  {{".10.out", Fault::full_disk}},
                  "gradegen: .10.out: No space left on device\n",
                  FileSystem::quota_fs},
        FaultCase{"SeveralFiles",
                  {{".6.in", Fault::device}, {".8.out", Fault::folder}, {".10.in", Fault::folder}},
                  "gradegen: .6.in: Not a regular file\n"
                  "gradegen: .8.out: Is a directory\n"
                  "gradegen: .10.in: Is a directory\n"},
        // A device, a FIFO or a terminal would take the data
        // without storing them, or make the run wait for ever.
        FaultCase{
            "LinkToDevice", {{".7.in", Fault::device}}, "gradegen: .7.in: Not a regular file\n"},
        FaultCase{"LinkToNullDevice",
                  {{".9.out", Fault::null_device}},
                  "gradegen: .9.out: Not a regular file\n"},
        FaultCase{"FifoAtName", {{".7.in", Fault::fifo}}, "gradegen: .7.in: Not a regular file\n"},
        FaultCase{"LinkToTerminal",
                  {{".7.in", Fault::terminal}},
                  "gradegen: .7.in: Not a regular file\n"},
        // One file, one name's data.
        FaultCase{"LinkToNextName",
                  {{".7.in", Fault::link_to_next}},
                  "gradegen: .7.in: is a link to .7.out, where nothing is\n"},
        FaultCase{"LinkToNothingInAFolderBeside",
                  {{".9.out", Fault::link_into_sub}},
                  "gradegen: .9.out: is a link to sub/x, where nothing is\n"},
        FaultCase{"HardLinkToNameBefore",
                  {{".8.out", Fault::hard_link}},
                  "gradegen: .8.out: is the same file as .8.in\n"},
        // A file that failed before is no file written.
        FaultCase{"HardLinkAfterAFailedFile",
                  {{".6.out", Fault::folder}, {".8.out", Fault::hard_link}},
                  "gradegen: .6.out: Is a directory\n"
                  "gradegen: .8.out: is the same file as .8.in\n"},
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
        // The close must not report a file that was written.
        FaultCase{"NoFaultOnQuotaFileSystem", {}, "", FileSystem::quota_fs}),
    [](const testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

// Every mode works, and every message leaves, with a stack of 32 KiB: a
// run under it says and does what a run without it does. The environment,
// which the same limit holds, is only the locale's, whatever the caller's.
TEST_F(Generator, WorksWithAStackOf32KiB)
{
    if (on_windows || !emulator.empty() || sanitized)
        GTEST_SKIP() << "an emulator or a sanitizer needs a stack of its own size";
    write_file(folder.path() / "crlf.in", "1\r\n5\r\n7\r\n");
    write_file(folder.path() / ".2.in", "1\n5\n7\n");
    fs::create_directory(folder.path() / ".7.in");
    const std::vector<std::vector<std::string>> runs = {
        {},
        {"--check"},
        {"--strength", "crlf.in", ".2.in"},
        {"--help"},
        {"--version"},
        {"--answer", "--line-ends=lf", "crlf.in", "2.in", "missing.in"},
        {"--check", "--answer", "--line-ends=lf", ".2.in"},
        {"--answer"},
        {"-C", "no such folder"},
        {"--no-such-option"},
    };
    RunOptions own_environment;
    own_environment.environment = {"-i", "LC_ALL=C.UTF-8"};
    RunOptions small_stack = own_environment;
    small_stack.stack_limit = rlim_t{32} * 1024;
    for (const std::vector<std::string> &arguments : runs) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const Outcome unlimited = run_generator(folder.path(), arguments, own_environment);
        const Outcome limited = run_generator(folder.path(), arguments, small_stack);
        EXPECT_EQ(limited.status, unlimited.status) << describe("under 32 KiB", limited);
        EXPECT_EQ(limited.out, unlimited.out);
        EXPECT_EQ(limited.err, unlimited.err);
    }
}

} // namespace
