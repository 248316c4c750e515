// gradegen --answer over a batch keeps every promise that writing the ten
// files keeps: no input of the batch is written, a name is quoted once in a
// way back, a file size limit and a stop leave each file as it was or
// complete, any number of folders are answered, and each message leaves in
// one write.
#include "e2e_harness.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <random>
#include <thread>

namespace {

constexpr char right_input[] = "1\n5\n7\n";
constexpr char refused_input[] = "1\n7\n7";

struct LinkCase {
    const char *name;
    bool hard;
    // Whether the input that the answer leads to is one that is refused.
    bool target_refused;
    // The order of the inputs on the command line.
    std::vector<std::string> inputs;
};

void PrintTo(const LinkCase &row, std::ostream *out)
{
    *out << row.name;
}

class AnswerLinkedToAnInput : public Generator, public testing::WithParamInterface<LinkCase> {};

// a.out leads to b.in, another input of the batch: it is reported and not
// written, whether b.in comes before or after a.in and whether it is
// refused itself, and b.in keeps its bytes.
TEST_P(AnswerLinkedToAnInput, LeavesTheInputAsItWas)
{
    if (on_windows)
        GTEST_SKIP() << "the links are made with Linux's calls";
    const LinkCase &row = GetParam();
    const std::string b_input = row.target_refused ? refused_input : right_input;
    write_file(folder.path() / "a.in", "2\n3 2\n100 100\n");
    write_file(folder.path() / "b.in", b_input);
    const fs::path b = folder.path() / "b.in";
    const fs::path a_out = folder.path() / "a.out";
    if (row.hard)
        ASSERT_EQ(link(b.c_str(), a_out.c_str()), 0) << std::strerror(errno);
    else
        fs::create_symlink("b.in", a_out);
    std::vector<std::string> arguments = {"--line-ends=lf", "--answer"};
    arguments.insert(arguments.end(), row.inputs.begin(), row.inputs.end());
    const Outcome run = run_generator(folder.path(), arguments);
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("gradegen: a.out: is the same file as b.in\n"), std::string::npos);
    EXPECT_EQ(read_file(b), b_input);
    if (!row.target_refused) {
        EXPECT_EQ(read_file(folder.path() / "b.out"), "35");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, AnswerLinkedToAnInput,
    testing::Values(LinkCase{"SymbolicLinkToALaterInput", false, false, {"a.in", "b.in"}},
                    LinkCase{"HardLinkToALaterInput", true, false, {"a.in", "b.in"}},
                    LinkCase{"SymbolicLinkToARefusedInput", false, true, {"b.in", "a.in"}},
                    LinkCase{"HardLinkToARefusedInput", true, true, {"b.in", "a.in"}}),
    [](const testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });

// A name that the shell would split or expand is quoted once in the way
// back, which then works as given.
TEST_F(Generator, QuotesANameOnceInTheWayBack)
{
    const std::string name = on_windows ? "my file.in" : "my 'file' & $x.in";
    write_file(folder.path() / name, "1\r\n5\r\n7\r\n");
    const Outcome run = run_generator(folder.path(), {"--line-ends=lf", "--answer", name});
    SCOPED_TRACE(describe("the run", run));
    const std::string quoted = on_windows ? "\"my file.in\"" : "'my '\\''file'\\'' & $x.in'";
    const std::string quoted_new =
        on_windows ? "\"my file.in.new\"" : "'my '\\''file'\\'' & $x.in.new'";
    const std::string lf_way = on_windows ? mending_command("my file.in")
                                          : "tr -d '\\r' < " + quoted + " > " + quoted_new +
                                                " && mv " + quoted_new + " " + quoted;
    EXPECT_EQ(run.err, text("gradegen: " + name +
                            ": has CR LF line ends, not LF (for a judge that wants CR LF: "
                            "gradegen --answer --line-ends=crlf " +
                            quoted + " answers it; for one that wants LF: " + lf_way +
                            " makes its line ends LF)\n"));
    std::smatch way_back;
    ASSERT_TRUE(std::regex_search(run.err, way_back, std::regex("wants CR LF: (.*) answers it")));
    if (on_windows)
        return;
    EXPECT_EQ(run_in_shell(folder.path(), way_back[1].str()), 0) << way_back[1].str();
    EXPECT_EQ(read_file(folder.path() / "my 'file' & $x.out"), "35");
    // The other way mends the input, and replaces nothing else.
    fs::remove(folder.path() / "my 'file' & $x.out");
    EXPECT_EQ(run_in_shell(folder.path(), lf_way), 0) << lf_way;
    EXPECT_EQ(read_file(folder.path() / name), "1\n5\n7\n");
    EXPECT_EQ(folder_contents(folder.path()), (Files{{name, "1\n5\n7\n"}}));
    EXPECT_EQ(run_generator(folder.path(), {"--line-ends=lf", "--answer", name}).status, 0);
}

// Past a file size limit an answer is reported as in writing, and the file
// is left as it was rather than emptied.
TEST_F(Generator, ReportsAnAnswerPastTheFileSizeLimit)
{
    if (on_windows)
        GTEST_SKIP() << "a file size limit would end Wine itself, and Windows has none";
    write_file(folder.path() / "a.in", right_input);
    write_file(folder.path() / "a.out", "old");
    RunOptions limited;
    limited.file_size_limit = 0;
    const Outcome run =
        run_generator(folder.path(), {"--line-ends=lf", "--answer", "a.in"}, limited);
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "gradegen: a.out: File too large\n");
    EXPECT_EQ(read_file(folder.path() / "a.out"), "old");
}

