// gradegen --check on folders as people leave them.
#include "e2e_harness.h"

namespace {

#define ANSWER_NOTE "(an answer file ends with its last digit); without it the file is right"
#define RIGHT_WITHOUT "; without it the file is right"

// How a file of the folder differs from what gradegen writes, for
// gradegen --check.
enum class Change {
    missing,
    without_full_stop, // the right file, under its name without the full stop
    folder,
    fifo,
    link_to_nothing,   // a link to "gone", which is not there
    unreadable,        // mode 000
    failing_read,      // a link to a file whose read fails: /proc/self/mem
    huge,              // the right bytes, then zeros up to 4 GiB, sparse
    foreign_line_ends, // the right lines, ended the other platform's way
    cr_line_ends,      // the right lines, each ended by a CR alone
    utf16_le_marked,   // the right text in UTF-16, little-endian, after FF FE
    utf16_be,          // the right text in UTF-16, big-endian, without a mark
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
    // from gradegen.exe (see on_windows).
    std::string expected_err;
    std::optional<std::string> windows_err = std::nullopt;
    bool read_only_folder = false;
    // The options that go with --check, and the line ends of the folder's
    // data (the platform's when empty).
    std::vector<std::string> options = {};
    std::string data_line_end = {};
    rlim_t file_size_limit = RLIM_INFINITY;
    Console console = Console::ordinary;

    // A row's settings beyond its name, changes and report, each by name.
    CheckCase on_windows(std::string err) const
    {
        CheckCase row = *this;
        row.windows_err = std::move(err);
        return row;
    }
    CheckCase in_read_only_folder() const
    {
        CheckCase row = *this;
        row.read_only_folder = true;
        return row;
    }
    CheckCase with_options(std::vector<std::string> words, std::string line_end) const
    {
        CheckCase row = *this;
        row.options = std::move(words);
        row.data_line_end = std::move(line_end);
        return row;
    }
    CheckCase under_file_size_limit(rlim_t limit) const
    {
        CheckCase row = *this;
        row.file_size_limit = limit;
        return row;
    }
    CheckCase with_console(Console kind) const
    {
        CheckCase row = *this;
        row.console = kind;
        return row;
    }
};

// A row whose folder holds the data with `data_line_end`, checked with
// `options`.
CheckCase checked_with(const char *name, std::string data_line_end,
                       std::vector<std::string> options, std::string expected_err)
{
    return CheckCase{name, {}, std::move(expected_err)}.with_options(std::move(options),
                                                                     std::move(data_line_end));
}

void PrintTo(const CheckCase &c, std::ostream *out)
{
    *out << c.name;
}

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
        case Change::without_full_stop:
            write_file(folder / name.substr(1), files.at(name));
            break;
        case Change::folder:
            fs::create_directory(path);
            break;
        case Change::fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
            break;
        case Change::link_to_nothing:
            fs::create_symlink("gone", path);
            break;
        case Change::failing_read:
            // Its first page is never mapped, so the read fails with EIO.
            fs::create_symlink("/proc/self/mem", path);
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
        case Change::cr_line_ends:
            write_file(path, std::regex_replace(files.at(name), std::regex("\r?\n"), "\r"));
            break;
        case Change::utf16_le_marked:
        case Change::utf16_be: {
            const bool little = change->second.change == Change::utf16_le_marked;
            std::string utf16 = little ? "\xff\xfe" : "";
            for (const char c : files.at(name))
                utf16 += little ? std::string{c, '\0'} : std::string{'\0', c};
            write_file(path, utf16);
            break;
        }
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

// The lines of a check with the way back that each damage of the bytes of
// one of the ten gets, where its line gives none of its own: the command
// that writes the ten anew.
std::string with_ways_back(const std::string &lines)
{
    const std::regex damaged(
        R"(^gradegen: \.[0-9]+\.(in|out): (line [0-9]+, column [0-9]+: |is empty).*)");
    std::string ways;
    std::istringstream split(lines);
    for (std::string line; std::getline(split, line);)
        ways += line +
                (std::regex_match(line, damaged) && line.find("anew") == std::string::npos
                     ? " (gradegen writes it anew)"
                     : "") +
                "\n";
    return ways;
}

TEST_P(CheckedFolder, IsReportedFileByFileAndLeftAsItWas)
{
    const CheckCase &row = GetParam();
    bool unreadable = false;
    bool link_to_nothing = false;
    for (const auto &[name, change] : row.changes) {
        unreadable = unreadable || change.change == Change::unreadable;
        link_to_nothing = link_to_nothing || change.change == Change::link_to_nothing;
    }
    if (link_to_nothing && on_windows)
        GTEST_SKIP() << "Wine shows gradegen.exe a Unix link to nothing as a missing file";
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
        {row.console, unreadable ? Rights::owners_only : Rights::users, row.file_size_limit});
    SCOPED_TRACE(describe("the check", run));
    EXPECT_EQ(folder_state(folder.path()), before) << "the check changed the folder";
    fs::permissions(folder.path(), fs::perms::owner_all);

