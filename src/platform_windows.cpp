// The platform's part of gradegen.exe on Windows, also as Wine runs it.
#include "platform.h"

#include "command_line.h"
#include "report.h"
#include "shown_letters.h"

#include "windows_calls.h"

#include "utf16.h"
#include "utf8.h"
#include "vocabulary.h"
#include "wrote_whole.h"

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>

void clear_error()
{
    errno = 0;
    _doserrno = 0;
}

void keep_last_error()
{
    _doserrno = GetLastError();
    errno =
        _doserrno == ERROR_FILE_NOT_FOUND || _doserrno == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
}

bool widened(const char *name, WideName &wide)
{
    const std::size_t count = utf16_of(name, std::strlen(name), wide.units, std::size(wide.units));
    if (count < std::size(wide.units))
        return true;
    SetLastError(count == SIZE_MAX ? ERROR_INVALID_NAME : ERROR_FILENAME_EXCED_RANGE);
    keep_last_error();
    return false;
}

// The C runtime maps several of Windows' reasons to one errno: a file that
// another program holds open without sharing, as spreadsheets do, would read
// "Permission denied", and its user would look for a missing right. Windows'
// own message says what is wrong, in the words that Windows uses, which may
// hold letters of the user's language.
FailureReason failure_reason()
{
    const int error = errno;
    const unsigned long code = _doserrno;
    FailureReason reason;
    (void)std::snprintf(reason.words, sizeof reason.words, "%s", std::strerror(error));
    // A failure of the runtime's own, with no Windows error behind it.
    if (code == 0)
        return reason;
    wchar_t words[512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, words, std::size(words), nullptr);
    while (length > 0 && std::wcschr(L".\r\n ", words[length - 1]) != nullptr)
        --length;
    static_assert(sizeof reason.words >= 4 * std::size(words), "room for any message's UTF-8");
    if (length > 0)
        (void)utf8_of(words, length, reason.words, sizeof reason.words);
    return reason;
}

void noted_failure(OpenedFile &file)
{
    const FailureReason reason = failure_reason();
    (void)std::snprintf(file.word, sizeof file.word, "%s", reason.words);
    file.why_not = system_reason;
}

// The C runtime's own, which fills the command line's words in UTF-16 (it is
// what a program with wmain starts with), parsed as the narrow ones are.
extern "C" int __wgetmainargs(int *argc, wchar_t ***argv, wchar_t ***environment,
                              int expand_wildcards, int *start_info);

// The words are kept to the end of the run, as the runtime keeps its own.
void utf8_command_line(int &argc, char **&argv)
{
    int count = 0;
    wchar_t **words = nullptr;
    wchar_t **environment = nullptr;
    int start_info = 0;
    if (__wgetmainargs(&count, &words, &environment, 0, &start_info) != 0 || count != argc)
        return;
    auto **const utf8_words = static_cast<char **>(std::calloc(count + 1, sizeof(char *)));
    if (utf8_words == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        const std::size_t units = std::wcslen(words[i]);
        const std::size_t length = utf8_of(words[i], units, nullptr, 0);
        utf8_words[i] = static_cast<char *>(std::malloc(length + 1));
        if (utf8_words[i] == nullptr)
            return;
        (void)utf8_of(words[i], units, utf8_words[i], length + 1);
    }
    argv = utf8_words;
}

// Messages and words are UTF-8 inside; wrote_text() gives them to Windows.
Encoding message_encoding()
{
    return Encoding::utf8;
}

// Where a run writes its lines: a console, which shows every letter that it
// is given in UTF-16, or a file or a pipe in the ANSI code page.
static bool is_console(HANDLE stream)
{
    DWORD console_mode = 0;
    return GetConsoleMode(stream, &console_mode) != 0;
}