class StoppedBatch : public Generator, public testing::WithParamInterface<int> {};

// A stop asked for in the middle of a batch leaves every answer as it was
// or complete, never empty: the run stops with the signal, once the file
// that it was writing is closed. Every other round answers a fresh batch,
// where an answer that was not there is either complete or still not there.
// Rounds go on for a time budget.
TEST_P(StoppedBatch, LeavesEachAnswerAsItWasOrComplete)
{
    if (on_windows)
        GTEST_SKIP() << "Windows has no such signals";
    const int signal = GetParam();
    constexpr int count = 2000;
    std::vector<std::string> arguments = {"--line-ends=lf", "--answer"};
    for (int k = 1; k <= count; ++k) {
        const std::string name = "t" + std::to_string(k);
        write_file(folder.path() / (name + ".in"), right_input);
        arguments.push_back(name + ".in");
    }
    const auto budget = std::chrono::seconds(3);
    const auto start = std::chrono::steady_clock::now();
    int rounds = 0;
    int stopped = 0;
    // A stop that came while a file was written is said, in the C
    // library's words for the signal.
    int said = 0;
    const std::string words = signal == SIGTERM  ? "Terminated"
                              : signal == SIGINT ? "Interrupt"
                                                 : "Hangup";
    do {
        ++rounds;
        const bool fresh = rounds % 2 == 0;
        for (int k = 1; k <= count; ++k) {
            const fs::path answer = folder.path() / ("t" + std::to_string(k) + ".out");
            if (fresh)
                fs::remove(answer);
            else
                write_file(answer, "old");
        }
        StartedRun started = start_generator(folder.path(), arguments);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + rounds % 20));
        kill(started.child, signal);
        const Outcome run = finished(started);
        SCOPED_TRACE(describe("round " + std::to_string(rounds), run));
        if (run.status == -1) {
            ++stopped;
            EXPECT_NE(run.err.find("<killed by signal " + std::to_string(signal) + ">"),
                      std::string::npos);
        }
        if (run.err.find("gradegen: stopped (") != std::string::npos) {
            ++said;
            EXPECT_NE(run.err.find("gradegen: stopped (" + words + ") once t"), std::string::npos);
        }
        for (int k = 1; k <= count; ++k) {
            const fs::path name = folder.path() / ("t" + std::to_string(k) + ".out");
            if (fresh && !fs::exists(name))
                continue;
            const std::string answer = read_file(name);
            ASSERT_TRUE(answer == "35" || (!fresh && answer == "old"))
                << "t" << k << ".out: '" << answer << "'" << (fresh ? " in a fresh batch" : "");
        }
    } while (std::chrono::steady_clock::now() - start < budget);
    EXPECT_GT(stopped, 0) << "of " << rounds << " rounds";
    // Under an emulator or a sanitizer the stops come before the first file,
    // as the program starts slowly there.
    if (emulator.empty() && !sanitized) {
        EXPECT_GT(said, 0) << "of " << stopped << " stopped rounds";
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedBatch, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGTERM  ? "Terminate"
                                                : info.param == SIGINT ? "Interrupt"
                                                                       : "HangUp");
                         });

