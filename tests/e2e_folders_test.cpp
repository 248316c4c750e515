// The folder that the data go to, and the platform's own words for it.
#include "e2e_harness.h"

#include <pty.h>
#include <sys/wait.h>

#include <algorithm>

namespace {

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

    FolderCase with_line_end(std::string bytes) const
    {
        FolderCase row = *this;
        row.line_end = std::move(bytes);
        return row;
    }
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
        FolderCase{"JoinedToOption", {"-Csub"}, "sub"},
        // No count of folders is too many.
        FolderCase{"NineTimes",
                   {"-C", ".", "-C", ".", "-C", ".", "-C", ".", "-C", ".", "-C", ".", "-C", ".",
                    "-C", ".", "-C", "sub"},
                   "sub"},
        FolderCase{"Absolute", {"--directory={here}/sub"}, "sub"},
        FolderCase{"EachFromTheOneBefore", {"-C", "sub", "7", "--directory=inner"}, "sub/inner"},
        FolderCase{"WithLineEnds", {"-C", "sub", "--line-ends=crlf"}, "sub"}.with_line_end(crlf),
        // A folder joined to its option takes that one word: the next is
        // read on its own.
        FolderCase{"WordAfterJoinedFolder", {"-Csub", "--line-ends=crlf"}, "sub"}.with_line_end(
            crlf),
        FolderCase{"WordAfterFolderWithEquals", {"--directory=sub", "--line-ends=crlf"}, "sub"}
            .with_line_end(crlf),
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

// Two spellings of one folder, by drive C: and by drive Z:, which Wine maps
// to the file system's root: runs that name it either way take turns, and
// leave each file whole from one of them. Rounds go on for a time budget.
TEST(WindowsFolder, RunsTakeTurnsHoweverTheFolderIsSpelt)
{
    if (!on_windows)
        GTEST_SKIP() << "only gradegen.exe takes a drive letter";
    const std::string name = "gradegen two spellings " + std::to_string(getpid());
    const fs::path folder = wine_drive_c() / name;
    fs::create_directory(folder);
    std::string by_z = "Z:" + fs::absolute(folder).string();
    std::replace(by_z.begin(), by_z.end(), '/', '\\');
    TempFolder start;
    const auto budget = std::chrono::seconds(6);
    const auto begun = std::chrono::steady_clock::now();
    int rounds = 0;
    int torn = 0;
    do {
        ++rounds;
        StartedRun by_c_run =
            start_generator(start.path(), {"-C", "C:\\" + name, "--line-ends=lf"});
        StartedRun by_z_run = start_generator(start.path(), {"-C", by_z, "--line-ends=crlf"});
        const Outcome first = finished(by_c_run);
        const Outcome second = finished(by_z_run);
        EXPECT_EQ(first.status, 0) << describe("the run by C:", first);
        EXPECT_EQ(second.status, 0) << describe("the run by Z:", second);
        const Files written = folder_contents(folder);
        if (written != expected_files(lf) && written != expected_files(crlf))
            ++torn;
    } while (std::chrono::steady_clock::now() - begun < budget && !HasFailure());
    fs::remove_all(folder);
    EXPECT_EQ(torn, 0) << "of " << rounds << " pairs of runs";
}

// A folder on a network drive, which other computers may share, is held on
// this computer alone: a run that writes there says so, and goes on; a
// check, which writes nothing, keeps quiet of it. Wine's drive N: is one
// (see tests/wine).
TEST(WindowsFolder, OnANetworkDriveARunThatWritesSaysThatOthersDoNotTakeTurns)
{
    if (!on_windows)
        GTEST_SKIP() << "only gradegen.exe takes a drive letter";
    const std::string name = "gradegen-network-" + std::to_string(getpid());
    const fs::path folder = fs::path(emulator).parent_path() / "network" / name;
    fs::create_directory(folder);
    write_file(folder / ".1.in", "1\n2\n3\n");
    TempFolder start;
    const std::string on_n = "N:\\" + name;
    const std::string said = "gradegen: the folder that -C " + on_n +
                             " names is on a network drive: runs on other computers that share "
                             "it do not take turns with this one, and this run goes on without "
                             "waiting for them\n";
    const struct {
        std::vector<std::string> words;
        bool writes;
    } runs[] = {
        {{"-C", on_n, "--line-ends=lf"}, true},
        {{"--check", "-C", on_n, "--line-ends=lf"}, false},
        {{"--answer", "-C", on_n, "--line-ends=lf", ".1.in"}, true},
        {{"--check", "--answer", "-C", on_n, "--line-ends=lf", ".1.in"}, false},
    };
    for (const auto &words_and_writes : runs) {
        std::string command = "gradegen";
        for (const std::string &word : words_and_writes.words)
            command += " " + word;
        const Outcome run = run_generator(start.path(), words_and_writes.words);
        EXPECT_EQ(run.status, 0) << describe(command, run);
        EXPECT_EQ(run.err, words_and_writes.writes ? text(said) : "") << command;
    }
    Files expected = expected_files(lf);
    expected[".1.in"] = "1\n2\n3\n";
    expected[".1.out"] = "6";
    const Files written = folder_contents(folder);
    fs::remove_all(folder);
    EXPECT_EQ(written, expected);
}

// A French locale for Wine, made in a folder of the test's own, so that
// Wine reads the command line as UTF-8 and speaks French without the
// system's having that locale; empty where it cannot be made.
class FrenchLocale {
  public:
    FrenchLocale()
    {
        // localedef warns about the locale's sources, yet makes it.
        const pid_t child = fork();
        if (child == 0) {
            const int null_fd = open("/dev/null", O_WRONLY);
            if (null_fd < 0 || dup2(null_fd, 1) < 0 || dup2(null_fd, 2) < 0)
                _exit(126);
            exec_command({"/usr/bin/localedef", "-i", "fr_FR", "-f", "UTF-8",
                          (folder_.path() / "fr_FR.UTF-8").string()});
        }
        if (child > 0)
            (void)waitpid(child, nullptr, 0);
        if (fs::exists(folder_.path() / "fr_FR.UTF-8"))
            environment_ = {"LOCPATH=" + folder_.path().string(), "LC_ALL=fr_FR.UTF-8",
                            "LANG=fr_FR.UTF-8"};
    }
    const std::vector<std::string> &environment() const { return environment_; }