    const std::string expected_err = with_ways_back(
        on_windows ? row.windows_err.value_or(windows_words(row.expected_err)) : row.expected_err);
    EXPECT_EQ(run.status, expected_err.empty() ? 0 : 1);
    EXPECT_EQ(run.err, text(expected_err));
    // Checksum tools' form: "NAME: OK" for each file that is right.
    std::string ok_lines;
    for (const std::string name : test_files)
        if (expected_err.find("gradegen: " + name + ": ") == std::string::npos)
            ok_lines += name + ": OK\n";
    EXPECT_EQ(run.out, text(ok_lines));
}

// Each of the ten files missing, but where `standing` says what stands at a
// name instead.
std::map<std::string, FileChange> missing_but(std::map<std::string, FileChange> standing = {})
{
    for (const std::string name : test_files)
        standing.emplace(name, FileChange{Change::missing});
    return standing;
}

// Each of the ten files under its name without the full stop.
std::map<std::string, FileChange> every_name_without_full_stop()
{
    std::map<std::string, FileChange> changes;
    for (const std::string name : test_files)
        changes.emplace(name, FileChange{Change::without_full_stop});
    return changes;
}

std::string without_full_stops()
{
    std::string lines;
    for (const std::string name : test_files) {
        lines += "gradegen: " + name + ": No such file or directory; " + name.substr(1) +
                 " is here, a name without the full stop that this one begins with: mv ";
        lines += name.substr(1) + " " + name + " renames it\n";
    }
    return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Check, CheckedFolder,
    testing::Values(
        CheckCase{"AllRight", {}, ""},
        CheckCase{"AllRightInReadOnlyFolder", {}, ""}.in_read_only_folder(),
        CheckCase{"EmptyFolder", missing_but(), all_missing()},
        // Windows users rename the files as Explorer shows them.
        CheckCase{"NameWithoutFullStop",
                  {{".7.out", {Change::without_full_stop}}},
                  "gradegen: .7.out: No such file or directory; 7.out is here, a name without the "
                  "full stop that this one begins with: mv 7.out .7.out renames it\n"},
        CheckCase{"AllNamesWithoutFullStop", every_name_without_full_stop(),
                  without_full_stops() +
                      "gradegen: none of the ten files is in this folder, but each stands there "
                      "without the full stop that its name begins with, as 6.in for .6.in\n"},
        // Something stands at the last name: not all ten are missing.
        CheckCase{"FolderAfterNineMissing", missing_but({{".10.out", {Change::folder}}}),
                  each_missing(".10.out") + "gradegen: .10.out: Is a directory\n"},
        // A name that ls lists is not missing, though nothing is where it leads.
        CheckCase{"LinkToNothing",
                  {{".8.in", {Change::link_to_nothing}}},
                  "gradegen: .8.in: is a link to gone, where nothing is\n"},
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
                  each_input_file("has CR LF line ends, not LF " + line_ends_hint("CR LF")),
                  each_input_file("has LF line ends, not CR LF " + line_ends_hint("LF"))},
        CheckCase{"MixedLineEnds",
                  {{".8.in", {Change::bytes, "2\n1 3\r\n100 100\n"}}},
                  "gradegen: .8.in: has mixed LF and CR LF line ends, not LF (gradegen "
                  "--line-ends=lf writes it anew)\n",
                  "gradegen: .8.in: has mixed LF and CR LF line ends, not CR LF (gradegen "
                  "--line-ends=crlf writes it anew)\n"},
        // An editor's line end after the answer, LF or CR LF.
        CheckCase{"LineEndAfterAnswer",
                  {{".6.out", {Change::text, "500\n"}}},
                  "gradegen: .6.out: line 1, column 4: expected the end of the file, found a "
                  "line end " ANSWER_NOTE "\n"},
        CheckCase{"CrLfAfterAnswer",
                  {{".6.out", {Change::bytes, "500\r\n"}}},
                  "gradegen: .6.out: line 1, column 4: expected the end of the file, found a "
                  "line end " ANSWER_NOTE "\n"},
        CheckCase{"BareCrAfterAnswer",
                  {{".6.out", {Change::bytes, "500\r"}}},
                  "gradegen: .6.out: line 1, column 4: expected the end of the file, found a "
                  "CR line end " ANSWER_NOTE "\n"},
        // A copy through a Windows editor, which added a blank line: the
        // content differs, so no change of line ends can make it right.
        CheckCase{"CrLfCopyWithBlankLine",
                  {{".7.in", {Change::bytes, "2\r\n2 1\r\n100 100\r\n\r\n"}}},
                  "gradegen: .7.in: line 4, column 1: expected the end of the file, found a "
                  "line end; the lines before it end in CR LF, not LF\n",
                  "gradegen: .7.in: line 4, column 1: expected the end of the file, found a "
                  "line end" RIGHT_WITHOUT "\n"},
        CheckCase{"LfCopyWithBlankLine",
                  {{".7.in", {Change::bytes, "2\n2 1\n100 100\n\n"}}},
                  "gradegen: .7.in: line 4, column 1: expected the end of the file, found a "
                  "line end" RIGHT_WITHOUT "\n",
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
                     each_input_file("has LF line ends, not CR LF " + line_ends_hint("LF"))),
        // A file size limit stops no check, which writes no file.
        CheckCase{"UnderFileSizeLimit",
                  {{".9.out", {Change::missing}}},
                  "gradegen: .9.out: No such file or directory\n"}
            .under_file_size_limit(0),
        // With standard input closed, the first file opened is descriptor 0.
        CheckCase{"AllRightWithInputClosed", {}, ""}.with_console(Console::closed_input),
        // A file whose read fails is reported, never found right.
        CheckCase{"FailingRead",
                  {{".8.in", {Change::failing_read}}},
                  "gradegen: .8.in: Input/output error\n",
                  "gradegen: .8.in: Not ready\n"},
        CheckCase{"DeleteByte",
                  {{".6.out", {Change::bytes, "50\x7f"}}},
                  "gradegen: .6.out: line 1, column 3: expected '0', found byte 0x7f\n"},
        // Copies as editors and tools make them: each damage by its name.
        CheckCase{"Utf8ByteOrderMark",
                  {{".8.in",
                    {Change::text, "\xef\xbb\xbf"
                                   "2\n1 3\n100 100\n"}}},
                  "gradegen: .8.in: line 1, column 1: expected '2', found a UTF-8 byte-order "
                  "mark (EF BB BF)" RIGHT_WITHOUT "\n"},
        CheckCase{"Utf16WithByteOrderMark",
                  {{".6.in", {Change::utf16_le_marked}}, {".6.out", {Change::utf16_le_marked}}},
                  "gradegen: .6.in: line 1, column 1: expected '2', found a UTF-16 byte-order "
                  "mark (FF FE): the file is UTF-16 text\n"
                  "gradegen: .6.out: line 1, column 1: expected '5', found a UTF-16 byte-order "
                  "mark (FF FE): the file is UTF-16 text\n"},
        // A UTF-16 mark before text of one byte a letter is a mark, no more.
        CheckCase{"Utf16MarkBeforeRightText",
                  {{".6.out",
                    {Change::bytes, "\xff\xfe"
                                    "500"}}},
                  "gradegen: .6.out: line 1, column 1: expected '5', found a UTF-16 byte-order "
                  "mark (FF FE)" RIGHT_WITHOUT "\n"},
        CheckCase{"Utf16BigEndianWithoutMark",
                  {{".7.in", {Change::utf16_be}}},
                  "gradegen: .7.in: line 1, column 1: expected '2', found byte 0x00: the file "
                  "is UTF-16 text without a byte-order mark\n"},
        CheckCase{"CrLineEnds",
                  {{".6.in", {Change::cr_line_ends}}, {".10.in", {Change::cr_line_ends}}},
                  "gradegen: .6.in: has its lines ended by a CR alone, not by LF (gradegen "
                  "--line-ends=lf writes it anew)\n"
                  "gradegen: .10.in: has its lines ended by a CR alone, not by LF (gradegen "
                  "--line-ends=lf writes it anew)\n",
                  "gradegen: .6.in: has its lines ended by a CR alone, not by CR LF (gradegen "
                  "--line-ends=crlf writes it anew)\n"
                  "gradegen: .10.in: has its lines ended by a CR alone, not by CR LF (gradegen "
                  "--line-ends=crlf writes it anew)\n"},
        CheckCase{"CrLineEndsCheckedForLf",
                  {{".9.in", {Change::cr_line_ends}}},
                  "gradegen: .9.in: has its lines ended by a CR alone, not by LF (gradegen "
                  "--line-ends=lf writes it anew)\n"}
            .with_options({"--line-ends=lf"}, lf),
        CheckCase{"CrLineEndsCheckedForCrLf",
                  {{".9.in", {Change::cr_line_ends}}},
                  "gradegen: .9.in: has its lines ended by a CR alone, not by CR LF (gradegen "
                  "--line-ends=crlf writes it anew)\n"}
            .with_options({"--line-ends=crlf"}, crlf),
        // Where more than the line ends differ, the first CR is shown.
        CheckCase{"CrLineEndsAndEditedValue",
                  {{".8.in", {Change::bytes, "2\r1 2\r100 100\r"}}},
                  "gradegen: .8.in: line 1, column 2: expected a line end, found a CR alone: the "
                  "file ends every line so\n"},
        // Notepad's "UTF-8 with BOM" with Windows' line ends.
        CheckCase{"Utf8MarkWithCrLf",
                  {{".8.in",
                    {Change::bytes, "\xef\xbb\xbf"
                                    "2\r\n1 3\r\n100 100\r\n"}}},
                  "gradegen: .8.in: has a UTF-8 byte-order mark (EF BB BF) and CR LF line ends, "
                  "not LF (for a judge that wants CR LF: gradegen --line-ends=crlf writes it anew; "
                  "for one that wants LF: gradegen --line-ends=lf writes it anew)\n",
                  "gradegen: .8.in: line 1, column 1: expected '2', found a UTF-8 byte-order "
                  "mark (EF BB BF)" RIGHT_WITHOUT "\n"},
        CheckCase{"CtrlZEndMark",
                  {{".9.in", {Change::text, "2\n1 1\n100 100\n\x1a"}}},
                  "gradegen: .9.in: line 4, column 1: expected the end of the file, found a "
                  "Ctrl-Z end-of-file mark (0x1a)" RIGHT_WITHOUT "\n"},
        CheckCase{"EditedValue",
                  {{".8.in", {Change::text, "2\n1 2\n100 100\n"}}},
                  "gradegen: .8.in: line 2, column 3: expected '3', found '2'\n"},
        CheckCase{"CutShort",
                  {{".9.in", {Change::text, "2\n1"}}},
                  "gradegen: .9.in: line 2, column 2: expected a space, found the end of the "
                  "file\n"},
        // As Notepad saves a file where Enter was not pressed at its end.
        CheckCase{"LastLineEndCut",
                  {{".7.in", {Change::text, "2\n2 1\n100 100"}}},
                  "gradegen: .7.in: line 3, column 8: expected a line end, found the end of the "
                  "file: the last line has no line end; Notepad ends no last line by itself\n"},
        CheckCase{"EmptyFile", {{".10.out", {Change::text, ""}}}, "gradegen: .10.out: is empty\n"},
        CheckCase{"SeveralInTestOrder",
                  {{".10.out", {Change::missing}},
                   {".6.in", {Change::folder}},
                   {".8.out", {Change::text, "4000"}}},
                  "gradegen: .6.in: Is a directory\n"
                  "gradegen: .8.out: line 1, column 4: expected the end of the file, found "
                  "'0'" RIGHT_WITHOUT "\n"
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
    EXPECT_EQ(run.out, expected_err_here(".6.in: OK\n.6.out: OK\n.7.in: OK\n"
                                         "gradegen: .7.out: No such file or directory\n"
                                         ".8.in: OK\n.8.out: OK\n.9.in: OK\n.9.out: OK\n"
                                         ".10.in: OK\n.10.out: OK\n"));
}

// Where an editor saved some input files with the other line ends, no
// check takes them all: the run says so once, with the command that writes
// the folder anew with the kind that most have, which then mends it.
TEST_F(Generator, CheckOfMixedInputsGivesTheWayThatMendsThem)
{
    ASSERT_EQ(run_generator(folder.path()).status, 0);
    const std::string other = on_windows ? "LF" : "CR LF";
    const std::string asked = on_windows ? "CR LF" : "LF";
    std::string input = read_file(folder.path() / ".8.in");
    input = on_windows ? std::regex_replace(input, std::regex("\r\n"), "\n")
                       : std::regex_replace(input, std::regex("\n"), "\r\n");
    write_file(folder.path() / ".8.in", input);
    const Outcome run = run_generator(folder.path(), {"--check"});
    SCOPED_TRACE(describe("the check", run));
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = lines_of(run.err);
    ASSERT_EQ(lines.size(), 2U);
    // No check is offered: one with the other kind would find the rest wrong.
    const std::string asked_option = on_windows ? "crlf" : "lf";
    const std::string other_option = on_windows ? "lf" : "crlf";
    EXPECT_EQ(lines[0], "gradegen: .8.in: has " + other +
                            " line ends, where other input files have " + asked +
                            ": no check takes both (for a judge that wants " + asked +
                            ": gradegen --line-ends=" + asked_option +
                            " writes it anew; for one that wants " + other +
                            ": gradegen --line-ends=" + other_option + " writes it anew)");
    const std::string summary =
        "gradegen: 1 of the input files, .8.in, has " + other + " line ends, and 4 have " + asked +
        ": no check takes both; gradegen --line-ends=" + (on_windows ? "crlf" : "lf") +
        " writes the folder anew with " + asked;
    EXPECT_EQ(lines[1], summary);
    if (on_windows)
        return;
    std::smatch command;
    ASSERT_TRUE(std::regex_search(lines[1], command, std::regex("both; (gradegen [^ ]*) writes")));
    EXPECT_EQ(run_in_shell(folder.path(), command[1].str()), 0);
    EXPECT_EQ(run_generator(folder.path(), {"--check"}).status, 0);
    // The other way of the file's line mends the folder for the other judge.
    write_file(folder.path() / ".8.in", input);
    ASSERT_TRUE(std::regex_search(lines[0], command,
                                  std::regex("wants CR LF: (gradegen [^;)]*) writes it anew")));
    EXPECT_EQ(run_in_shell(folder.path(), command[1].str()), 0);
    EXPECT_EQ(run_generator(folder.path(), {"--check", "--line-ends=crlf"}).status, 0);
}

// Where as many inputs end their lines one way as the other, the folder is
// written anew with the kind that the check asked for.
TEST_F(Generator, CheckOfInputsMixedHalfAndHalfWritesTheKindAsked)
{
    ASSERT_EQ(run_generator(folder.path()).status, 0);
    const std::string other = on_windows ? "LF" : "CR LF";
    const std::string asked = on_windows ? "CR LF" : "LF";
    for (const char *name : {".7.in", ".8.in"}) {
        const std::string input = read_file(folder.path() / name);
        write_file(folder.path() / name, on_windows
                                             ? std::regex_replace(input, std::regex("\r\n"), "\n")
                                             : std::regex_replace(input, std::regex("\n"), "\r\n"));
    }
    write_file(folder.path() / ".6.in", "x");
    const Outcome run = run_generator(folder.path(), {"--check"});
    SCOPED_TRACE(describe("the check", run));
    const std::vector<std::string> lines = lines_of(run.err);
    ASSERT_FALSE(lines.empty());
    // No right input comes before .7.in, but one after it ends its lines
    // as asked, so no check with the other kind is offered there either.
    EXPECT_NE(run.err.find("gradegen: .7.in: has " + other +
                           " line ends, where other input files have " + asked),
              std::string::npos);
    EXPECT_EQ(lines.back(),
              "gradegen: 2 of the input files, .7.in among them, have " + other +
                  " line ends, and 2 have " + asked +
                  ": no check takes both; gradegen --line-ends=" + (on_windows ? "crlf" : "lf") +
                  " writes the folder anew with " + asked);
}

// A copy that made two of the ten files one, as a link between them does,
// is named so, as writing names it.
TEST_F(Generator, CheckNamesTwoFilesThatAreOne)
{
    if (on_windows)
        GTEST_SKIP() << "the link is made with Linux's call";
    make_folder(folder.path(), {});
    fs::remove(folder.path() / ".6.out");
    fs::create_symlink(".6.in", folder.path() / ".6.out");
    const Outcome run = run_generator(folder.path(), {"--check"});
    SCOPED_TRACE(describe("the check", run));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "gradegen: .6.out: is the same file as .6.in\n");
}