// Where the memory to know every file of a batch cannot be had, no answer
// is written, not even one through a link into an input, and the run says
// so; with the memory, the batch is answered whole. Tried at limits of the
// address space from where the program cannot start to where it has room.
TEST_F(Generator, AnswersABatchWholeOrNotAtAllUnderAMemoryLimit)
{
    if (on_windows || !emulator.empty() || sanitized)
        GTEST_SKIP() << "an emulator or a sanitizer needs more address space than the limits";
    constexpr int count = 60000;
    std::vector<std::string> arguments = {"--line-ends=lf", "--answer"};
    for (int k = 0; k < count; ++k) {
        const std::string name = "f" + std::to_string(k) + ".in";
        write_file(folder.path() / name, right_input);
        arguments.push_back(name);
    }
    write_file(folder.path() / "t1.in", "1\n6\n1\n");
    fs::create_symlink("f" + std::to_string(count - 1) + ".in", folder.path() / "t1.out");
    arguments.emplace_back("t1.in");
    const std::string refusal =
        "gradegen: cannot keep the names of the batch's " + std::to_string(count + 1) +
        " files in memory (Cannot allocate memory): no answer was written\n";
    int refused = 0;
    int answered = 0;
    for (const rlim_t kib : {4000, 8000, 32000}) {
        RunOptions options;
        options.address_space_limit = kib * 1024;
        const Outcome run = run_generator(folder.path(), arguments, options);
        SCOPED_TRACE(describe("the run under " + std::to_string(kib) + " KiB", run));
        int answers = 0;
        for (const auto &entry : fs::directory_iterator(folder.path()))
            answers +=
                entry.path().extension() == ".out" && !fs::is_symlink(entry.symlink_status());
        EXPECT_EQ(read_file(folder.path() / ("f" + std::to_string(count - 1) + ".in")),
                  right_input);
        if (run.err == refusal) {
            ++refused;
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(answers, 0);
        } else if (run.status == 1 && run.err == "gradegen: t1.out: is the same file as f" +
                                                     std::to_string(count - 1) + ".in\n") {
            ++answered;
            EXPECT_EQ(answers, count);
        } else {
            // Too little to start: nothing at all is done.
            EXPECT_NE(run.status, 0);
            EXPECT_EQ(answers, 0);
        }
        for (int k = 0; k < count; ++k)
            fs::remove(folder.path() / ("f" + std::to_string(k) + ".out"));
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(answered, 0);
}

// An input that an editor saves while a batch runs, as editors save (a
// new file written beside and renamed over the name), where the answer of
// another input of the batch is a symbolic link to it.
struct SaveCase {
    const char *name;
    // The input that is saved, and the name that the save replaces: the
    // input itself, or where the input, a link, leads.
    const char *victim;
    const char *saved;
    // The input whose answer is the link, and the link's target.
    const char *linked;
    const char *link_target;
    // Whether the victim is named first and is not there at the start, or
    // is named last and is there.
    bool victim_first;
    // Whether another run holds the folder for its first 300 ms.
    bool folder_held;
    // When the save comes, after the start: at a moment drawn in between.
    int earliest_ms;
    int latest_ms;
};

void PrintTo(const SaveCase &row, std::ostream *out)
{
    *out << row.name;
}

class SavedDuringTheBatch : public Generator, public testing::WithParamInterface<SaveCase> {};

// Whatever moment the save comes at, the saved input is never written:
// the answer that leads to it is reported as the same file. Rounds go on
// for a time budget, each saving at a moment drawn from the row's span.
TEST_P(SavedDuringTheBatch, WritesNoAnswerIntoTheInput)
{
    if (on_windows)
        GTEST_SKIP() << "the link is made with Linux's call";
    const SaveCase &row = GetParam();
    static constexpr char saved_text[] = "1\n1\n7\n";
    std::vector<std::string> arguments = {"--line-ends=lf", "--answer"};
    if (row.victim_first)
        arguments.emplace_back(row.victim);
    for (int k = 0; k < 3000; ++k) {
        const std::string name = "x" + std::to_string(k) + ".in";
        write_file(folder.path() / name, right_input);
        arguments.push_back(name);
    }
    arguments.emplace_back(row.linked);
    if (!row.victim_first)
        arguments.emplace_back(row.victim);
    const fs::path saved = folder.path() / row.saved;
    fs::create_directories(saved.parent_path());
    if (std::strcmp(row.victim, row.saved) != 0)
        fs::create_symlink(row.saved, folder.path() / row.victim);
    write_file(folder.path() / row.linked, "1\n1\n5\n");
    const std::string linked = row.linked;
    const std::string answer_link = linked.substr(0, linked.size() - 3) + ".out";
    fs::create_symlink(row.link_target, folder.path() / answer_link);
    const auto save = [&saved] {
        const fs::path beside = saved.parent_path() / "victim.tmp";
        write_file(beside, saved_text);
        fs::rename(beside, saved);
    };
    // The seed is fixed, so that a failure comes back on every run.
    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp)
    std::mt19937 random(20270105);
    std::uniform_int_distribution<int> moment(row.earliest_ms * 1000, row.latest_ms * 1000);
    const std::string same_file = "gradegen: " + answer_link + ": is the same file as ";
    int rounds = 0;
    int written = 0;
    int refused = 0;
    const auto start = std::chrono::steady_clock::now();
    do {
        ++rounds;
        if (row.victim_first)
            fs::remove(saved);
        else
            write_file(saved, right_input);
        int held = -1;
        if (row.folder_held) {
            held = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_EQ(flock(held, LOCK_EX), 0) << std::strerror(errno);
        }
        const auto begun = std::chrono::steady_clock::now();
        StartedRun run = start_generator(folder.path(), arguments);
        std::this_thread::sleep_until(begun + std::chrono::microseconds(moment(random)));
        save();
        if (held >= 0) {
            std::this_thread::sleep_until(begun + std::chrono::milliseconds(300));
            close(held);
        }
        const Outcome outcome = finished(run);
        SCOPED_TRACE(describe("round " + std::to_string(rounds), outcome));
        written += read_file(saved) != saved_text ? 1 : 0;
        ASSERT_EQ(read_file(saved), saved_text);
        EXPECT_EQ(outcome.status, 1);
        refused += outcome.err.find(same_file) != std::string::npos ? 1 : 0;
    } while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3));
    std::cout << "of " << rounds << " rounds, " << row.victim << " was written in " << written
              << ", and " << answer_link << " refused in " << refused << "\n";
    EXPECT_EQ(written, 0);
    EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SavedDuringTheBatch,
    testing::Values(SaveCase{"ThereAtTheStart", "victim.in", "victim.in", "t.in", "victim.in",
                             false, false, 10, 30},
                    SaveCase{"MadeAfterTheStart", "c.in", "c.in", "a.in", "c.in", true, false, 50,
                             50},
                    SaveCase{"MadeWhileTheBatchWaitsForItsFolder", "c.in", "c.in", "a.in", "c.in",
                             true, true, 50, 50},
                    SaveCase{"BehindALink", "victim.in", "kept/victim.in", "t.in", "kept/victim.in",
                             false, false, 10, 30},
                    SaveCase{"BehindALinkToNothingAtTheStart", "c.in", "kept/c.in", "a.in",
                             "kept/c.in", true, false, 50, 50}),
    [](const testing::TestParamInfo<SaveCase> &info) { return std::string(info.param.name); });