  private:
    TempFolder folder_;
    std::vector<std::string> environment_;
};

struct WordsCase {
    const char *name;
    std::vector<std::string> arguments;
    std::vector<std::string> folders;
    // What standard error holds, a log file, in Windows-1252.
    std::string expected_err;
    int status;
};

void PrintTo(const WordsCase &c, std::ostream *out)
{
    *out << c.name;
}

class WindowsWords : public testing::TestWithParam<WordsCase> {};

// Windows' reasons in the user's language, in the ANSI code page, where
// standard error is a file: Wine's French "Accès refusé" in Windows-1252.
// Writing and checking speak alike, and a folder's name is in the same code
// page as the reason beside it.
TEST_P(WindowsWords, ReachALogInOneCodePage)
{
    if (!on_windows)
        GTEST_SKIP() << "only gradegen.exe gives Windows' words";
    const FrenchLocale french;
    if (french.environment().empty())
        return skip_or_fail("localedef cannot make fr_FR.UTF-8 here (the package locales has "
                            "its sources)");
    TempFolder folder;
    for (const std::string &name : GetParam().folders)
        fs::create_directory(folder.path() / name);
    const Outcome run =
        run_generator(folder.path(), GetParam().arguments,
                      {Console::ordinary, Rights::users, RLIM_INFINITY, french.environment()});
    SCOPED_TRACE(describe("the run", run));
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.err, text(GetParam().expected_err));
}

