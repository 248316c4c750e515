// What a plain run writes, and what a judge makes of it.
#include "e2e_harness.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <thread>

namespace {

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

struct LimitCase {
    const char *name;
    rlim_t limit;
    std::string expected_err;
};

void PrintTo(const LimitCase &c, std::ostream *out)
{
    *out << c.name;
}

class FileSizeLimit : public testing::TestWithParam<LimitCase> {
  protected:
    TempFolder folder;
};

// Past a file size limit a file fails like any other: each is reported,
// the others are still written, and no signal ends the run. A file that
// the limit would cut is not begun, so that none is left in part.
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
    Files expected;
    for (const auto &[name, content] : expected_files())
        if (content.size() <= GetParam().limit)
            expected[name] = content;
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
    testing::Values(LimitCase{"NoByte", 0,
                              each_file_too_large({".6.in", ".6.out", ".7.in", ".7.out", ".8.in",
                                                   ".8.out", ".9.in", ".9.out", ".10.in",
                                                   ".10.out"})},
                    LimitCase{"TenBytes", 10,
                              each_file_too_large({".6.in", ".7.in", ".8.in", ".9.in", ".10.in"})}),
    [](const testing::TestParamInfo<LimitCase> &info) { return std::string(info.param.name); });

} // namespace

// What rounds of runs in one folder saw: pairs of writing runs with
// different line ends that did not leave each file whole from one of them,
// and checks beside a writing run that saw the folder neither before nor
// after it.
struct Turns {
    int rounds = 0;
    int torn = 0;
    int half_seen = 0;
};

// Runs rounds in `folder` until a time budget is spent, at least one, so
// that a busy machine runs fewer of them rather than past the test's
// timeout; there a run may even find the folder held past its wait, and
// give up without touching a file. The first run of a pair is started with
// `first`, the second with `second`; `closed(true)` is called before the
// runs of a round and `closed(false)` after them, before the test reads the
// folder.
Turns taken_turns(const fs::path &folder, const RunOptions &first, const RunOptions &second,
                  const std::function<void(bool)> &closed)
{
    const auto budget = std::chrono::seconds(emulator.empty() ? 3 : 6);
    const auto start = std::chrono::steady_clock::now();
    const auto wrote_or_gave_up = [](const Outcome &run) {
        return run.status == 0 || (run.status == 1 && gave_up_on_held_folder(run.err));
    };
    const std::string before =
        each_input_file("has LF line ends, not CR LF " + line_ends_hint("LF"));
    Turns turns;
    do {
        ++turns.rounds;
        closed(true);
        StartedRun lf_run = start_generator(folder, {"--line-ends=lf"}, first);
        StartedRun crlf_run = start_generator(folder, {"--line-ends=crlf"}, second);
        const Outcome lf_outcome = finished(lf_run);
        const Outcome crlf_outcome = finished(crlf_run);
        closed(false);
        if (!wrote_or_gave_up(lf_outcome) || !wrote_or_gave_up(crlf_outcome)) {
            ADD_FAILURE() << describe("the LF run", lf_outcome)
                          << describe("the CR LF run", crlf_outcome);
            return turns;
        }
        const Files written = folder_contents(folder);
        if (written != expected_files(lf) && written != expected_files(crlf))
            ++turns.torn;

        // The folder holds LF data; the writer makes it CR LF.
        closed(true);
        StartedRun writer = start_generator(folder, {"--line-ends=lf"}, first);
        const Outcome lf_written = finished(writer);
        writer = start_generator(folder, {"--line-ends=crlf"}, first);
        StartedRun check = start_generator(folder, {"--check", "--line-ends=crlf"}, second);
        const Outcome checked = finished(check);
        const Outcome crlf_written = finished(writer);
        closed(false);
        if (lf_written.status != 0 || !wrote_or_gave_up(crlf_written)) {
            ADD_FAILURE() << describe("the LF run alone", lf_written)
                          << describe("the CR LF run", crlf_written);
            return turns;
        }
        const bool saw_before = checked.status == 1 && checked.err == text(before);
        const bool saw_after = checked.status == 0 && checked.err.empty();
        const bool check_gave_up = checked.status == 1 && gave_up_on_held_folder(checked.err);
        if (!saw_before && !saw_after && !check_gave_up) {
            ++turns.half_seen;
            ADD_FAILURE() << describe("a check beside a writing run", checked);
        }
    } while (std::chrono::steady_clock::now() - start < budget);
    return turns;
}