// A folder costs its descriptors only while the run works in it, so that a
// batch over more folders than the run may have descriptors is answered.
TEST_F(Generator, AnswersABatchOverMoreFoldersThanDescriptors)
{
    if (on_windows)
        GTEST_SKIP() << "the limit of descriptors is Linux's";
    constexpr int count = 1100;
    std::vector<std::string> arguments = {"--line-ends=lf", "--answer"};
    for (int k = 1; k <= count; ++k) {
        const std::string name = "d" + std::to_string(k);
        fs::create_directory(folder.path() / name);
        write_file(folder.path() / name / "x.in", right_input);
        arguments.push_back(name + "/x.in");
    }
    RunOptions few;
    few.open_files_limit = 1024;
    const Outcome run = run_generator(folder.path(), arguments, few);
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (int k = 1; k <= count; ++k)
        ASSERT_EQ(read_file(folder.path() / ("d" + std::to_string(k)) / "x.out"), "35") << k;
}

// The table of known files grows past its first size and still knows the
// first input of the batch.
TEST_F(Generator, KnowsEveryInputOfABatchPastTheTablesFirstSize)
{
    if (on_windows)
        GTEST_SKIP() << "the link is made with Linux's call";
    constexpr int count = 300;
    std::vector<std::string> arguments = {"--line-ends=lf", "--answer"};
    for (int k = 1; k <= count; ++k) {
        write_file(folder.path() / ("t" + std::to_string(k) + ".in"), right_input);
        arguments.push_back("t" + std::to_string(k) + ".in");
    }
    fs::create_symlink("t1.in", folder.path() / ("t" + std::to_string(count) + ".out"));
    const Outcome run = run_generator(folder.path(), arguments);
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "gradegen: t" + std::to_string(count) + ".out: is the same file as t1.in\n");
    EXPECT_EQ(read_file(folder.path() / "t1.in"), right_input);
}