INSTANTIATE_TEST_SUITE_P(
    French, WindowsWords,
    testing::Values(
        WordsCase{"FolderAtName", {}, {".7.in"}, "gradegen: .7.in: Acc\xe8s refus\xe9\n", 1},
        WordsCase{"FolderAtNameChecked",
                  {"--check", "--line-ends=lf"},
                  {".6.in", ".6.out", ".7.in", ".7.out", ".8.in", ".8.out", ".9.in", ".9.out",
                   ".10.in", ".10.out"},
                  "gradegen: .6.in: Acc\xe8s refus\xe9\ngradegen: .6.out: Acc\xe8s refus\xe9\n"
                  "gradegen: .7.in: Acc\xe8s refus\xe9\ngradegen: .7.out: Acc\xe8s refus\xe9\n"
                  "gradegen: .8.in: Acc\xe8s refus\xe9\ngradegen: .8.out: Acc\xe8s refus\xe9\n"
                  "gradegen: .9.in: Acc\xe8s refus\xe9\ngradegen: .9.out: Acc\xe8s refus\xe9\n"
                  "gradegen: .10.in: Acc\xe8s refus\xe9\ngradegen: .10.out: Acc\xe8s refus\xe9\n",
                  1},
        // Greek lambda is in no Western code page: it is written escaped,
        // never as a look-alike or '?'.
        WordsCase{"FolderNameBesideReason",
                  {"-C", "dossier \xc3\xa9 \xce\xbb"},
                  {},
                  "gradegen: dossier \xe9 \\u{03bb}: Fichier introuvable\n",
                  2}),
    [](const testing::TestParamInfo<WordsCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

// The ways back that --check gives carry the options that name the folder,
// quoted where a shell would split the name, and work as the message gives
// them, from where the user stands.
TEST(HintedCommands, WorkAsGiven)
{
    TempFolder start;
    fs::create_directory(start.path() / "judge 8b");
    const std::string other_ends = on_windows ? "lf" : "crlf";
    ASSERT_EQ(run_generator(start.path(), {"-C", "judge 8b", "--line-ends=" + other_ends}).status,
              0);
    const Outcome checked = run_generator(start.path(), {"--check", "-C", "judge 8b"});
    SCOPED_TRACE(describe("the check", checked));
    const std::string folder = on_windows ? "-C \"judge 8b\"" : "-C 'judge 8b'";
    const std::string found = on_windows ? "LF" : "CR LF";
    const std::string asked = on_windows ? "CR LF" : "LF";
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.err, text(each_input_file("has " + found + " line ends, not " + asked + " " +
                                                line_ends_hint(found, folder))));
    if (on_windows)
        return;
    // Each command as the message gives it: the check passes, and the
    // data written anew pass a plain check.
    std::smatch commands;
    ASSERT_TRUE(std::regex_search(checked.err, commands,
                                  std::regex("(gradegen --check [^;]*) checks it; .*: (gradegen "
                                             "[^)]*) writes it anew")));
    EXPECT_EQ(run_in_shell(start.path(), commands[1]), 0) << commands[1];
    EXPECT_EQ(run_in_shell(start.path(), commands[2]), 0) << commands[2];
    EXPECT_EQ(run_generator(start.path(), {"--check", "-C", "judge 8b"}).status, 0);
}

} // namespace

// What a run shows on a terminal, standard output and error together: the
// run has a pseudo-terminal for its console, which Wine takes for a Windows
// console. Empty where none can be had.
static std::string shown_on_terminal(const fs::path &folder, const std::vector<std::string> &words)
{
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        return "";
    if (child == 0) {
        std::vector<std::string> command;
        if (!emulator.empty())
            command.push_back(emulator);
        command.push_back(program);
        command.insert(command.end(), words.begin(), words.end());
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        exec_command(command);
    }
    std::string shown;
    char chunk[4096];
    // The terminal reads EIO once the run and all that it started have ended.
    for (ssize_t got; (got = read(terminal, chunk, sizeof chunk)) > 0;)
        shown.append(chunk, static_cast<std::size_t>(got));
    close(terminal);
    int status = 0;
    (void)waitpid(child, &status, 0);
    return shown;
}

// A folder's name with letters that no ANSI code page of Western Europe
// holds (Cyrillic): a console shows them all, and a file or a pipe, which
// gradegen.exe writes in the code page, gets each escaped.
TEST(ConsoleMessages, ShowEveryLetterOnAConsole)
{
    TempFolder start;
    const std::string name = "\xd0\x9d\xd0\xb5\xd1\x82"; // "Net" in Cyrillic
    const std::string reason = on_windows ? "File not found" : "No such file or directory";
    const std::string shown = shown_on_terminal(start.path(), {"-C", name});
    EXPECT_NE(shown.find("gradegen: " + name + ": " + reason), std::string::npos)
        << "the terminal showed: " << testing::PrintToString(shown);
    const Outcome logged = run_generator(start.path(), {"-C", name});
    SCOPED_TRACE(describe("the run with standard error in a file", logged));
    EXPECT_EQ(logged.err, on_windows
                              ? text("gradegen: \\u{041d}\\u{0435}\\u{0442}: " + reason + "\n")
                              : "gradegen: " + name + ": " + reason + "\n");
}

namespace {

// A name in letters of other scripts, and how a log shows it: natively as it
// is, in the UTF-8 locale of the tests; from gradegen.exe in the ANSI code
// page of Wine's prefix (1252), where each letter that it lacks is escaped.
struct NameCase {
    const char *name;
    std::string letters;
    std::string in_log_of_windows;
};

void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << c.name;
}