// Runs in one folder take turns: two writing runs with different line ends
// leave each file whole from one of them, and a check beside a writing run
// sees the folder before or after it, never half-written.
TEST_F(Generator, RunsInOneFolderTakeTurns)
{
    const Turns turns = taken_turns(folder.path(), {}, {}, [](bool /*closed*/) {});
    EXPECT_EQ(turns.torn, 0) << "of " << turns.rounds << " pairs of writing runs";
    EXPECT_EQ(turns.half_seen, 0) << "of " << turns.rounds << " checks beside a writing run";
}

// A run that finds its folder held waits, and past the time that the texts
// state gives up without touching a file; checks share the folder with one
// another. The test holds the folder as a run does, with flock.
// The wait ends at its deadline whatever the parent did with the alarm
// that ends it, and the holder is named however many other locks the
// system lists before it.
TEST_F(Generator, EndsItsWaitAndNamesTheHolderWhateverElseIsSo)
{
    if (on_windows)
        GTEST_SKIP() << "gradegen.exe holds a folder by a named mutex, not by flock";
    // Locks of the test's own, enough to make the system's list of locks
    // longer than 64 KiB.
    TempFolder others;
    rlimit descriptors{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &descriptors), 0);
    descriptors.rlim_cur = std::min<rlim_t>(descriptors.rlim_max, 4000);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &descriptors), 0);
    std::vector<int> locked;
    for (int k = 0; k < 3500 && static_cast<rlim_t>(k) + 64 < descriptors.rlim_cur; ++k) {
        const int fd =
            open((others.path() / std::to_string(k)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ASSERT_EQ(flock(fd, LOCK_EX), 0) << std::strerror(errno);
        locked.push_back(fd);
    }
    const int held = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0) << std::strerror(errno);
    ASSERT_EQ(flock(held, LOCK_EX), 0) << std::strerror(errno);
    const std::size_t list_length = read_file("/proc/locks").size();
    RunOptions blocked;
    blocked.alarm = RunOptions::Alarm::blocked;
    RunOptions ignored;
    ignored.alarm = RunOptions::Alarm::ignored;
    StartedRun with_blocked = start_generator(folder.path(), {}, blocked);
    StartedRun with_ignored = start_generator(folder.path(), {"--check"}, ignored);
    const Outcome blocked_run = finished(with_blocked);
    const Outcome ignored_run = finished(with_ignored);
    close(held);
    for (const int fd : locked)
        close(fd);
    EXPECT_EQ(blocked_run.status, 1) << describe("the run with SIGALRM blocked", blocked_run);
    EXPECT_EQ(ignored_run.status, 1) << describe("the check with SIGALRM ignored", ignored_run);
    EXPECT_EQ(blocked_run.err, held_folder_report("", this_process()));
    EXPECT_EQ(ignored_run.err, held_folder_report("", this_process()));
    if (list_length <= 65536)
        skip_or_fail("the system lists only " + std::to_string(list_length) +
                     " bytes of locks: too few descriptors for 64 KiB of them");
}

TEST_F(Generator, WaitsForAFolderThatAnotherRunHolds)
{
    if (on_windows)
        GTEST_SKIP() << "gradegen.exe holds a folder by a named mutex, not by flock";
    const Files before = {{".6.in", "old"}};
    write_file(folder.path() / ".6.in", "old");
    const int held = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0) << std::strerror(errno);

    ASSERT_EQ(flock(held, LOCK_SH), 0) << std::strerror(errno);
    const Outcome checked = run_generator(folder.path(), {"--check"});
    EXPECT_EQ(checked.err.find("holds this folder"), std::string::npos)
        << describe("a check beside a check", checked);

    ASSERT_EQ(flock(held, LOCK_EX), 0) << std::strerror(errno);
    const auto start = std::chrono::steady_clock::now();
    const Outcome run = run_generator(folder.path());
    const auto waited = std::chrono::steady_clock::now() - start;
    close(held);
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, held_folder_report("", this_process()));
    EXPECT_GE(waited, std::chrono::seconds(10));
    EXPECT_EQ(folder_contents(folder.path()), before);
}