// --answer holds the folder of its inputs: it waits while another holds
// it, then gives up on that folder's inputs alone and answers the rest.
TEST_F(Generator, WaitsForAFolderOfTheBatchThatAnotherHolds)
{
    if (on_windows)
        GTEST_SKIP() << "gradegen.exe holds a folder by a named mutex, not by flock";
    for (const char *name : {"held", "free"}) {
        fs::create_directory(folder.path() / name);
        write_file(folder.path() / name / "x.in", right_input);
    }
    const int held = open((folder.path() / "held").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0) << std::strerror(errno);
    ASSERT_EQ(flock(held, LOCK_SH), 0) << std::strerror(errno);
    const auto begun = std::chrono::steady_clock::now();
    const Outcome run =
        run_generator(folder.path(), {"--line-ends=lf", "--answer", "held/x.in", "free/x.in"});
    const auto waited = std::chrono::steady_clock::now() - begun;
    close(held);
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, held_folder_report_in("the folder of held/x.in", this_process()));
    EXPECT_GE(waited, std::chrono::seconds(10));
    EXPECT_FALSE(fs::exists(folder.path() / "held" / "x.out"));
    EXPECT_EQ(read_file(folder.path() / "free" / "x.out"), "35");
}

// A batch that writes and a batch that checks in one folder take turns:
// the check never sees an answer that is being written. Rounds go on for a
// time budget.
TEST_F(Generator, BatchesInOneFolderTakeTurns)
{
    constexpr int count = 200;
    std::vector<std::string> inputs;
    for (int k = 1; k <= count; ++k) {
        inputs.push_back("t" + std::to_string(k) + ".in");
        write_file(folder.path() / inputs.back(), right_input);
    }
    std::vector<std::string> writing = {"--line-ends=lf", "--answer"};
    writing.insert(writing.end(), inputs.begin(), inputs.end());
    std::vector<std::string> checking = {"--line-ends=lf", "--check", "--answer"};
    checking.insert(checking.end(), inputs.begin(), inputs.end());
    ASSERT_EQ(run_generator(folder.path(), writing).status, 0);
    const auto budget = std::chrono::seconds(3);
    const auto start = std::chrono::steady_clock::now();
    int rounds = 0;
    do {
        ++rounds;
        StartedRun writer = start_generator(folder.path(), writing);
        const Outcome checked = run_generator(folder.path(), checking);
        const Outcome written = finished(writer);
        ASSERT_EQ(written.status, 0) << describe("the writer", written);
        ASSERT_EQ(checked.err, "") << describe("round " + std::to_string(rounds), checked);
    } while (std::chrono::steady_clock::now() - start < budget);
}