class LettersOfAName : public testing::TestWithParam<NameCase> {
  protected:
    TempFolder start;

    static std::string in_log(std::string words)
    {
        const std::string &letters = GetParam().letters;
        if (on_windows)
            for (std::size_t at = 0; (at = words.find(letters, at)) != std::string::npos;
                 at += platform_escapes(GetParam().in_log_of_windows).size())
                words.replace(at, letters.size(), platform_escapes(GetParam().in_log_of_windows));
        return words;
    }
};

// Each place where a name goes: a FILE of --answer, through its folder and
// with -C; the folder of -C that is written; a folder found inside; a
// same-file report. Each file is opened, a console shows each name whole,
// and a log shows it escaped, never with a look-alike or '?'.
TEST_P(LettersOfAName, IsOpenedAndShownAsItself)
{
    const std::string name = GetParam().letters;
    const std::string separator = on_windows ? "\\" : "/";
    const fs::path folder = start.path() / name;
    fs::create_directory(folder);
    write_file(folder / "x.in", "1\n5\n7\n");
    write_file(folder / (name + ".in"), "1\n5\n6\n");
    const Outcome answered =
        run_generator(start.path(), {"--answer", "--line-ends=lf", name + separator + "x.in"});
    EXPECT_EQ(answered.status, 0) << describe("the answer through its folder", answered);
    EXPECT_EQ(read_file(folder / "x.out"), "35");
    const Outcome answered_in =
        run_generator(start.path(), {"--answer", "--line-ends=lf", "-C", name, name + ".in"});
    EXPECT_EQ(answered_in.status, 0) << describe("the answer with -C", answered_in);
    EXPECT_EQ(read_file(folder / (name + ".out")), "30");

    // Standard output lists it as standard error shows it.
    const std::vector<std::string> checked = {"--check", "--answer", "--line-ends=lf",
                                              name + separator + "x.in"};
    const std::string listed = name + separator + "x.out: OK";
    EXPECT_NE(shown_on_terminal(start.path(), checked).find(listed), std::string::npos);
    const Outcome logged_listing = run_generator(start.path(), checked);
    EXPECT_EQ(logged_listing.out, text(in_log(listed) + "\n"))
        << describe("the check into a log", logged_listing);

    // A refusal names the input as it was given.
    write_file(folder / "cut.in", "1\n5\n");
    const std::vector<std::string> refused = {"--answer", "--line-ends=lf",
                                              name + separator + "cut.in"};
    const std::string refusal = "gradegen: " + name + separator + "cut.in: line 3";
    EXPECT_NE(shown_on_terminal(start.path(), refused).find(refusal), std::string::npos);
    const Outcome logged_refusal = run_generator(start.path(), refused);
    EXPECT_NE(logged_refusal.err.find(in_log(refusal)), std::string::npos)
        << describe("the refusal into a log", logged_refusal);

    // The ten files in a folder of that name, one level too deep.
    const fs::path outer = start.path() / "zz";
    fs::create_directories(outer / name);
    ASSERT_EQ(run_generator(start.path(), {"-C", "zz" + separator + name}).status, 0);
    EXPECT_EQ(folder_contents(outer / name), expected_files());
    const std::vector<std::string> check = {"--check", "-C", "zz"};
    const std::string inner = "zz" + separator + name;
    EXPECT_NE(shown_on_terminal(start.path(), check).find(inner), std::string::npos);
    const Outcome logged_check = run_generator(start.path(), check);
    EXPECT_EQ(logged_check.status, 1);
    EXPECT_NE(logged_check.err.find(in_log(inner)), std::string::npos)
        << describe("the check into a log", logged_check);

    // An answer that is the input of that name under another name.
    write_file(folder / "a.in", "1\n2\n2\n");
    fs::remove(folder / "a.out");
    fs::create_hard_link(folder / (name + ".in"), folder / "a.out");
    const std::vector<std::string> same = {"--answer", "--line-ends=lf", "-C",
                                           name,       "a.in",           name + ".in"};
    const std::string same_file = "gradegen: a.out: is the same file as " + name + ".in";
    EXPECT_NE(shown_on_terminal(start.path(), same).find(same_file), std::string::npos);
    const Outcome logged_same = run_generator(start.path(), same);
    EXPECT_NE(logged_same.err.find(in_log(same_file)), std::string::npos)
        << describe("the same-file report into a log", logged_same);
    EXPECT_EQ(read_file(folder / (name + ".in")), "1\n5\n6\n");

    for (const Outcome *logged :
         {&answered, &answered_in, &logged_refusal, &logged_check, &logged_same})
        EXPECT_EQ(logged->err.find('?'), std::string::npos) << logged->err;
}