// `line` in the ANSI code page, into `converted`: each letter as the code
// page has it, and one that it lacks escaped. Windows' best fit, which
// would write a look-alike (Omega for the Greek letter, a hyphen for a soft
// hyphen), is turned off, so that no line names a file that the user did not.
// The program makes its lines of whole letters only.
static std::size_t in_code_page(const char *line, std::size_t length, char *converted,
                                std::size_t room)
{
    const auto *const end = reinterpret_cast<const unsigned char *>(line + length);
    std::size_t size = 0;
    for (const auto *next = reinterpret_cast<const unsigned char *>(line);
         next < end && size + escaped_letter_room < room;) {
        const Utf8Letter letter = utf8_letter_at(next, end);
        if (letter.length <= 1) {
            converted[size++] = static_cast<char>(*next++);
            continue;
        }
        wchar_t units[2];
        const std::size_t count =
            utf16_of(reinterpret_cast<const char *>(next), letter.length, units, std::size(units));
        BOOL lacked = FALSE;
        const int written =
            count <= std::size(units)
                ? WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units, static_cast<int>(count),
                                      converted + size, static_cast<int>(room - size), nullptr,
                                      &lacked)
                : 0;
        if (written > 0 && lacked == FALSE)
            size += static_cast<std::size_t>(written);
        else {
            char escape[escaped_letter_room];
            escape_letter(letter.code, escape);
            size += static_cast<std::size_t>(
                std::snprintf(converted + size, room - size, "%s", escape));
        }
        next += letter.length;
    }
    return size;
}

bool wrote_text(int fd, const char *bytes, std::size_t length)
{
    const auto stream = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (is_console(stream)) {
        static wchar_t wide[message_capacity];
        const std::size_t count = utf16_of(bytes, length, wide, std::size(wide));
        DWORD written = 0;
        return count <= std::size(wide) &&
               WriteConsoleW(stream, wide, static_cast<DWORD>(count), &written, nullptr) != 0;
    }
    if (GetACP() == CP_UTF8)
        return wrote_whole(fd, bytes, length);
    // A letter escaped takes at most ten bytes, for two or more in UTF-8.
    static char converted[5 * message_capacity];
    return wrote_whole(fd, converted, in_code_page(bytes, length, converted, sizeof converted));
}

// Windows' descriptors are not made non-blocking.
bool waited_for_bytes(int /*fd*/)
{
    return false;
}

void read_standard_input_as_bytes()
{
    (void)_setmode(STDIN_FILENO, _O_BINARY);
}

// Windows names a file by its handle, from the \\?\ that lets a path pass
// its usual length: a drive's path, or \\?\UNC\ for a share's.
bool standard_input_file(char *path, std::size_t room)
{
    const auto input = reinterpret_cast<HANDLE>(_get_osfhandle(STDIN_FILENO));
    if (input == INVALID_HANDLE_VALUE || GetFileType(input) != FILE_TYPE_DISK)
        return false;
    WideName name;
    const DWORD units = GetFinalPathNameByHandleW(input, name.units, std::size(name.units),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (units == 0 || units >= std::size(name.units))
        return false;
    const wchar_t *start = name.units;
    std::size_t count = units;
    if (std::wcsncmp(start, L"\\\\?\\UNC\\", 8) == 0) {
        // \\?\UNC\server\share becomes \\server\share.
        name.units[6] = L'\\';
        start += 6;
        count -= 6;
    } else if (std::wcsncmp(start, L"\\\\?\\", 4) == 0) {
        start += 4;
        count -= 4;
    }
    return utf8_of(start, count, path, room) < room;
}

// A word as it is written inside cmd's double quotes, into `quoted` of
// `room` bytes, as snprintf would: the length of the whole. Before a quote
// that closes, a backslash would escape it, as the C runtime reads a
// command line: the backslashes there are doubled. cmd expands a %NAME%
// even in quotes: each % stands outside them, so that what lies between two
// holds a quote, which no variable's name holds.
class InCmdQuotes {
  public:
    InCmdQuotes(char *quoted, std::size_t room) : quoted_(quoted), room_(room) {}

    void add(const char *text, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i, ++length_)
            if (length_ + 1 < room_)
                quoted_[length_] = text[i];
    }
    void add(const char *text) { add(text, std::strlen(text)); }

    // The letter at `c` as written, or a % outside the quotes.
    void add_letter(const char *c, const char *as_written)
    {
        if (*c == '%')
            add_quote("\"%\"");
        else
            add(as_written);
        backslashes_ = *c == '\\' ? backslashes_ + 1 : 0;
    }

    // A quote, after the backslashes before it doubled.
    void add_quote(const char *quote)
    {
        for (; backslashes_ > 0; --backslashes_)
            add("\\");
        add(quote);
    }

    std::size_t ended()
    {
        if (room_ > 0)
            quoted_[length_ < room_ ? length_ : room_ - 1] = '\0';
        return length_;
    }

  private:
    char *quoted_;
    std::size_t room_;
    std::size_t length_ = 0;
    std::size_t backslashes_ = 0;
};

