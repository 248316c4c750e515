// The platform's part of gradegen.exe on Windows, also as Wine runs it.
#include "platform.h"

#include "vocabulary.h"
#include "wrote_whole.h"

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

void clear_error()
{
    errno = 0;
    _doserrno = 0;
}

// Whether standard error is a console, which shows every letter that it
// is given in UTF-16, whatever its code page.
static bool errors_to_console()
{
    DWORD console_mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &console_mode) != 0;
}

// Messages for a console are made in UTF-8 and written in UTF-16; to a file
// or a pipe, programs of this kind write the ANSI code page.
static UINT message_code_page()
{
    return errors_to_console() ? CP_UTF8 : CP_ACP;
}

using MessageBuffer = char[1024];

// UTF-16 words in the code page of messages, in `message`; null when they
// cannot be.
static const char *in_message_code_page(const wchar_t *words, int length, MessageBuffer &message)
{
    const int size = length == 0
                         ? 0
                         : WideCharToMultiByte(message_code_page(), 0, words, length, message,
                                               sizeof message - 1, nullptr, nullptr);
    if (size <= 0)
        return nullptr;
    message[size] = '\0';
    return message;
}

// The C runtime maps several of Windows' reasons to one errno: a file that
// another program holds open without sharing, as spreadsheets do, would read
// "Permission denied", and its user would look for a missing right. Windows'
// own message says what is wrong, in the words that Windows uses, which may
// hold letters of the user's language.
const char *failure_reason()
{
    const int error = errno;
    const unsigned long code = _doserrno;
    // A failure of the runtime's own, with no Windows error behind it.
    if (code == 0)
        return std::strerror(error);
    wchar_t words[512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, words, std::size(words), nullptr);
    while (length > 0 && std::wcschr(L".\r\n ", words[length - 1]) != nullptr)
        --length;
    static MessageBuffer reason;
    const char *message = in_message_code_page(words, static_cast<int>(length), reason);
    return message != nullptr ? message : std::strerror(error);
}

// Messages are in a code page, where every byte may be a letter, or in
// UTF-8 for a console.
Encoding message_encoding()
{
    return errors_to_console() ? Encoding::utf8 : Encoding::code_page;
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

bool wrote_message(const char *bytes, std::size_t length)
{
    if (!errors_to_console())
        return wrote_whole(STDERR_FILENO, bytes, length);
    static wchar_t wide[message_capacity];
    const int count = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(length), wide,
                                          static_cast<int>(std::size(wide)));
    DWORD written = 0;
    return count > 0 && WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), wide,
                                      static_cast<DWORD>(count), &written, nullptr) != 0;
}

// cmd and PowerShell take a word in double quotes whole. Before the closing
// quote, a backslash would escape it, as the C runtime reads a command line:
// the backslashes there are doubled.
std::size_t shell_quoted(const char *word, char *quoted, std::size_t room)
{
    bool plain = *word != '\0';
    for (const char *c = word; *c != '\0' && plain; ++c)
        plain = std::strchr(" \t&|<>^()%!,;=\"'`$@{}", *c) == nullptr;
    std::size_t length = 0;
    const auto add = [&](char c) {
        if (length + 1 < room)
            quoted[length] = c;
        ++length;
    };
    if (!plain)
        add('"');
    for (const char *c = word; *c != '\0'; ++c) {
        add(*c);
        const bool ends_in_backslashes = std::strspn(c, "\\") == std::strlen(c);
        if (!plain && *c == '\\' && ends_in_backslashes)
            add('\\');
    }
    if (!plain)
        add('"');
    if (room > 0)
        quoted[length < room ? length : room - 1] = '\0';
    return length;
}

// The C runtime's own, which fills the command line's words in UTF-16 (it is
// what a program with wmain starts with). A name's letters that the ANSI
// code page lacks reach the narrow arguments as '?'.
extern "C" int __wgetmainargs(int *argc, wchar_t ***argv, wchar_t ***environment,
                              int expand_wildcards, int *start_info);