// The list of checked files that does not reach standard output fails the
// check, though every file is right.
TEST_F(Generator, CheckIntoFullOutputIsReported)
{
    make_folder(folder.path(), {});
    const Outcome run = run_generator(folder.path(), {"--check"}, {Console::full_output});
    SCOPED_TRACE(describe("the check", run));
    EXPECT_EQ(run.status, 1);
    // The listing leaves through the descriptor, whose errno gradegen.exe
    // words as Linux does.
    EXPECT_EQ(run.err, text("gradegen: standard output: No space left on device\n"));
}

// Where a copy put the data one folder down (cp -r data judge into a judge
// that was there), the check names that folder and the command that moves
// them up, which works as given.
TEST_F(Generator, NamesTheFolderInsideThatHoldsTheData)
{
    fs::create_directory(folder.path() / "data");
    ASSERT_EQ(run_generator(folder.path(), {"-C", "data"}).status, 0);
    // The setter's own test beside the ten, and another of that number in
    // the folder above: the move takes the ten alone, and replaces nothing.
    write_file(folder.path() / "data" / ".1.in", "1\n1\n1\n");
    write_file(folder.path() / ".1.in", "1\n2\n2\n");
    const Outcome checked = run_generator(folder.path(), {"--check"});
    SCOPED_TRACE(describe("the check", checked));
    std::string names;
    for (const char *name : test_files)
        names += on_windows ? std::string(" ") + name : std::string(" data/") + name;
    const std::string command =
        on_windows ? "robocopy data ." + names + " /mov" : "mv" + names + " .";
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.err, expected_err_here(each_missing() +
                                             "gradegen: none of the ten files is in this folder, "
                                             "but the folder data in it holds them all: move them "
                                             "up with " +
                                             command + "\n"));
    if (on_windows)
        return;
    EXPECT_EQ(run_in_shell(folder.path(), command), 0);
    EXPECT_EQ(run_generator(folder.path(), {"--check"}).status, 0);
    EXPECT_EQ(read_file(folder.path() / ".1.in"), "1\n2\n2\n");
    EXPECT_EQ(read_file(folder.path() / "data" / ".1.in"), "1\n1\n1\n");
}

} // namespace