// cmd and PowerShell take a word in double quotes whole (see InCmdQuotes).
// A letter that does not show as it stands cannot be given to cmd: it is
// written escaped, and the word is inexact. A word past ASCII is quoted, too:
// a log in a code page that lacks a letter escapes it as <U+HHHH>, which
// cmd must not take for a redirection.
std::size_t shell_quoted(const char *word, char *quoted, std::size_t room)
{
    const char *const end = word + std::strlen(word);
    bool plain = *word != '\0';
    bool exact = true;
    for (const char *c = word; c < end;) {
        const ShownLetter letter = shown_letter_at(c, end);
        plain = plain && letter.as_itself && static_cast<unsigned char>(*c) < 0x80 &&
                std::strchr(" \t&|<>^()%!,;=\"'`$@{}", *c) == nullptr;
        exact = exact && letter.as_itself;
        c += letter.length;
    }
    InCmdQuotes written(quoted, room);
    const char mark[] = {inexact_mark, '\0'};
    if (!exact)
        written.add(mark);
    if (!plain)
        written.add("\"");
    for (const char *c = word; c < end;) {
        const ShownLetter letter = shown_letter_at(c, end);
        char as_is[5] = {};
        std::memcpy(as_is, c, std::min<std::size_t>(letter.length, 4));
        written.add_letter(c, letter.as_itself ? as_is : letter.escape);
        c += letter.length;
    }
    if (!plain)
        written.add_quote("\"");
    return written.ended();
}

// Whether the letter at `c`, of `length` bytes, is one of PowerShell's
// single quotes: ' and its look-alikes U+2018 to U+201B.
static bool powershell_single_quote(const char *c, std::size_t length)
{
    const auto byte = [c](int i) { return static_cast<unsigned char>(c[i]); };
    return *c == '\'' || (length == 3 && byte(0) == 0xe2 && byte(1) == 0x80 && byte(2) >= 0x98 &&
                          byte(2) <= 0x9b);
}

// The path inside PowerShell's single quotes, in a command that cmd reads
// in double quotes: each of PowerShell's single quotes doubled, each % put
// outside cmd's quotes as shell_quoted() puts it, and a letter that does not
// show as it stands escaped, which makes the command inexact.
static std::size_t powershell_quoted(const char *path, char *quoted, std::size_t room)
{
    const char *const end = path + std::strlen(path);
    InCmdQuotes written(quoted, room);
    for (const char *c = path; c < end;) {
        const ShownLetter letter = shown_letter_at(c, end);
        char as_is[9] = {};
        const std::size_t bytes = std::min<std::size_t>(letter.length, 4);
        std::memcpy(as_is, c, bytes);
        if (powershell_single_quote(c, letter.length))
            std::memcpy(as_is + bytes, c, bytes);
        if (!letter.as_itself) {
            const char mark[] = {inexact_mark, '\0'};
            written.add(mark);
        }
        written.add_letter(c, letter.as_itself ? as_is : letter.escape);
        c += letter.length;
    }
    return written.ended();
}

// cmd's echo ends each line with CR LF; PowerShell writes LF alone.
std::size_t file_writing_command(const char *const lines[], std::size_t count, LineEnds line_ends,
                                 const char *path, char *command, std::size_t room)
{
    std::size_t length = 0;
    const auto rest = [&] { return std::min(length, room); };
    const auto add = [&](const char *text) {
        length +=
            static_cast<std::size_t>(std::snprintf(command + rest(), room - rest(), "%s", text));
    };
    if (line_ends == LineEnds::crlf) {
        add("(");
        // An empty line is echo., as echo alone prints whether echo is on.
        for (std::size_t i = 0; i < count; ++i) {
            add(i == 0 ? "echo" : "&echo");
            add(*lines[i] == '\0' ? "." : " ");
            add(lines[i]);
        }
        add(")> ");
        return length + shell_quoted(path, command + rest(), room - rest());
    }
    add("powershell -NoProfile -Command \"[IO.File]::WriteAllText('");
    length += powershell_quoted(path, command + rest(), room - rest());
    add("', \\\"");
    for (std::size_t i = 0; i < count; ++i) {
        add(lines[i]);
        add("`n");
    }
    add("\\\")\"");
    return length;
}

// No Windows name holds a double quote.
bool word_kept_a_quote(const char *word)
{
    return std::strchr(word, '"') != nullptr;
}

bool entered_folder(const char *name)
{
    WideName wide;
    return widened(name, wide) && _wchdir(wide.units) == 0;
}