// The UTF-16 form of argv[word], or null where the runtime cannot give it.
static const wchar_t *wide_word(int word)
{
    int count = 0;
    wchar_t **words = nullptr;
    wchar_t **environment = nullptr;
    int start_info = 0;
    if (__wgetmainargs(&count, &words, &environment, 0, &start_info) != 0 || word >= count)
        return nullptr;
    return words[word];
}

// The narrow word's first `start` bytes are ASCII (an option's name), so
// they are as many UTF-16 units.
const char *word_for_message(char **argv, int word, std::size_t start)
{
    if (const wchar_t *wide = wide_word(word)) {
        const wchar_t *name = wide + start;
        static MessageBuffer shown_name;
        if (const char *shown =
                in_message_code_page(name, static_cast<int>(std::wcslen(name)), shown_name))
            return shown;
    }
    return argv[word] + start;
}

// No Windows name holds a double quote.
bool word_kept_a_quote(const char *word)
{
    return std::strchr(word, '"') != nullptr;
}

bool entered_folder(char **argv, int word, std::size_t start)
{
    if (const wchar_t *wide = wide_word(word))
        return _wchdir(wide + start) == 0;
    return chdir(argv[word] + start) == 0;
}

// Keeps Windows' reason for the call that just failed, for failure_reason(),
// and in errno the C runtime's kind of it.
static void keep_last_error()
{
    _doserrno = GetLastError();
    errno =
        _doserrno == ERROR_FILE_NOT_FOUND || _doserrno == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
}

// Opens `name` as a descriptor only where it is a file on a disk, with
// Windows' own reason where it cannot: a folder at the name fails the
// opening as Windows says it (access denied), whether to write or to read.
static OpenedFile opened_regular_file(const char *name, DWORD access, DWORD sharing,
                                      DWORD disposition, int mode)
{
    OpenedFile opened;
    clear_error();
    const HANDLE file =
        CreateFileA(name, access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        keep_last_error();
        opened.nothing_there = _doserrno == ERROR_FILE_NOT_FOUND;
        opened.why_not = failure_reason();
        return opened;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file) != FILE_TYPE_DISK) {
        opened.why_not = "Not a regular file";
    } else if (GetFileInformationByHandle(file, &information) == 0) {
        keep_last_error();
        opened.why_not = failure_reason();
    }
    // Binary mode, so that every byte is as written and read.
    if (opened.why_not == nullptr)
        opened.fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), mode | _O_BINARY);
    if (opened.fd < 0) {
        if (opened.why_not == nullptr)
            opened.why_not = failure_reason();
        (void)CloseHandle(file);
        return opened;
    }
    opened.identity = {information.dwVolumeSerialNumber,
                       (std::uint64_t{information.nFileIndexHigh} << 32U) |
                           information.nFileIndexLow};
    return opened;
}

OpenedFile opened_data_file(const char *name)
{
    // Others may read the file while it is written, but not write it.
    return opened_regular_file(name, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS, _O_WRONLY);
}

OpenedFile opened_for_reading(const char *name)
{
    return opened_regular_file(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               OPEN_EXISTING, _O_RDONLY);
}