namespace {

// Each damage of the ten gets its way back from where the user stands, and
// each way back, run as printed, mends it: then the check passes, and the
// folder holds the ten and nothing else.
TEST_F(Generator, EveryWayBackWorksAsPrinted)
{
    if (on_windows)
        GTEST_SKIP() << "the commands are for a POSIX shell here";
    const fs::path judge = folder.path() / "my judge";
    fs::create_directory(judge);
    ASSERT_EQ(run_generator(folder.path(), {"-C", "my judge"}).status, 0);
    write_file(judge / ".6.in", "\xef\xbb\xbf" + read_file(judge / ".6.in"));
    write_file(judge / ".7.out", "");
    fs::rename(judge / ".8.in", judge / ".8.in.txt");
    fs::rename(judge / ".9.out", judge / "9.out");
    const Outcome check = run_generator(folder.path(), {"--check", "-C", "my judge"});
    SCOPED_TRACE(describe("the check", check));
    const std::regex way_back(
        R"(: ((mv|gradegen) [^()]*) renames it$|\((gradegen [^()]*) writes it anew\)$)");
    int ways = 0;
    for (const std::string &line : lines_of(check.err)) {
        std::smatch command;
        ASSERT_TRUE(std::regex_search(line, command, way_back)) << line;
        const std::string typed = command[1].matched ? command[1].str() : command[3].str();
        EXPECT_EQ(run_in_shell(folder.path(), typed), 0) << typed;
        ++ways;
    }
    EXPECT_EQ(ways, 4);
    EXPECT_EQ(run_generator(folder.path(), {"--check", "-C", "my judge"}).status, 0);
    EXPECT_EQ(folder_contents(judge), expected_files());
}

} // namespace