// The user that root gives runs of another user.
constexpr uid_t other_user = 65534;

// A place where another user may run the program: a folder in /tmp, which
// every user may enter, as a TMPDIR below a folder of root's may not be,
// with a copy of the program in it.
struct OtherUsersPlace {
    TempFolder place{"/tmp"};
    fs::path program = place.path() / "gradegen";

    OtherUsersPlace()
    {
        fs::permissions(place.path(),
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::copy_file(::program, program);
        // An emulator reads the program that it runs.
        fs::permissions(program, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    }
};

// Where runs stand beside each other in a drop folder, which their user
// may write but not read: in one network namespace, or each in one of its
// own, as in two containers that share the folder.
struct DropCase {
    const char *name;
    bool own_networks;
};

void PrintTo(const DropCase &row, std::ostream *out)
{
    *out << row.name;
}

class DropFolder : public Generator, public testing::WithParamInterface<DropCase> {};

// A drop folder cannot be locked by its user, but runs there take turns all
// the same, by the hold file that they make in it: two writing runs leave
// each file whole from one of them, a check beside a writing run sees the
// folder before or after it, and no run leaves the hold file behind. Root
// runs them as another user, in a folder of mode 0333 that the test reads
// as root; any other user as itself, with only an owner's rights, in a
// folder of mode 0300 that is opened to the test between runs.
TEST_P(DropFolder, RunsTakeTurns)
{
    if (on_windows)
        GTEST_SKIP() << "gradegen.exe holds every folder by a named mutex";
    const bool as_root = geteuid() == 0;
    if (GetParam().own_networks && !as_root)
        GTEST_SKIP() << "only root may give a run a network namespace of its own";
    std::optional<OtherUsersPlace> other;
    fs::path drop = folder.path();
    RunOptions as_user = {Console::ordinary, Rights::owners_only};
    if (as_root) {
        other.emplace();
        drop = other->place.path() / "drop";
        fs::create_directory(drop);
        ASSERT_EQ(chown(drop.c_str(), other_user, other_user), 0) << std::strerror(errno);
        fs::permissions(drop, fs::perms::owner_write | fs::perms::owner_exec |
                                  fs::perms::group_write | fs::perms::group_exec |
                                  fs::perms::others_write | fs::perms::others_exec);
        as_user = {};
        as_user.user = other_user;
        as_user.program = other->program;
    }
    as_user.own_network = GetParam().own_networks;
    const Turns turns = taken_turns(drop, as_user, as_user, [&drop, as_root](bool closed) {
        if (!as_root)
            fs::permissions(drop, closed ? fs::perms::owner_write | fs::perms::owner_exec
                                         : fs::perms::owner_all);
    });
    EXPECT_EQ(turns.torn, 0) << "of " << turns.rounds << " pairs of writing runs";
    EXPECT_EQ(turns.half_seen, 0) << "of " << turns.rounds << " checks beside a writing run";
}

INSTANTIATE_TEST_SUITE_P(Runs, DropFolder,
                         testing::Values(DropCase{"InOneNetwork", false},
                                         DropCase{"InNetworksOfTheirOwn", true}),
                         [](const testing::TestParamInfo<DropCase> &info) {
                             return std::string(info.param.name);
                         });

// What a run says where something that it cannot lock stands at the hold
// file's name, whatever it is.
std::string hold_file_in_the_way(const std::string &what)
{
    return "gradegen: cannot hold this folder against other runs: its .gradegen-lock, which the "
           "runs of every user lock, is " +
           what +
           "; nothing was done, as another run may be writing there: the owner of "
           ".gradegen-lock, or of the folder, may remove it\n";
}

// A folder that each user who may search it may also read is held by its
// own lock, with no hold file: something else at the hold file's name is
// left alone, and the run says nothing of it. Where some user may search
// but not read, every run locks the file as well: a run that may read the
// folder still holds it, as every run that can go on locks the folder too;
// one that may not read it can hold nothing, and does nothing.
TEST_F(Generator, NeedsAHoldFileOnlyWhereSomeUserMaySearchButNotRead)
{
    if (on_windows)
        GTEST_SKIP() << "gradegen.exe holds every folder by a named mutex";
    const struct {
        fs::perms mode;
        bool refused;
    } modes[] = {
        {fs::perms(0700), false}, {fs::perms(0750), false}, {fs::perms(0705), false},
        {fs::perms(0755), false}, {fs::perms(0770), false}, {fs::perms(0707), false},
        {fs::perms(0730), false}, {fs::perms(0703), false}, {fs::perms(0751), false},
        {fs::perms(0715), false}, {fs::perms(0311), true},  {fs::perms(0333), true},
    };
    const RunOptions as_owner = {Console::ordinary, Rights::owners_only};
    const fs::path hold_file = folder.path() / ".gradegen-lock";
    for (const bool fifo : {false, true}) {
        fs::remove(hold_file);
        if (fifo)
            ASSERT_EQ(mkfifo(hold_file.c_str(), 0600), 0) << std::strerror(errno);
        else
            fs::create_directory(hold_file);
        for (const auto &mode : modes) {
            SCOPED_TRACE(std::string(fifo ? "a FIFO" : "a folder") + " at the name, mode " +
                         std::to_string(static_cast<int>(mode.mode)));
            fs::permissions(folder.path(), mode.mode);
            const Outcome run = run_generator(folder.path(), {"--line-ends=lf"}, as_owner);
            fs::permissions(folder.path(), fs::perms::owner_all);
            SCOPED_TRACE(describe("the run", run));
            EXPECT_EQ(run.status, mode.refused ? 1 : 0);
            EXPECT_EQ(run.err,
                      mode.refused ? hold_file_in_the_way(fifo ? "a FIFO" : "a folder") : "");
            EXPECT_EQ(folder_contents(folder.path()).size(), mode.refused ? 1U : 11U);
            EXPECT_EQ(fs::status(hold_file).type(),
                      fifo ? fs::file_type::fifo : fs::file_type::directory);
            for (const auto &entry : fs::directory_iterator(folder.path()))
                if (entry.path() != hold_file)
                    fs::remove(entry.path());
        }
    }
}

// The hold file of a drop folder, locked as a run locks it: a run waits,
// then names the holder, and touches no file.
TEST_F(Generator, NamesTheHolderOfADropFolder)
{
    if (on_windows)
        GTEST_SKIP() << "gradegen.exe holds every folder by a named mutex";
    const RunOptions as_user = {Console::ordinary, Rights::owners_only};
    const fs::path hold_file = folder.path() / ".gradegen-lock";
    const int holder = open(hold_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0) << std::strerror(errno);
    ASSERT_EQ(flock(holder, LOCK_EX), 0) << std::strerror(errno);
    const Files before = folder_contents(folder.path());
    fs::permissions(folder.path(), fs::perms::owner_write | fs::perms::owner_exec);
    const Outcome run = run_generator(folder.path(), {"--line-ends=lf"}, as_user);
    fs::permissions(folder.path(), fs::perms::owner_all);
    close(holder);
    SCOPED_TRACE(describe("a run while the hold file is locked", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, held_folder_report("", this_process()));
    EXPECT_EQ(folder_contents(folder.path()), before);
}

// A check that a stop ends while it holds a drop folder (blocked on a full
// standard output) lets go of it as it would at its end: the signal ends it
// all the same, and the hold file goes with it.
TEST_F(Generator, StoppedInADropFolderLeavesNoHoldFile)
{
    if (on_windows)
        GTEST_SKIP() << "gradegen.exe holds every folder by a named mutex";
    ASSERT_EQ(run_generator(folder.path()).status, 0);
    const Files written = folder_contents(folder.path());
    for (const int stop : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(stop));
        int ends[2];
        ASSERT_EQ(pipe(ends), 0) << std::strerror(errno);
        ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0) << std::strerror(errno);
        const std::string filler(4096, 'x');
        while (write(ends[1], filler.data(), filler.size()) > 0) {
        }
        ASSERT_EQ(fcntl(ends[1], F_SETFL, 0), 0) << std::strerror(errno);
        RunOptions options = {Console::ordinary, Rights::owners_only};
        options.shared_out = ends[1];
        fs::permissions(folder.path(), fs::perms::owner_write | fs::perms::owner_exec);
        StartedRun check = start_generator(folder.path(), {"--check"}, options);
        close(ends[1]);
        // The run holds the folder once its hold file stands, and then
        // waits on the full pipe.
        const auto start = std::chrono::steady_clock::now();
        bool holds = false;
        while (!(holds = fs::exists(folder.path() / ".gradegen-lock")) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(holds) << "no hold file in 5 seconds";
        kill(check.child, stop);
        const Outcome stopped = finished(check);
        close(ends[0]);
        fs::permissions(folder.path(), fs::perms::owner_all);
        EXPECT_EQ(stopped.status, -1) << describe("the check", stopped);
        EXPECT_NE(stopped.err.find("<killed by signal " + std::to_string(stop) + ">"),
                  std::string::npos)
            << describe("the check", stopped);
        EXPECT_EQ(folder_contents(folder.path()), written);
    }
}

// A stop at any moment of a run in a drop folder, from its start on,
// leaves no hold file: rounds for a time budget, each stopped after a
// delay drawn from the run's first 4 ms, writers and checks by turns. The stops
// are a termination, a quit and a broken pipe sent, and a check whose
// standard output is a pipe that nothing reads, as `gradegen --check |
// true` gives it, which ends as other tools end there: by the signal, and
// without a word.
TEST_F(Generator, StoppedAtAnyMomentLeavesNoHoldFile)
{
    if (on_windows)
        GTEST_SKIP() << "gradegen.exe holds every folder by a named mutex";
    ASSERT_EQ(run_generator(folder.path()).status, 0);
    const fs::path hold_file = folder.path() / ".gradegen-lock";
    fs::permissions(folder.path(), fs::perms(0333));
    constexpr int closed_pipe = 0;
    const int stops[] = {SIGTERM, SIGQUIT, SIGPIPE, closed_pipe};
    // The seed is fixed, so that a failure comes back on every run.
    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp)
    std::mt19937 random(20270105);
    std::uniform_int_distribution<int> delay(0, 4000);
    const auto budget = std::chrono::seconds(4);
    const auto start = std::chrono::steady_clock::now();
    int rounds = 0;
    int stopped = 0;
    int left = 0;
    do {
        ++rounds;
        const int stop = stops[rounds % std::size(stops)];
        const bool check = stop == closed_pipe || (rounds / std::size(stops)) % 2 == 0;
        RunOptions options;
        int ends[2] = {-1, -1};
        if (stop == closed_pipe) {
            ASSERT_EQ(pipe(ends), 0) << std::strerror(errno);
            close(ends[0]);
            options.shared_out = ends[1];
        }
        StartedRun run = start_generator(
            folder.path(), check ? std::vector<std::string>{"--check"} : std::vector<std::string>{},
            options);
        if (stop == closed_pipe) {
            close(ends[1]);
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            kill(run.child, stop);
        }
        const Outcome outcome = finished(run);
        if (stop == closed_pipe) {
            EXPECT_EQ(outcome.err, "<killed by signal " + std::to_string(SIGPIPE) + ">");
        }
        stopped += outcome.status == -1 ? 1 : 0;
        left += fs::exists(hold_file) ? 1 : 0;
        fs::remove(hold_file);
    } while (std::chrono::steady_clock::now() - start < budget);
    fs::permissions(folder.path(), fs::perms::owner_all);
    EXPECT_EQ(left, 0) << "of " << rounds << " rounds, " << stopped << " stopped";
    EXPECT_GT(stopped, 0) << "of " << rounds << " rounds";
}

// An access control list that lets a user write and search a folder but
// not read it, where the mode's bits say that all may read it: that user's
// checks and root's writing runs take turns all the same, and no check sees
// a file that a writer has emptied. Rounds go on for a time budget.
TEST_F(Generator, RunsTakeTurnsWhereAnAccessListHidesTheFolder)
{
    if (on_windows)
        GTEST_SKIP() << "gradegen.exe holds every folder by a named mutex";
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may run a check as another user";
    constexpr uid_t user = other_user;
    // The list in the file system's own form: a version, then entries of a
    // tag, rights and an id each: the owner, the user, the group, the mask
    // and the others.
    struct Entry {
        std::uint16_t tag;
        std::uint16_t rights;
        std::uint32_t id;
    };
    const std::uint32_t version = 2;
    const Entry entries[] = {
        {0x01, 7, 0xffffffff}, {0x02, 3, user},       {0x04, 7, 0xffffffff},
        {0x10, 7, 0xffffffff}, {0x20, 7, 0xffffffff},
    };
    std::string list(reinterpret_cast<const char *>(&version), sizeof version);
    list.append(reinterpret_cast<const char *>(entries), sizeof entries);
    // The program, where that user may run it, and a folder beside it.
    const OtherUsersPlace other;
    const fs::path hidden = other.place.path() / "hidden";
    fs::create_directory(hidden);
    fs::permissions(hidden, fs::perms::all);
    if (setxattr(hidden.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
        GTEST_SKIP() << "the file system takes no access control list: " << std::strerror(errno);
    ASSERT_EQ(run_generator(hidden, {"--line-ends=lf"}).status, 0);
    RunOptions as_user;
    as_user.user = user;
    as_user.program = other.program;
    const Outcome first_check = run_generator(hidden, {"--check", "--line-ends=lf"}, as_user);
    ASSERT_EQ(first_check.status, 0) << describe("the check", first_check);

    const auto budget = std::chrono::seconds(emulator.empty() ? 3 : 6);
    const auto start = std::chrono::steady_clock::now();
    int rounds = 0;
    int torn = 0;
    do {
        ++rounds;
        StartedRun writer = start_generator(hidden, {"--line-ends=lf"});
        StartedRun check = start_generator(hidden, {"--check", "--line-ends=lf"}, as_user);
        const Outcome written = finished(writer);
        const Outcome checked = finished(check);
        ASSERT_EQ(written.status, 0) << describe("the writer", written);
        if (checked.status != 0 && !gave_up_on_held_folder(checked.err)) {
            ++torn;
            ADD_FAILURE() << describe("a check beside the writer", checked);
        }
    } while (std::chrono::steady_clock::now() - start < budget && torn == 0);
    EXPECT_EQ(torn, 0) << "of " << rounds << " checks";
}

// What another user plants at the hold file's name in a shared folder, and
// what the runs of a third user, who may not read the folder, then say. No
// run holds a file that another user may remove: root's runs hold the
// folder by its own lock, and leave the name as it is.
struct PlantedCase {
    const char *name;
    std::string in_the_way;
};

void PrintTo(const PlantedCase &row, std::ostream *out)
{
    *out << row.name;
}

class PlantedHoldFile : public Generator, public testing::WithParamInterface<PlantedCase> {
  protected:
    // The users: the one who plants, and two who run gradegen.
    static constexpr uid_t planter = other_user;
    static constexpr uid_t runners[] = {65533, 65532};

    OtherUsersPlace other;
    // A folder of root's that every user may write and search but only
    // root may read, where a user removes only what is that user's own.
    fs::path shared = other.place.path() / "shared";
    fs::path hold_file = shared / ".gradegen-lock";

    void SetUp() override
    {
        Generator::SetUp();
        if (on_windows)
            GTEST_SKIP() << "gradegen.exe holds every folder by a named mutex";
        if (geteuid() != 0)
            GTEST_SKIP() << "only root may plant a name as one user and run as others";
        fs::create_directory(shared);
        fs::permissions(shared, fs::perms(01733));
        plant(GetParam().name);
    }

    void plant(const std::string &kind)
    {
        const fs::path elsewhere = other.place.path() / "planter's own";
        if (kind == "LinkToNothing") {
            fs::create_symlink("nowhere", hold_file);
        } else if (kind == "LinkToAFileOfAnotherUser") {
            write_file(elsewhere, "");
            ASSERT_EQ(chown(elsewhere.c_str(), planter, planter), 0) << std::strerror(errno);
            fs::create_symlink(elsewhere, hold_file);
        } else if (kind == "Folder") {
            fs::create_directory(hold_file);
        } else if (kind == "Fifo") {
            ASSERT_EQ(mkfifo(hold_file.c_str(), 0600), 0) << std::strerror(errno);
        } else {
            const bool notes = kind == "NonEmptyFileOfAnotherUser";
            write_file(hold_file, notes ? "a setter's notes" : "");
            fs::permissions(hold_file, kind == "FileOfAnotherUser" ? fs::perms(0600)
                                       : notes                     ? fs::perms(0644)
                                                                   : fs::perms(0666));
        }
        ASSERT_EQ(lchown(hold_file.c_str(), planter, planter), 0) << std::strerror(errno);
    }

    RunOptions as_runner(int which, bool own_network) const
    {
        RunOptions options;
        options.user = runners[which];
        options.program = other.program;
        options.own_network = own_network;
        return options;
    }
};

// Every run of a user who may not read the folder, in this network
// namespace or in one of its own, does nothing and says why, as no run can
// hold what stands at the name. Root, who may read the folder, holds it by
// its own lock and goes on. What was planted is left as it was.
TEST_P(PlantedHoldFile, LeavesNoRunUnheld)
{
    const Files planted = folder_contents(shared);
    const std::string refusal = hold_file_in_the_way(GetParam().in_the_way);
    for (const bool own_network : {false, true}) {
        for (const std::vector<std::string> &arguments :
             {std::vector<std::string>{"--line-ends=lf"}, {"--check", "--line-ends=lf"}}) {
            SCOPED_TRACE(testing::PrintToString(arguments) +
                         (own_network ? " in a network of its own" : ""));
            const Outcome run = run_generator(shared, arguments, as_runner(0, own_network));
            SCOPED_TRACE(describe("the run", run));
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, refusal);
            EXPECT_EQ(folder_contents(shared), planted);
        }
    }
    const Outcome by_root = run_generator(shared, {"--line-ends=lf"});
    EXPECT_EQ(by_root.status, 0) << describe("root's run", by_root);
    EXPECT_EQ(by_root.err, "");
    Files expected = expected_files(lf);
    expected.insert(*planted.begin());
    EXPECT_EQ(folder_contents(shared), expected);
}

// Writers and checks of two users, each in a network namespace of its own,
// and root's writers beside them, for a time budget: no check of a user
// who may not read the folder ever sees a file that a writer has emptied,
// as no such run does anything while the name is planted.
TEST_P(PlantedHoldFile, NoCheckSeesAFileHalfWritten)
{
    ASSERT_EQ(run_generator(shared, {"--line-ends=lf"}).status, 0);
    const std::string refusal = hold_file_in_the_way(GetParam().in_the_way);
    const auto start = std::chrono::steady_clock::now();
    int rounds = 0;
    int refused = 0;
    do {
        ++rounds;
        const std::string line_ends = rounds % 2 == 0 ? "--line-ends=lf" : "--line-ends=crlf";
        StartedRun root_writer = start_generator(shared, {line_ends});
        StartedRun writer = start_generator(shared, {line_ends}, as_runner(0, true));
        StartedRun check = start_generator(shared, {"--check", line_ends}, as_runner(1, true));
        const Outcome outcomes[] = {finished(writer), finished(check)};
        const Outcome by_root = finished(root_writer);
        ASSERT_EQ(by_root.status, 0) << describe("root's writer", by_root);
        for (const Outcome &outcome : outcomes) {
            if (outcome.status == 1 && outcome.err == refusal)
                ++refused;
            else
                ADD_FAILURE() << describe("a run of a user who may not read the folder", outcome);
        }
    } while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3));
    std::cout << "of " << rounds << " rounds, " << refused << " of " << 2 * rounds
              << " runs of other users did nothing and said why\n";
}