// Opens `name` as a descriptor only where it is a file on a disk, with
// Windows' own reason where it cannot: a folder at the name fails the
// opening as Windows says it (access denied), whether to write or to read.
static OpenedFile opened_regular_file(const char *name, DWORD access, DWORD sharing,
                                      DWORD disposition, int mode)
{
    OpenedFile opened;
    clear_error();
    WideName wide;
    if (!widened(name, wide)) {
        noted_failure(opened);
        return opened;
    }
    const HANDLE file = CreateFileW(wide.units, access, sharing, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        keep_last_error();
        opened.nothing_there = _doserrno == ERROR_FILE_NOT_FOUND;
        noted_failure(opened);
        return opened;
    }
    // A file that was there may have been reached through a link: a file
    // just made has its one name.
    const bool was_there = disposition == OPEN_EXISTING || GetLastError() == ERROR_ALREADY_EXISTS;
    const DWORD attributes = was_there ? GetFileAttributesW(wide.units) : INVALID_FILE_ATTRIBUTES;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file) != FILE_TYPE_DISK) {
        opened.why_not = "Not a regular file";
    } else if (GetFileInformationByHandle(file, &information) == 0) {
        keep_last_error();
        noted_failure(opened);
    }
    // Binary mode, so that every byte is as written and read.
    if (opened.why_not == nullptr)
        opened.fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), mode | _O_BINARY);
    if (opened.fd < 0) {
        if (opened.why_not == nullptr)
            noted_failure(opened);
        (void)CloseHandle(file);
        return opened;
    }
    opened.identity = {information.dwVolumeSerialNumber,
                       (std::uint64_t{information.nFileIndexHigh} << 32U) |
                           information.nFileIndexLow};
    opened.size = (std::uint64_t{information.nFileSizeHigh} << 32U) | information.nFileSizeLow;
    opened.may_have_other_names =
        information.nNumberOfLinks > 1 ||
        (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
    return opened;
}

OpenedFile opened_data_file(const char *name)
{
    // Others may read the file while it is written, but not write it.
    return opened_regular_file(name, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS, _O_WRONLY);
}

// Windows opens a name only once either way, and judges what it opened.
OpenedFile opened_for_reading(const char *name, bool /*found_regular*/)
{
    return opened_regular_file(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               OPEN_EXISTING, _O_RDONLY);
}