// A message and an OK line longer than a terminal's line, or than a pipe
// takes at once, leave whole, each on its own stream, in one write.
TEST_F(Generator, WritesALongMessageAndALongOkLineWhole)
{
    if (on_windows)
        GTEST_SKIP() << "the name's bytes are Linux's";
    // Folders named with a byte of no letter, which the message escapes to
    // four bytes each.
    const std::string part(200, '\xff');
    fs::path deep = folder.path();
    std::string relative;
    for (int level = 0; level < 18; ++level) {
        deep /= part;
        relative += part + "/";
    }
    fs::create_directories(deep);
    write_file(deep / "x.in", right_input);
    write_file(deep / "x.out", "35");
    const std::string name = relative + "x.in";
    std::string shown;
    for (const char c : relative)
        shown += c == '/' ? std::string("/") : std::string("\\xff");
    RunOptions in_c_locale;
    in_c_locale.environment = {"LC_ALL=C"};
    const Outcome ok =
        run_generator(folder.path(), {"--line-ends=lf", "--check", "--answer", name}, in_c_locale);
    SCOPED_TRACE(describe("the check", ok));
    EXPECT_EQ(ok.out, shown + "x.out: OK\n");
    EXPECT_EQ(ok.err, "");
    fs::remove(deep / "x.in");
    const Outcome refused =
        run_generator(folder.path(), {"--line-ends=lf", "--answer", name}, in_c_locale);
    SCOPED_TRACE(describe("the refusal", refused));
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "gradegen: " + shown + "x.in: No such file or directory\n");

    // The number of writes, as strace sees them.
    if (!emulator.empty() || !fs::exists("/usr/bin/strace")) {
        std::cout << "note: the count of writes skipped: strace runs the program natively\n";
        return;
    }
    const TempFolder trace;
    (void)run_in_shell(folder.path(), "env LC_ALL=C /usr/bin/strace -f -e trace=write -o '" +
                                          (trace.path() / "log").string() + "' '" + program +
                                          "' --line-ends=lf --answer '" + name + "'");
    const std::string log = read_file(trace.path() / "log");
    // A sanitizer's own words, which begin "==PID==", are not the program's.
    std::size_t writes = 0;
    for (std::size_t at = 0; (at = log.find("write(", at)) != std::string::npos; ++at)
        writes += log.compare(at, sizeof "write(2, \"==" - 1, "write(2, \"==") == 0 ? 0 : 1;
    EXPECT_EQ(writes, 1U) << log.substr(0, 400);
}

} // namespace