INSTANTIATE_TEST_SUITE_P(
    InAStickyFolder, PlantedHoldFile,
    testing::Values(
        PlantedCase{"LinkToNothing", "a symbolic link"},
        PlantedCase{"LinkToAFileOfAnotherUser", "a symbolic link"},
        PlantedCase{"Folder", "a folder"}, PlantedCase{"Fifo", "a FIFO"},
        PlantedCase{"FileOfAnotherUser", "a file that this user may not open"},
        PlantedCase{"OpenFileOfAnotherUser", "a file of another user, who may remove it"},
        PlantedCase{"NonEmptyFileOfAnotherUser", "a file of another user, who may remove it"}),
    [](const testing::TestParamInfo<PlantedCase> &info) { return std::string(info.param.name); });

// Two users whose runs share a sticky folder that neither may read take
// turns by the hold file that the first run makes: the other's run waits
// until that run has let go of it and removed it, and then makes its own,
// as it may not hold a file that another user may remove. No run leaves
// the file behind. The files are made open to both users.
TEST_F(Generator, TwoUsersTakeTurnsInAStickyFolder)
{
    if (on_windows)
        GTEST_SKIP() << "gradegen.exe holds every folder by a named mutex";
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may run gradegen as two users";
    const OtherUsersPlace other;
    const fs::path shared = other.place.path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(01733));
    RunOptions first;
    first.program = other.program;
    first.user = 65533;
    RunOptions second = first;
    second.user = 65532;
    const mode_t umask_before = umask(0);
    const Turns turns = taken_turns(shared, first, second, [](bool /*closed*/) {});
    umask(umask_before);
    EXPECT_EQ(turns.torn, 0) << "of " << turns.rounds << " pairs of writing runs";
    EXPECT_EQ(turns.half_seen, 0) << "of " << turns.rounds << " checks beside a writing run";
    EXPECT_FALSE(fs::exists(shared / ".gradegen-lock"));
}

