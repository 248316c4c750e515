// gradegen --strength --wrong=PROGRAM --right=PROGRAM: a setter's own
// solutions, small real programs, run on the set as a judge runs them,
// and searched where the set tells nothing of them.
#include "e2e_harness.h"

#include <algorithm>
#include <set>
#include <thread>

namespace {

// A test's folder with the solutions copied into solutions/ beside the
// tests, and a TMPDIR of its own, which the runs must leave empty.
class SetterPrograms : public testing::Test {
  protected:
    void SetUp() override
    {
        if (setter_programs.empty() || wrong_programs.empty()) {
            skip_or_fail("no folder of small solutions was given");
            return;
        }
        fs::create_directory(folder.path() / "solutions");
        for (const std::string &from : {setter_programs, wrong_programs})
            for (const auto &entry : fs::directory_iterator(from))
                if (entry.is_regular_file())
                    fs::copy_file(entry.path(),
                                  folder.path() / "solutions" / entry.path().filename());
    }

    // Runs gradegen in the folder, with its own TMPDIR and the file where
    // a solution notes the children that it leaves.
    Outcome strength(const std::vector<std::string> &arguments)
    {
        std::vector<std::string> words = {"--strength"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return run_generator(folder.path(), words, options());
    }

    // Windows takes its temporary folder from TMP, which Wine keeps as its
    // own: there the runs' folders are not looked for.
    RunOptions options() const
    {
        RunOptions options;
        options.environment = {"TMPDIR=" + temp.path().string(),
                               "CHILD_PIDS=" + (pids.path() / "pids").string()};
        return options;
    }

    TempFolder folder;
    TempFolder temp;
    TempFolder pids;
};

// What gradegen said on standard error. Under Wine, a program that
// crashes has Wine say so there too, past the handles that it was given,
// as Windows does not.
std::string said(const Outcome &run)
{
    return std::regex_replace(run.err, std::regex("wine: (Unhandled|failed to start) [^\n]*\n"),
                              "");
}

struct Verdict {
    const char *program;
    bool right;
    // The line that follows "solutions/PROGRAM: ", as a pattern.
    std::string line;
    // Long enough for what it does, short where it runs past it.
    const char *time_limit = "0.5";
    // More words of the command line, and of the environment.
    std::vector<std::string> more = {};
    std::vector<std::string> environment = {};
};

// A pattern that matches `line` alone.
std::string literally(const std::string &line)
{
    return std::regex_replace(line, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The words of a program that wrote through a null pointer.
std::string crash_words()
{
    return on_windows ? "it ended by the exception 0xC0000005, an access violation"
                      : "it ended by signal SIGSEGV";
}

std::vector<Verdict> verdicts()
{
    const std::string passes = "right, and passes every test of the set and 40 tries (seed 1)";
    std::vector<Verdict> rows = {
        {"right", true, passes},
        {"takes_b1_for_every_pair", false,
         "let through; a test that catches it (answer 1; it prints 0; seed 1): " +
             writing_command("2\n0 1\n0 1\n", ".13.in") + " && gradegen --answer .13.in"},
        // Wine tells no processor time of a job object: there only the
        // wall-clock bound ends a program that runs for ever.
        {"runs_forever", false,
         on_windows ? "caught by .6.in (it was still running, sleeping or waiting, after 2 s of "
                      "the clock)"
                    : "caught by .6.in (it ran past the time limit of 0.5 s of processor time)"},
        {"crashes", false, "caught by .6.in (" + crash_words() + ")"},
        {"prints_nothing_for_no_pairs", true,
         "right, but fails a test that the search found (answer 0; it prints nothing; seed 1): "
         "the solution or the form is wrong; the test: " +
             writing_command("0\n\n\n", ".13.in") + " && gradegen --answer .13.in"},
        {"prints_too_much", false, "caught by .6.in (it printed more than 1 MiB)"},
        {"writes_a_file", true, passes},
    };
    rows.push_back({"leaves_a_child", true, passes});
    // What a judge does: the test's own bytes on standard input, whatever
    // its line ends; the escape of what a program printed; what it reserves
    // but does not use, what it writes on standard error, and what it
    // leaves in its temporary folder or in a deep tree, none of its
    // verdict.
    rows.push_back({"counts_carriage_returns",
                    false,
                    "caught by .6.in (answer 500; it prints 3)",
                    "0.5",
                    {"--line-ends=crlf"}});
    rows.push_back({"prints_control_bytes", false,
                    on_windows ? "caught by .6.in (answer 500; it prints 500<0x00><0x01><0x02>)"
                               : "caught by .6.in (answer 500; it prints 500\\x00\\x01\\x02)"});
    rows.push_back({"reserves_much_memory", true, passes});
    rows.push_back({"writes_in_tmpdir", true, passes});
    rows.push_back({"makes_a_deep_tree", true, passes});
    if (!on_windows) {
        // Wine's pipes take seconds for 64 MiB.
        rows.push_back({"floods_standard_error", true, passes});
        rows.push_back({"replaces_its_input", true, passes});
        // QEMU's user mode does not pass on PR_SET_CHILD_SUBREAPER, so that
        // under it gradegen never learns of the processes that left a run.
        for (const char *how : {"setsid", "daemon", "double_fork"})
            if (emulator.empty())
                rows.push_back({"leaves_an_escapee",
                                true,
                                passes,
                                "0.5",
                                {},
                                {std::string("ESCAPE_BY=") + how}});
        rows.push_back({"holds_too_much",
                        false,
                        "caught by .6.in (it used more than 64 MiB of memory)",
                        "10",
                        {"--memory-limit=64"}});
    }
    for (Verdict &row : rows)
        row.line = literally(row.line);
    // Past the memory limit, as its resident memory tells. Wine keeps no
    // job object's bound on memory, and tells nothing of what a run held:
    // there the run takes the 1.5 GiB that it wants, and only its words are
    // seen.
    rows.push_back({"holds_too_much", false,
                    on_windows ? R"(caught by \.6\.in \(it ended with exit status 3; its standard )"
                                 R"(error begins "out of memory after 1536 MiB"\))"
                               : R"(caught by \.6\.in \(it used more than 256 MiB of memory\))",
                    "10"});
    return rows;
}

// Whether the process `pid` has ended: gone, or a zombie that nobody has
// reaped yet.
bool ended(const std::string &pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t after_name = line.rfind(')');
    return after_name != std::string::npos && line.compare(after_name, 3, ") Z") == 0;
}

bool lives(const std::string &program);

// A path as Wine gives it to a Windows program, and names it in the
// program's command line: from Z:, the root of the Linux file system.
std::string windows_path(const fs::path &path)
{
    std::string windows = "Z:" + path.string();
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

// Each solution's line; and whatever it did, the folder of the tests holds
// what it held, TMPDIR is left empty, and no child that it started lives on.
TEST_F(SetterPrograms, EachGetsItsVerdictAndLeavesNothingBehind)
{
    for (const Verdict &verdict : verdicts()) {
        SCOPED_TRACE(verdict.program);
        const Files before = folder_contents(folder.path());
        const std::string name = std::string("solutions/") + verdict.program;
        std::vector<std::string> words = {"--strength", "--tries=40",
                                          std::string("--time-limit=") + verdict.time_limit,
                                          (verdict.right ? "--right=" : "--wrong=") + name};
        words.insert(words.end(), verdict.more.begin(), verdict.more.end());
        RunOptions with = options();
        with.environment.insert(with.environment.end(), verdict.environment.begin(),
                                verdict.environment.end());
        const Outcome run = run_generator(folder.path(), words, with);
        EXPECT_EQ(said(run), "") << describe("the run", run);
        EXPECT_EQ(run.status, 1) << describe("the run", run);
        EXPECT_TRUE(std::regex_search(
            run.out, std::regex(text("\n" + literally(name) + ": " + verdict.line + "\n"))))
            << describe("the run", run);
        EXPECT_EQ(folder_contents(folder.path()), before);
        if (!on_windows) {
            EXPECT_TRUE(fs::is_empty(temp.path()));
        }
        std::ifstream noted(pids.path() / "pids");
        for (std::string pid; std::getline(noted, pid);)
            EXPECT_TRUE(ended(pid)) << "child " << pid << " lives on";
        if (on_windows) {
            EXPECT_FALSE(lives(windows_path(folder.path() / "solutions" / verdict.program)))
                << "a child lives on";
        }
    }
}

// A run starts with every signal at its default, as a judge starts it,
// whatever gradegen ignores (SIGXFSZ) or was started ignoring (as under
// nohup, or a shell's trap).
TEST_F(SetterPrograms, RunsStartWithEverySignalAtItsDefault)
{
    if (on_windows)
        GTEST_SKIP() << "Windows has no such signals";
    const std::string out = (pids.path() / "out").string();
    const std::string command = "trap '' HUP INT PIPE XFSZ && TMPDIR='" + temp.path().string() +
                                "' " + (emulator.empty() ? "" : "'" + emulator + "' ") + "'" +
                                program + "' --strength --tries=5 " +
                                "--right=solutions/checks_its_signals > '" + out + "'";
    EXPECT_EQ(run_in_shell(folder.path(), command), 1) << command;
    EXPECT_NE(read_file(out).find("\nsolutions/checks_its_signals: right, and passes every test "
                                  "of the set and 5 tries (seed 1)\n"),
              std::string::npos)
        << read_file(out);
}

// The test that the search gives, added by its command as printed, then
// catches the solution that the set let through.
TEST_F(SetterPrograms, TheFoundTestCatchesOnceAdded)
{
    const std::vector<std::string> words = {"--tries=40",
                                            "--wrong=solutions/takes_b1_for_every_pair"};
    const Outcome first = strength(words);
    const std::smatch found = [&] {
        std::smatch match;
        static const std::regex line("takes_b1_for_every_pair: let through; a test that catches "
                                     "it \\([^)]*\\): (.*)\r?\n");
        (void)std::regex_search(first.out, match, line);
        return match;
    }();
    ASSERT_FALSE(found.empty()) << describe("the first run", first);
    if (on_windows) {
        // Wine's cmd writes no file from a block of echoes.
        EXPECT_EQ(found[1].str(),
                  writing_command("2\n0 1\n0 1\n", ".13.in") + " && gradegen --answer .13.in");
        write_file(folder.path() / ".13.in", text("2\n0 1\n0 1\n"));
    } else {
        ASSERT_EQ(run_in_shell(folder.path(), found[1].str()), 0) << found[1].str();
    }
    std::vector<std::string> again = words;
    again.emplace_back(".13.in");
    const Outcome second = strength(again);
    EXPECT_NE(second.out.find(text("solutions/takes_b1_for_every_pair: caught by .13.in (answer 1; "
                                   "it prints 0)\n")),
              std::string::npos)
        << describe("the second run", second);
    EXPECT_NE(second.out.find(text("the set catches 1 of the 1 wrong programs given\n")),
              std::string::npos)
        << describe("the second run", second);
}

// The inputs that together catch every wrong solution of the catalogue.
const char *const catalogue_catching_inputs[] = {
    "1\n1\n16777217\n", "2\n-1 32768\n1 2\n", "2\n10000 1000\n1 1\n",
    "1\n9999\n1\n",     "2\n1 9999\n1 1\n",   "11\n1 1 1 1 1 1 1 1 1 1 1\n1 1 1 1 1 1 1 1 1 1 1\n",
    "1\n-1\n1\n",
};

// 0 only where the catalogue and every wrong solution are caught and every
// right one passes.
TEST_F(SetterPrograms, ExitZeroOnlyWhenEverySolutionIsAsItIsGiven)
{
    std::vector<std::string> inputs;
    for (const char *input : catalogue_catching_inputs) {
        inputs.push_back("own" + std::to_string(inputs.size() + 1) + ".in");
        write_file(folder.path() / inputs.back(), text(input));
    }
    struct Row {
        std::vector<std::string> programs;
        int status;
    };
    const Row rows[] = {
        {{"--right=solutions/right", "--wrong=solutions/crashes"}, 0},
        {{"--right=solutions/right", "--wrong=solutions/right"}, 1},
        {{"--right=solutions/crashes"}, 1},
        {{"--right=solutions/right", "--right=solutions/prints_nothing_for_no_pairs"}, 1},
    };
    for (const Row &row : rows) {
        std::vector<std::string> words = row.programs;
        words.emplace_back("--tries=40");
        words.insert(words.end(), inputs.begin(), inputs.end());
        SCOPED_TRACE(testing::PrintToString(words));
        const Outcome run = strength(words);
        EXPECT_EQ(run.status, row.status) << describe("the run", run);
        EXPECT_EQ(said(run), "") << describe("the run", run);
    }
}

// A solution that cannot be run, or that the system cannot execute, is
// named with why, before anything runs, and the status is 2.
TEST_F(SetterPrograms, OneThatCannotBeRunIsRefusedFirst)
{
    const fs::path solutions = folder.path() / "solutions";
    fs::create_directory(solutions / "a_folder");
    const std::string program = read_file(solutions / "right");
    const std::string cut = std::to_string(program.size() / 2);
    const struct {
        const char *name;
        std::string contents;
        bool executable;
        // The words after the name, as a pattern; on Windows, where they
        // differ.
        std::string reason;
        std::string windows_reason;
    } rows[] = {
        {"solutions/missing", "", false, "cannot be run: No such file or directory",
         "cannot be run: File not found"},
        {"solutions/not_a_program", "1\n", false, "cannot be run: Permission denied",
         "is no program of Windows: it does not begin as an \\.exe does"},
        {"solutions/a_folder", "", false, "cannot be run: Is a directory",
         "cannot be run: Access denied"},
        {"solutions/no_first_line", "echo 500\n", true, "is a script without a #! line",
         "is no program of Windows: it does not begin as an \\.exe does"},
        {"solutions/no_interpreter", "#!/usr/bin/nope\necho 500\n", true,
         "its interpreter /usr/bin/nope is not there",
         "is no program of Windows: it does not begin as an \\.exe does"},
        {"solutions/cut_short", program.substr(0, program.size() / 2), true,
         "is no program of this system: it is cut short, " + cut +
             " bytes of the [0-9]+ that it "
             "names",
         "is no program of this system: .*"},
        {"solutions/run.bat", "@echo 500\r\n", true, "is a script without a #! line",
         "is a batch file, which only cmd runs: a judge runs a program \\(\\.exe\\)"},
        {"solutions/run.py", "print(500)\n", true, "is a script without a #! line",
         "is a script, which only its interpreter runs: a judge runs a program \\(\\.exe\\)"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.contents.empty())
            write_file(folder.path() / row.name, row.contents);
        if (row.executable)
            fs::permissions(folder.path() / row.name, fs::perms::owner_all);
        const Outcome run =
            strength({"--right=solutions/right", std::string("--wrong=") + row.name});
        EXPECT_EQ(run.status, 2) << describe("the run", run);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(std::regex_match(
            said(run), std::regex(text(std::string("gradegen: ") + literally(row.name) + ": " +
                                       (on_windows ? row.windows_reason : row.reason) + "\n"))))
            << run.err;
    }
}

// Waits up to 10 s for `done`; false where it did not come.
template <class Done> bool waited_for(Done done)
{
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// gradegen stopped for 3 s while its runs go on, as Ctrl-Z and fg stop it,
// fails no program: a run's time is its own processor time, and a run that
// ended meanwhile is judged as it ended.
TEST_F(SetterPrograms, AStoppedGradegenFailsNoProgram)
{
    if (on_windows)
        GTEST_SKIP() << "a signal stops no Windows program";
    for (int repeat = 0; repeat < 3; ++repeat) {
        SCOPED_TRACE(repeat);
        StartedRun started = start_generator(
            folder.path(), {"--strength", "--tries=10", "--right=solutions/sleeps_then_answers"},
            options());
        ASSERT_TRUE(waited_for([&] { return !fs::is_empty(temp.path()); })) << "no run started";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(kill(started.child, SIGSTOP), 0);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ASSERT_EQ(kill(started.child, SIGCONT), 0);
        const Outcome run = finished(started);
        EXPECT_NE(run.out.find("\nsolutions/sleeps_then_answers: right, and passes every test of "
                               "the set and 10 tries (seed 1)\n"),
                  std::string::npos)
            << describe("the run", run);
    }
}

// The folder where the runs' folders are made: TMPDIR, or under Wine the
// TEMP of Wine's own prefix.
fs::path runs_temp(const fs::path &tmpdir)
{
    if (!on_windows)
        return tmpdir;
    const fs::path users = fs::path(emulator).parent_path() / "prefix" / "drive_c" / "users";
    for (const auto &user : fs::directory_iterator(users))
        for (const char *temp : {"Temp", "AppData/Local/Temp"})
            if (fs::is_directory(user.path() / temp) && user.path().filename() != "Public")
                return user.path() / temp;
    return {};
}

std::set<fs::path> entries_of(const fs::path &folder)
{
    std::set<fs::path> entries;
    for (const auto &entry : fs::directory_iterator(folder))
        entries.insert(entry.path());
    return entries;
}

// After gradegen is killed (kill -9), none of its runs goes on, and the
// next run removes the folder that it left.
TEST_F(SetterPrograms, AKilledGradegenLeavesNoProgramRunning)
{
    const fs::path noted = pids.path() / "pids";
    const fs::path runs_folder = runs_temp(temp.path());
    ASSERT_FALSE(runs_folder.empty());
    const std::string waiting =
        on_windows ? windows_path(folder.path() / "solutions" / "waits_a_minute") : std::string();
    for (int repeat = 0; repeat < 3; ++repeat) {
        SCOPED_TRACE(repeat);
        fs::remove(noted);
        const std::set<fs::path> before = entries_of(runs_folder);
        StartedRun started = start_generator(
            folder.path(), {"--strength", "--time-limit=20", "--right=solutions/waits_a_minute"},
            options());
        // The runs on the set, after the one that tries the program.
        ASSERT_TRUE(waited_for([&] {
            return std::count(std::istreambuf_iterator<char>(std::ifstream(noted).rdbuf()), {},
                              '\n') >= 2;
        }));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(kill(started.child, SIGKILL), 0);
        (void)finished(started);
        if (on_windows) {
            EXPECT_TRUE(waited_for([&] { return !lives(waiting); })) << "a run lives on";
        } else {
            std::ifstream pids_noted(noted);
            for (std::string pid; std::getline(pids_noted, pid);)
                EXPECT_TRUE(waited_for([&] { return ended(pid); })) << "run " << pid << " lives on";
        }
        std::set<fs::path> left;
        for (const fs::path &entry : entries_of(runs_folder))
            if (before.count(entry) == 0)
                left.insert(entry);
        EXPECT_FALSE(left.empty()) << "a killed run removed its folder";
        // A folder is taken for left once it is more than two seconds old
        // (POSIX counts them whole).
        std::this_thread::sleep_for(std::chrono::milliseconds(on_windows ? 2100 : 3100));
        const Outcome next = strength({"--tries=1", "--right=solutions/right"});
        EXPECT_EQ(said(next), "") << describe("the next run", next);
        for (const fs::path &entry : left)
            EXPECT_FALSE(fs::exists(entry)) << "the next run left " << entry;
    }
}

// A run that the system does not let gradegen make (too many files open,
// a file size limit of 0, a full TMPDIR) is gradegen's failure: the
// program gets no verdict, and the status is 2.
TEST_F(SetterPrograms, TheSystemsLimitsAreGradegensFailure)
{
    if (on_windows)
        GTEST_SKIP() << "the limits are a POSIX shell's";
    const std::string full = (pids.path() / "full").string();
    struct Row {
        std::string before;
        std::string temp;
        bool needs_root;
    };
    const Row rows[] = {
        {"ulimit -n 24", temp.path().string(), false},
        {"ulimit -f 0", temp.path().string(), false},
        {"mkdir '" + full + "' && mount -t tmpfs -o size=64k tmpfs '" + full +
             "' && (cat /dev/zero > '" + full + "/fill'; true)",
         full, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.before);
        if (row.needs_root && geteuid() != 0)
            continue;
        // Through a pipe, as a file size limit of 0 bounds the files that
        // gradegen writes its lines to.
        const std::string out = (pids.path() / "out").string();
        // In double quotes for unshare, where the status is its shell's.
        const std::string command = "(" + row.before + " && export TMPDIR='" + row.temp +
                                    "' && gradegen --strength --tries=5 --right=solutions/right "
                                    "--wrong=solutions/takes_b1_for_every_pair 2>&1; echo status " +
                                    (row.needs_root ? "\\$?" : "$?") + ") | cat > '" + out + "'";
        ASSERT_EQ(run_in_shell(folder.path(),
                               row.needs_root ? "unshare -m sh -c \"" + command + "\"" : command),
                  0);
        const std::string said = read_file(out);
        EXPECT_NE(said.find("\nstatus 2\n"), std::string::npos) << said;
        EXPECT_EQ(said.find("could not be started"), std::string::npos) << said;
        EXPECT_NE(said.find(": gets no verdict: gradegen could not "), std::string::npos) << said;
    }
}

// The options of the setter's solutions go with --strength, each with its
// value after '='.
TEST_F(SetterPrograms, OptionsAreRefusedWithoutStrengthOrAValue)
{
    // cmd takes '=' for a space, where it stands outside quotes.
    const auto quoted_here = [](const std::string &word) {
        return on_windows ? "\"" + word + "\"" : word;
    };
    const struct {
        std::vector<std::string> words;
        std::string err;
    } rows[] = {
        {{"--wrong=./w1"},
         "'--wrong=./w1' goes with --strength, as in gradegen --strength " +
             quoted_here("--wrong=./w1")},
        {{"--answer", "--tries=5", "x.in"},
         "'--tries=5' goes with --strength, as in gradegen --strength " + quoted_here("--tries=5")},
        {{"--table"}, "'--table' goes with --strength, as in gradegen --strength --table"},
        {{"--strength", "--wrong"}, "--wrong takes its value after '=', as in --wrong=./w1"},
        {{"--strength", "--right="}, "--right takes a program, as in --right=./w1"},
        {{"--strength", "--time-limit=0"},
         "--time-limit takes seconds from 0.001 to 600, as in --time-limit=2, not '0'"},
        {{"--strength", "--time-limit=1.2345"},
         "--time-limit takes seconds from 0.001 to 600, as in --time-limit=2, not '1.2345'"},
        {{"--strength", "--tries=1000001"},
         "--tries takes a whole number from 0 to 1000000, not '1000001'"},
        {{"--strength", "--seed=18446744073709551616"},
         "--seed takes a whole number from 0 to 18446744073709551615, not "
         "'18446744073709551616'"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.words));
        const Outcome run = run_generator(folder.path(), row.words);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, text(std::string("gradegen: ") + row.err + "\n"));
    }
}

// --table lists a grid, a row for each test and a column for each solution,
// wrapped into blocks of the width that COLUMNS gives, with a key below.
TEST_F(SetterPrograms, TableShowsEachSolutionOnEachTest)
{
    RunOptions narrow = options();
    narrow.environment.emplace_back("COLUMNS=40");
    const Outcome run = run_generator(folder.path(),
                                      {"--strength", "--table", "--tries=5",
                                       "--right=solutions/right", "--wrong=solutions/crashes"},
                                      narrow);
    EXPECT_EQ(said(run), "") << describe("the run", run);
    const std::string last_block = "\n"
                                   "       c19  c20  c21  c22  p1   p2\n"
                                   ".6.in  OK   OK   OK   OK   OK   RTE\n"
                                   ".7.in  OK   OK   OK   OK   OK   RTE\n"
                                   ".8.in  OK   OK   OK   OK   OK   RTE\n"
                                   ".9.in  OK   OK   OK   OK   OK   RTE\n"
                                   ".10.in OK   OK   OK   OK   OK   RTE\n"
                                   "\n"
                                   "c1: multiplies the sums\n";
    EXPECT_NE(run.out.find(text(last_block)), std::string::npos) << describe("the run", run);
    EXPECT_NE(run.out.find(text("       c1   c2   c3   c4   c5   c6\n"
                                ".6.in  WA   OK   OK   WA   WA   OK\n")),
              std::string::npos)
        << describe("the run", run);
    EXPECT_NE(run.out.find(text("p1: solutions/right\np2: solutions/crashes\n")), std::string::npos)
        << describe("the run", run);
}

// A solution's name is taken from where the user stands, also with -C.
TEST_F(SetterPrograms, NamesAreFoundFromWhereTheUserStands)
{
    fs::create_directory(folder.path() / "judge");
    const Outcome run = run_generator(
        folder.path(), {"--strength", "-C", "judge", "--wrong=solutions/crashes"}, options());
    EXPECT_NE(run.out.find(text("\nsolutions/crashes: caught by .6.in (" + crash_words() + ")\n")),
              std::string::npos)
        << describe("the run", run);
}

// Stopped while its runs go on, gradegen kills them and removes their
// folders before it ends as the stop ends a program.
// The folders that gradegen.exe's runs have in Wine's TEMP, which other
// tests share.
std::set<fs::path> wine_run_folders()
{
    std::set<fs::path> folders;
    std::error_code error;
    const fs::path users = fs::path(emulator).parent_path() / "prefix" / "drive_c" / "users";
    for (const auto &user : fs::directory_iterator(users, error))
        for (const auto &entry : fs::directory_iterator(user.path() / "Temp", error))
            if (entry.path().filename().string().rfind("gradegen-", 0) == 0)
                folders.insert(entry.path());
    return folders;
}

// Whether a process whose command line names `program` lives, a zombie
// aside.
bool lives(const std::string &program)
{
    for (const auto &process : fs::directory_iterator("/proc")) {
        std::ifstream words(process.path() / "cmdline");
        const std::string line((std::istreambuf_iterator<char>(words)),
                               std::istreambuf_iterator<char>());
        if (line.find(program) != std::string::npos && !ended(process.path().filename().string()))
            return true;
    }
    return false;
}

// On Windows, Ctrl+C (which Wine gives a program for SIGINT) ends every run
// and removes their folders from TEMP before gradegen.exe ends.
TEST_F(SetterPrograms, CtrlCEndsEveryRunOnWindows)
{
    if (!on_windows)
        GTEST_SKIP() << "Ctrl+C is a signal on POSIX systems, which AStopEndsEveryRun stops with";
    const std::set<fs::path> before = wine_run_folders();
    StartedRun started = start_generator(
        folder.path(), {"--strength", "--time-limit=60", "--wrong=solutions/runs_forever"},
        options());
    const auto start = std::chrono::steady_clock::now();
    std::set<fs::path> ours;
    while (ours.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (const fs::path &folder : wine_run_folders())
            if (before.count(folder) == 0)
                ours.insert(folder);
    }
    ASSERT_FALSE(ours.empty()) << "no run started";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(kill(started.child, SIGINT), 0);
    (void)finished(started);
    // Another test's folder, if one began meanwhile, goes once its run ends.
    const auto stopped = std::chrono::steady_clock::now();
    bool left = true;
    while (left && std::chrono::steady_clock::now() - stopped < std::chrono::seconds(15)) {
        left = false;
        for (const fs::path &folder : ours)
            left = left || fs::exists(folder);
        if (left)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(left) << "a run's folder is left in TEMP";
    // Wine names the program in its command line by its Windows path.
    EXPECT_FALSE(lives(windows_path(folder.path() / "solutions" / "runs_forever")))
        << "a run lives on";
}

TEST_F(SetterPrograms, AStopEndsEveryRun)
{
    if (on_windows)
        GTEST_SKIP() << "a signal stops no Windows program";
    StartedRun started = start_generator(
        folder.path(), {"--strength", "--time-limit=60", "--wrong=solutions/runs_forever"},
        options());
    const auto start = std::chrono::steady_clock::now();
    while (fs::is_empty(temp.path()) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(fs::is_empty(temp.path())) << "no run started";
    // Let the runs begin, so that there are children to kill.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(kill(started.child, SIGTERM), 0);
    const Outcome run = finished(started);
    EXPECT_NE(run.err.find("<killed by signal 15>"), std::string::npos) << describe("the run", run);
    EXPECT_TRUE(fs::is_empty(temp.path()));
    const std::string forever = (folder.path() / "solutions" / "runs_forever").string();
    for (const auto &process : fs::directory_iterator("/proc")) {
        std::error_code error;
        const fs::path exe = fs::read_symlink(process.path() / "exe", error);
        EXPECT_TRUE(error || exe != forever) << "a run lives on: " << process.path();
    }
}

// A wait of more than a second shows how far it has come on a terminal,
// and takes the line away when it ends; into a file, nothing is shown.
TEST_F(SetterPrograms, ShowsProgressOnATerminalAndNowhereElse)
{
    if (on_windows)
        GTEST_SKIP() << "a console under Wine is not a terminal that script(1) gives";
    const std::vector<std::string> words = {"--strength", "--time-limit=1.2",
                                            "--wrong=solutions/runs_forever"};
    std::string command = (emulator.empty() ? "" : "'" + emulator + "' ") + "'" + program + "'";
    for (const std::string &word : words)
        command += " " + word;
    // script(1) gives the run a terminal, and copies what it shows.
    const std::string shown_file = (pids.path() / "shown").string();
    const std::string script = "script -qec \"" + command + " >/dev/null\" '" + shown_file + "'";
    ASSERT_EQ(run_in_shell(folder.path(), script), 1) << script;
    const std::string shown = read_file(shown_file);
    const std::string line = "\rgradegen: the set: 5 of 5 runs\033[K";
    EXPECT_NE(shown.find(line), std::string::npos) << testing::PrintToString(shown);
    EXPECT_NE(shown.find(line + "\r\033[K"), std::string::npos) << testing::PrintToString(shown);
    const Outcome into_a_file = strength({"--time-limit=1.2", "--wrong=solutions/runs_forever"});
    EXPECT_EQ(into_a_file.err, "");
}

} // namespace