INSTANTIATE_TEST_SUITE_P(
    Names, LettersOfAName,
    testing::Values(NameCase{"Cyrillic", "\xd0\xb7\xd0\xb0\xd0\xb4\xd0\xb0\xd1\x87\xd0\xb0 8",
                             "\\u{0437}\\u{0430}\\u{0434}\\u{0430}\\u{0447}\\u{0430} 8"},
                    NameCase{"Greek", "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1",
                             "\\u{03a9}\\u{03bc}\\u{03ad}\\u{03b3}\\u{03b1}"},
                    NameCase{"Cjk", "\xe5\x95\x8f\xe9\xa1\x8c", "\\u{554f}\\u{984c}"},
                    NameCase{"MixedWithLatin", "caf\xc3\xa9 \xce\xa9mega",
                             "caf\xe9 \\u{03a9}mega"}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

// Windows' best fit would log Omega for the Greek letter, and so suggest a
// command that checks another folder.
TEST(LettersOfAName, AreNeverLoggedAsALookAlike)
{
    TempFolder start;
    const std::string name = "\xce\xa9mega";
    const std::string other_ends = on_windows ? "lf" : "crlf";
    fs::create_directory(start.path() / name);
    ASSERT_EQ(run_generator(start.path(), {"-C", name, "--line-ends=" + other_ends}).status, 0);
    const Outcome logged = run_generator(start.path(), {"--check", "-C", name});
    SCOPED_TRACE(describe("the check into a log", logged));
    EXPECT_EQ(logged.status, 1);
    EXPECT_EQ(logged.err.find("Omega"), std::string::npos);
    EXPECT_NE(logged.err.find(on_windows ? platform_escapes("-C \"\\u{03a9}mega\"")
                                         : "-C '" + name + "'"),
              std::string::npos);
}

// Letters that show nothing, of each kind, are escaped on a console and in a
// log alike.
struct HiddenLetterCase {
    const char *name;
    std::string letter;
    std::string escaped;
};

void PrintTo(const HiddenLetterCase &c, std::ostream *out)
{
    *out << c.name;
}

class HiddenLetter : public testing::TestWithParam<HiddenLetterCase> {};

TEST_P(HiddenLetter, IsEscapedOnAConsoleAndInALog)
{
    TempFolder start;
    const std::vector<std::string> words = {"-C", "d" + GetParam().letter + "x"};
    const std::string shown = "gradegen: d" + platform_escapes(GetParam().escaped) + "x: ";
    const std::string on_terminal = shown_on_terminal(start.path(), words);
    EXPECT_NE(on_terminal.find(shown), std::string::npos) << testing::PrintToString(on_terminal);
    const Outcome logged = run_generator(start.path(), words);
    EXPECT_EQ(logged.err.rfind(shown, 0), 0U) << describe("the run into a log", logged);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, HiddenLetter,
    testing::Values(HiddenLetterCase{"SoftHyphen", "\xc2\xad", "\\u{00ad}"},
                    HiddenLetterCase{"CombiningGraphemeJoiner", "\xcd\x8f", "\\u{034f}"},
                    HiddenLetterCase{"HangulChoseongFiller", "\xe1\x85\x9f", "\\u{115f}"},
                    HiddenLetterCase{"MongolianVowelSeparator", "\xe1\xa0\x8e", "\\u{180e}"},
                    HiddenLetterCase{"ZeroWidthSpace", "\xe2\x80\x8b", "\\u{200b}"},
                    HiddenLetterCase{"LineSeparator", "\xe2\x80\xa8", "\\u{2028}"},
                    HiddenLetterCase{"FunctionApplication", "\xe2\x81\xa1", "\\u{2061}"},
                    HiddenLetterCase{"ByteOrderMark", "\xef\xbb\xbf", "\\u{feff}"},
                    HiddenLetterCase{"TagLatinSmallA", "\xf3\xa0\x81\xa1", "\\u{e0061}"}),
    [](const testing::TestParamInfo<HiddenLetterCase> &info) {
        return std::string(info.param.name);
    });

} // namespace