// With no descriptor to spare above the standard three, a run still holds
// its folder: beside a holder it waits, and gives up.
TEST_F(Generator, HoldsItsFolderWithFewDescriptors)
{
    if (on_windows)
        GTEST_SKIP() << "gradegen.exe holds a folder by a named mutex, not by flock";
    if (!emulator.empty())
        GTEST_SKIP() << "QEMU needs descriptors of its own beyond the run's four";
    const int held = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0) << std::strerror(errno);
    ASSERT_EQ(flock(held, LOCK_EX), 0) << std::strerror(errno);
    RunOptions options;
    options.open_files_limit = 4;
    // A sanitized program's leak check needs descriptors of its own at exit.
    options.environment = {"ASAN_OPTIONS=detect_leaks=0"};
    const Outcome run = run_generator(folder.path(), {}, options);
    close(held);
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, held_folder_report("", this_process()));
    EXPECT_EQ(folder_contents(folder.path()), Files{});
}

// Two runs whose standard error is one pipe, as a build tool that makes two
// data targets at once gives them: each line of their reports stays whole.
// Rounds go on for a time budget.
TEST(SharedPipe, KeepsEveryReportLineWhole)
{
    const std::string each_line = expected_err_here(all_missing());
    TempFolder first_folder;
    TempFolder second_folder;
    const auto budget = std::chrono::seconds(emulator.empty() ? 2 : 4);
    const auto begun = std::chrono::steady_clock::now();
    int rounds = 0;
    int garbled = 0;
    do {
        ++rounds;
        int ends[2];
        ASSERT_EQ(pipe(ends), 0) << std::strerror(errno);
        RunOptions options;
        options.shared_err = ends[1];
        StartedRun first = start_generator(first_folder.path(), {"--check"}, options);
        StartedRun second = start_generator(second_folder.path(), {"--check"}, options);
        close(ends[1]);
        std::string both;
        char chunk[4096];
        for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;)
            both.append(chunk, static_cast<std::size_t>(got));
        close(ends[0]);
        EXPECT_EQ(finished(first).status, 1);
        EXPECT_EQ(finished(second).status, 1);
        std::istringstream lines(both);
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count)
            if (each_line.find(line + "\n") == std::string::npos) {
                ++garbled;
                ADD_FAILURE() << "a line that no run writes whole: " << line;
            }
        EXPECT_EQ(count, 22) << both;
    } while (std::chrono::steady_clock::now() - begun < budget && !HasFailure());
    EXPECT_EQ(garbled, 0) << "in " << rounds << " pairs of checks";
}

// A file system may give the number of a deleted file to a new one: a run
// whose files another program deletes as it writes never takes a new file
// for one that it wrote. Rounds go on for a time budget.
TEST_F(Generator, NamesNoFileTheSameThatAnotherDeleted)
{
    const pid_t deleter = fork();
    if (deleter == 0) {
        for (;;)
            for (const char *name : test_files)
                (void)unlink((folder.path() / name).c_str());
    }
    ASSERT_GT(deleter, 0);
    const auto budget = std::chrono::seconds(emulator.empty() ? 2 : 4);
    const auto begun = std::chrono::steady_clock::now();
    int rounds = 0;
    int said_same = 0;
    do {
        ++rounds;
        const Outcome run = run_generator(folder.path());
        if (run.err.find("is the same file as") != std::string::npos) {
            ++said_same;
            ADD_FAILURE() << describe("a run beside the deleter", run);
        }
    } while (std::chrono::steady_clock::now() - begun < budget && said_same == 0);
    kill(deleter, SIGKILL);
    waitpid(deleter, nullptr, 0);
    EXPECT_EQ(said_same, 0) << "of " << rounds << " runs";
}