bool leads_to(const char *name, const FileIdentity &identity)
{
    WideName wide;
    if (!widened(name, wide))
        return false;
    const HANDLE file =
        CreateFileW(wide.units, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool same = GetFileInformationByHandle(file, &information) != 0 &&
                      information.dwVolumeSerialNumber == identity.volume &&
                      ((std::uint64_t{information.nFileIndexHigh} << 32U) |
                       information.nFileIndexLow) == identity.index;
    (void)CloseHandle(file);
    return same;
}

// Windows follows a reparse point to its end itself, and names the file
// that it opened there.
bool final_path(const char *name, char *path, std::size_t room)
{
    WideName wide;
    if (!widened(name, wide))
        return false;
    const DWORD attributes = GetFileAttributesW(wide.units);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        const int length = std::snprintf(path, room, "%s", name);
        return length >= 0 && static_cast<std::size_t>(length) < room;
    }
    const HANDLE file =
        CreateFileW(wide.units, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    static WideName reached;
    const DWORD count = GetFinalPathNameByHandleW(file, reached.units, std::size(reached.units),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    (void)CloseHandle(file);
    return count > 0 && count < std::size(reached.units) &&
           utf8_of(reached.units, count, path, room) < room;
}

const bool names_ignore_case = true;

// The attributes of what stands at `name`, or INVALID_FILE_ATTRIBUTES.
static DWORD attributes_at(const wchar_t *name)
{
    return GetFileAttributesW(name);
}

static bool regular_file_at(const wchar_t *name)
{
    const DWORD attributes = attributes_at(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool regular_file_at(const char *name)
{
    WideName wide;
    return widened(name, wide) && regular_file_at(wide.units);
}

bool anything_at(const char *name)
{
    WideName wide;
    return widened(name, wide) && attributes_at(wide.units) != INVALID_FILE_ATTRIBUTES;
}

bool folder_holding(const char *const names[], std::size_t count, char *found, std::size_t room)
{
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileW(L"*", &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool holds = false;
    do {
        const std::size_t units = std::wcslen(entry.cFileName);
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            std::wcscmp(entry.cFileName, L".") == 0 || std::wcscmp(entry.cFileName, L"..") == 0)
            continue;
        // The folder's name, a separator, and a name of the ten files.
        wchar_t path[std::size(entry.cFileName) + sizeof "\\.10.out"];
        std::wmemcpy(path, entry.cFileName, units);
        path[units] = L'\\';
        std::size_t held = 0;
        for (; held < count; ++held) {
            const std::size_t length = std::strlen(names[held]);
            if (utf16_of(names[held], length, path + units + 1, std::size(path) - units - 1) !=
                    length ||
                !regular_file_at(path))
                break;
        }
        if (held == count && utf8_of(entry.cFileName, units, found, room) < room) {
            holds = true;
            break;
        }
    } while (FindNextFileW(search, &entry) != 0);
    (void)FindClose(search);
    return holds;
}

bool is_absolute_path(const char *path)
{
    return path[0] == '\\' || path[0] == '/' || (path[0] != '\0' && path[1] == ':');
}

const char path_separator = '\\';
const char byte_escape[] = "<0x%02X>";
const char letter_escape[] = "<U+%04lX>";

// PowerShell reads the file and writes it mended beside, which then takes
// its place through .NET's File.Replace. ReadAllText takes a byte-order
// mark for the text's encoding and leaves it out, and WriteAllText writes
// UTF-8 without one.
const char *mending_format(Mending mending)
{
    switch (mending) {
    case Mending::lf_line_ends:
        return "powershell -NoProfile -Command \"$text = [IO.File]::ReadAllText('%s')"
               ".Replace(\\\"`r`n\\\", \\\"`n\\\"); [IO.File]::WriteAllText('%s', $text); "
               "[IO.File]::Replace('%s', '%s', $null)\"";
    case Mending::crlf_line_ends:
        return "powershell -NoProfile -Command \"$text = [IO.File]::ReadAllText('%s')"
               ".Replace(\\\"`n\\\", \\\"`r`n\\\"); [IO.File]::WriteAllText('%s', $text); "
               "[IO.File]::Replace('%s', '%s', $null)\"";
    case Mending::without_mark:
    case Mending::as_utf8:
        return "powershell -NoProfile -Command \"$text = [IO.File]::ReadAllText('%s'); "
               "[IO.File]::WriteAllText('%s', $text); [IO.File]::Replace('%s', '%s', $null)\"";
    }
    return "";
}

std::size_t mending_quoted(const char *path, char *quoted, std::size_t room)
{
    return powershell_quoted(path, quoted, room);
}

// robocopy moves the files named, and nothing else, from one folder into
// another.
std::size_t moving_command(const char *from, const char *to, const char *const names[],
                           std::size_t count, char *command, std::size_t room)
{
    std::size_t length = 0;
    const auto rest = [&] { return std::min(length, room); };
    const auto add = [&](const char *text) {
        length +=
            static_cast<std::size_t>(std::snprintf(command + rest(), room - rest(), "%s", text));
    };
    add("robocopy ");
    length += shell_quoted(from, command + rest(), room - rest());
    add(" ");
    length += shell_quoted(to, command + rest(), room - rest());
    for (std::size_t i = 0; i < count; ++i) {
        add(" ");
        add(names[i]);
    }
    add(" /mov");
    return length;
}

// Windows' own copies keep names that begin with a full stop; tools from
// elsewhere, such as cp DIR/* or zip * in a Unix shell, leave them out.
// cmd and PowerShell hand a program its * as it stands.
const bool shell_globs_names = false;

// The letter after the one at `name`, a UTF-8 name.
static const char *next_letter(const char *name)
{
    do
        ++name;
    while ((static_cast<unsigned char>(*name) & 0xC0U) == 0x80U);
    return name;
}

// Whether `name` matches `pattern`, where * stands for any letters and ?
// for one, and case does not count for ASCII letters, as in Windows' names.
// Windows' own search matches a file's short name, too (*.in finds
// x.info as X~1.INF does not, but *.htm finds x.html): each match is held
// against its long name here. Only the last * met is ever tried again, one
// letter further on: whatever an earlier one took, a later one can take
// too, so the time grows with the product of the lengths at most, not
// exponentially with the stars.
static bool matches(const char *pattern, const char *name)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    const char *after_star = nullptr;
    const char *star_took_to = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            after_star = ++pattern;
            star_took_to = name;
        } else if (*pattern == '?') {
            ++pattern;
            name = next_letter(name);
        } else if (*pattern != '\0' && lower(*pattern) == lower(*name)) {
            ++pattern;
            ++name;
        } else if (after_star != nullptr) {
            pattern = after_star;
            name = star_took_to = next_letter(star_took_to);
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// The words of a command line as they grow, kept to the end of the run.
struct Words {
    char **list = nullptr;
    int count = 0;
    int room = 0;
};

static bool pushed(Words &words, char *word)
{
    if (words.count == words.room) {
        const int room = words.room * 2 + 16;
        auto **const list = static_cast<char **>(
            std::realloc(words.list, sizeof(char *) * static_cast<std::size_t>(room + 1)));
        if (list == nullptr)
            return false;
        words.list = list;
        words.room = room;
    }
    words.list[words.count++] = word;
    words.list[words.count] = nullptr;
    return true;
}

// Adds the names that `pattern` matches in its folder, each after that
// folder's part of the pattern, sorted.
static void add_matches(const char *pattern, Words &words)
{
    const char *base = pattern;
    for (const char *c = pattern; *c != '\0'; ++c)
        if (*c == '\\' || *c == '/' || *c == ':')
            base = c + 1;
    const auto folder = static_cast<std::size_t>(base - pattern);
    static WideName wide;
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        widened(pattern, wide) ? FindFirstFileW(wide.units, &found) : INVALID_HANDLE_VALUE;
    const int first = words.count;
    for (bool more = search != INVALID_HANDLE_VALUE; more;
         more = FindNextFileW(search, &found) != 0) {
        const std::size_t units = std::wcslen(found.cFileName);
        const std::size_t length = utf8_of(found.cFileName, units, nullptr, 0);
        auto *const word = static_cast<char *>(std::malloc(folder + length + 1));
        if (word == nullptr)
            break;
        std::memcpy(word, pattern, folder);
        (void)utf8_of(found.cFileName, units, word + folder, length + 1);
        const bool dots =
            std::strcmp(word + folder, ".") == 0 || std::strcmp(word + folder, "..") == 0;
        if (dots || !matches(base, word + folder) || !pushed(words, word))
            std::free(word);
    }
    if (search != INVALID_HANDLE_VALUE)
        (void)FindClose(search);
    std::sort(words.list + first, words.list + words.count,
              [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
}

int expanded_file_patterns(int &argc, char **&argv)
{
    Words words;
    int unmatched = 0;
    bool after_end = false;
    int next = next_file(argc, argv, 1, after_end);
    for (int i = 0; i < argc; ++i) {
        const bool pattern = i == next && std::strpbrk(argv[i], "*?") != nullptr;
        if (i == next)
            next = next_file(argc, argv, i + 1, after_end);
        const int before = words.count;
        if (pattern)
            add_matches(argv[i], words);
        if (pattern && words.count == before) {
            report(argv[i], "no file matches it");
            ++unmatched;
        }
        if (!pattern && !pushed(words, argv[i]))
            return 0;
    }
    argc = words.count;
    argv = words.list;
    return unmatched;
}

const char rename_command[] = "move %q %q";

const char whole_folder_copy[] =
    "a copy made by a tool from Unix, such as a zip of *, leaves out names that begin with a "
    "full stop, which Explorer shows: copy the folder DIR of the data whole, with robocopy DIR "
    "%q /e";

bool emptied(int fd)
{
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    LARGE_INTEGER start{};
    if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(file) != 0)
        return true;
    keep_last_error();
    return false;
}

HANDLE opened_folder(const char *path)
{
    WideName wide;
    if (!widened(path, wide))
        return INVALID_HANDLE_VALUE;
    return CreateFileW(wide.units, FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool file_identity(const char *name, FileIdentity &identity, bool &regular)
{
    const HANDLE opened = opened_folder(name);
    if (opened == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(opened, &information) != 0;
    (void)CloseHandle(opened);
    identity = {information.dwVolumeSerialNumber,
                (std::uint64_t{information.nFileIndexHigh} << 32U) | information.nFileIndexLow};
    regular = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return known;
}

// Windows has no file size limit.
std::uint64_t file_size_limit()
{
    return UINT64_MAX;
}

std::size_t terminal_columns()
{
    CONSOLE_SCREEN_BUFFER_INFO console{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &console) != 0 &&
        console.srWindow.Right > console.srWindow.Left)
        return static_cast<std::size_t>(console.srWindow.Right - console.srWindow.Left + 1);
    return 0;
}