bool leads_to(const char *name, const FileIdentity &identity)
{
    const HANDLE file = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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

bool regular_file_at(const char *name)
{
    const DWORD attributes = GetFileAttributesA(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool anything_at(const char *name)
{
    return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

bool folder_holding(const char *const names[], std::size_t count, char *found, std::size_t room)
{
    WIN32_FIND_DATAA entry{};
    const HANDLE search = FindFirstFileA("*", &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool holds = false;
    do {
        const std::size_t length = std::strlen(entry.cFileName);
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            std::strcmp(entry.cFileName, ".") == 0 || std::strcmp(entry.cFileName, "..") == 0 ||
            length >= room)
            continue;
        std::size_t held = 0;
        for (; held < count; ++held) {
            char path[MAX_PATH + sizeof "\\.10.out"];
            (void)std::snprintf(path, sizeof path, "%s\\%s", entry.cFileName, names[held]);
            if (!regular_file_at(path))
                break;
        }
        if (held == count) {
            std::memcpy(found, entry.cFileName, length + 1);
            holds = true;
            break;
        }
    } while (FindNextFileA(search, &entry) != 0);
    (void)FindClose(search);
    return holds;
}

bool is_absolute_path(const char *path)
{
    return path[0] == '\\' || path[0] == '/' || (path[0] != '\0' && path[1] == ':');
}

const char path_separator = '\\';

// robocopy moves the files of a folder, and leaves its folders.
const char move_up_command[] = "robocopy %q %q /mov";

// Windows' own copies keep names that begin with a full stop; tools from
// elsewhere, such as cp DIR/* or zip * in a Unix shell, leave them out.
// cmd and PowerShell hand a program its * as it stands.
const bool shell_globs_names = false;

const char rename_command[] = "move %q %q";

const char whole_folder_copy[] = "robocopy, its name and then %q";

bool emptied(int fd)
{
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    LARGE_INTEGER start{};
    if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(file) != 0)
        return true;
    keep_last_error();
    return false;
}

// The file or folder at `path`, opened only to know it, or
// INVALID_HANDLE_VALUE.
static HANDLE opened_folder(const char *path)
{
    return CreateFileA(path, FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool file_identity(const char *name, FileIdentity &identity)
{
    const HANDLE opened = opened_folder(name);
    if (opened == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(opened, &information) != 0;
    (void)CloseHandle(opened);
    identity = {information.dwVolumeSerialNumber,
                (std::uint64_t{information.nFileIndexHigh} << 32U) | information.nFileIndexLow};
    return known;
}

// The folder's identity, its volume's serial number and its file index,
// names a mutex that every run in that folder shares, however the folder is
// spelt: by another drive letter, a UNC path, subst or a junction. A mutex
// holds no file in the folder and goes with the last run that has it, even
// one that was killed. Checks take it as writers do: they are short, and
// Windows has no shared form of it. Where the mutex cannot be had,
// failure_reason() tells why.
// A mutex that a thread owns may be waited for again, so a folder named
// twice is held once all the same.
HeldFolder held_folder(Hold /*hold*/, const char *path)
{
    HeldFolder held;
    clear_error();
    const HANDLE folder = opened_folder(path);
    if (folder == INVALID_HANDLE_VALUE) {
        keep_last_error();
        return held;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(folder, &information) != 0;
    if (!known)
        keep_last_error();
    (void)CloseHandle(folder);
    if (!known)
        return held;
    wchar_t name[64];
    (void)swprintf(name, std::size(name), L"Global\\gradegen-folder-%08lx-%08lx%08lx",
                   information.dwVolumeSerialNumber, information.nFileIndexHigh,
                   information.nFileIndexLow);
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (mutex == nullptr) {
        keep_last_error();
        return held;
    }
    // The mutex is let go by let_go(), or when the process ends.
    const DWORD waited = WaitForSingleObject(mutex, folder_wait_seconds * 1000);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        held.hold = FolderHold::held;
        held.kept[0] = reinterpret_cast<std::intptr_t>(mutex);
        return held;
    }
    (void)CloseHandle(mutex);
    held.hold = FolderHold::held_by_another;
    return held;
}

// Windows does not say who owns a named mutex.
bool folder_holder(const char * /*path*/, FolderHolder & /*holder*/)
{
    return false;
}

void let_go(HeldFolder &folder)
{
    if (folder.kept[0] != -1) {
        const auto mutex = reinterpret_cast<HANDLE>(folder.kept[0]);
        (void)ReleaseMutex(mutex);
        (void)CloseHandle(mutex);
    }
    folder.kept[0] = -1;
}

// Windows has no file size limit.
std::uint64_t file_size_limit()
{
    return UINT64_MAX;
}

// A console's Ctrl+C ends the run through its console control handler,
// which gradegen leaves as it is.
void catch_stops() {}

void start_of_file() {}

int end_of_file()
{
    return 0;
}

void honour_stop(int signal)
{
    _exit(128 + signal);
}

const char *stop_words(int /*signal*/)
{
    return "Stopped";
}
