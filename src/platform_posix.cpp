// The platform's part of gradegen on POSIX systems.
#include "platform.h"

#include "shown_letters.h"

#include "wrote_whole.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <iterator>
#include <string_view>

// Standard input is read as bytes already.
void read_standard_input_as_bytes() {}

// Linux names the file of a descriptor in /proc; the name is taken only
// where it still leads to that file, not to one put there since, nor to a
// file deleted meanwhile, whose name there ends in " (deleted)".
bool standard_input_file(char *path, std::size_t room)
{
    struct stat input {};
    if (room == 0 || fstat(STDIN_FILENO, &input) != 0 || !S_ISREG(input.st_mode))
        return false;
    const ssize_t length = readlink("/proc/self/fd/0", path, room - 1);
    if (length <= 0 || path[0] != '/')
        return false;
    path[length] = '\0';
    struct stat named {};
    return static_cast<std::size_t>(length) < room - 1 && stat(path, &named) == 0 &&
           named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

bool waited_for_bytes(int fd)
{
    pollfd wanted{fd, POLLIN, 0};
    int ready = 0;
    while ((ready = poll(&wanted, 1, -1)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

bool wrote_text(int fd, const char *bytes, std::size_t length)
{
    return wrote_whole(fd, bytes, length);
}

// The words are the bytes that the system passed.
void utf8_command_line(int & /*argc*/, char **& /*argv*/) {}

void clear_error()
{
    errno = 0;
}

// Straight into the file's word, so that opening a file needs little stack.
void noted_failure(OpenedFile &file)
{
    (void)std::snprintf(file.word, sizeof file.word, "%s", std::strerror(errno));
    file.why_not = system_reason;
}

FailureReason failure_reason()
{
    FailureReason reason;
    (void)std::snprintf(reason.words, sizeof reason.words, "%s", std::strerror(errno));
    return reason;
}

// The locale's character set, by the name of the locale that the user's
// environment chooses for characters (LC_ALL, LC_CTYPE, LANG, as setlocale
// chooses it): a statically linked program cannot load the locale itself,
// and the name tells the character set, as in "C.UTF-8" or "fr_FR.utf8".
static Encoding encoding_of_locale()
{
    const char *name = nullptr;
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if ((name = std::getenv(variable)) != nullptr && *name != '\0')
            break;
    const char *const codeset = name != nullptr ? std::strchr(name, '.') : nullptr;
    if (codeset == nullptr)
        return Encoding::other;
    std::size_t letters = 0;
    char folded[sizeof "utf8"] = {};
    for (const char *c = codeset + 1; *c != '\0' && *c != '@'; ++c) {
        if (*c == '-')
            continue;
        if (letters == sizeof folded - 1)
            return Encoding::other;
        folded[letters++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return std::strcmp(folded, "utf8") == 0 ? Encoding::utf8 : Encoding::other;
}

// Told once, when a message first needs it; a static with an initializer
// would need the C++ library's guard.
Encoding message_encoding()
{
    static bool known = false;
    static Encoding encoding = Encoding::other;
    if (!known) {
        encoding = encoding_of_locale();
        known = true;
    }
    return encoding;
}

namespace {

// Whether every letter of `word` shows on a terminal as it stands, as a
// shell's single quotes keep it.
bool shows_as_it_stands(const char *word)
{
    const char *const end = word + std::strlen(word);
    for (const char *c = word; c < end;) {
        const ShownLetter letter = shown_letter_at(c, end);
        if (!letter.as_itself && *c != '\\')
            return false;
        c += letter.length;
    }
    return true;
}

// The word as printf's format in single quotes: a letter that does not
// show as it stands is written byte by byte in octal, which printf turns
// back into those bytes, whatever the locale.
template <typename Add> void add_printf_format(const char *word, Add add)
{
    const char *const end = word + std::strlen(word);
    for (const char *c = word; c < end;) {
        const ShownLetter letter = shown_letter_at(c, end);
        for (std::size_t i = 0; i < letter.length; ++i, ++c) {
            char octal[8];
            (void)std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(*c));
            const char as_is[] = {*c, '\0'};
            add(*c == '\''         ? "'\\''"
                : *c == '%'        ? "%%"
                : *c == '\\'       ? "\\\\"
                : letter.as_itself ? as_is
                                   : octal);
        }
    }
}

// The word in single quotes, where every byte is itself but the quote,
// which ends them, stands alone escaped and begins them again.
template <typename Add> void add_single_quoted(const char *word, Add add)
{
    add("'");
    for (const char *c = word; *c != '\0'; ++c) {
        const char letter[] = {*c, '\0'};
        add(*c == '\'' ? "'\\''" : letter);
    }
    add("'");
}

} // namespace

// A plain word stands as it is; one that shows as it stands goes in single
// quotes, where every byte is itself but the quote; any other is made by
// printf from its format, in a command substitution, which loses the line
// ends that end it: such a word is inexact.
std::size_t shell_quoted(const char *word, char *quoted, std::size_t room)
{
    bool plain = *word != '\0';
    for (const char *c = word; *c != '\0' && plain; ++c)
        plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                std::strchr("_./:@+,=-", *c) != nullptr;
    std::size_t length = 0;
    const auto add = [&](const char *text) {
        for (; *text != '\0'; ++text, ++length)
            if (length + 1 < room)
                quoted[length] = *text;
    };
    const std::size_t size = std::strlen(word);
    if (plain) {
        add(word);
    } else if (shows_as_it_stands(word)) {
        add_single_quoted(word, add);
    } else {
        const char mark[] = {inexact_mark, '\0'};
        if (word[size - 1] == '\n')
            add(mark);
        add(*word == '-' ? "\"$(printf -- '" : "\"$(printf '");
        add_printf_format(word, add);
        add("')\"");
    }
    if (room > 0)
        quoted[length < room ? length : room - 1] = '\0';
    return length;
}

// printf takes \n and \r\n in its format for the line ends, and the
// lines, of digits, spaces and minus signs, hold no % that it would take.
std::size_t file_writing_command(const char *const lines[], std::size_t count, LineEnds line_ends,
                                 const char *path, char *command, std::size_t room)
{
    const char *const line_end = line_ends == LineEnds::crlf ? "\\r\\n" : "\\n";
    std::size_t length = 0;
    const auto rest = [&] { return std::min(length, room); };
    const auto add = [&](const char *text) {
        length +=
            static_cast<std::size_t>(std::snprintf(command + rest(), room - rest(), "%s", text));
    };
    add("printf '");
    for (std::size_t i = 0; i < count; ++i) {
        add(lines[i]);
        add(line_end);
    }
    add("' > ");
    return length + shell_quoted(path, command + rest(), room - rest());
}

// A shell's quotes never stay in a word but where they are meant to.
bool word_kept_a_quote(const char * /*word*/)
{
    return false;
}

bool entered_folder(const char *name)
{
    return chdir(name) == 0;
}

static FileIdentity identity_of(const struct stat &status)
{
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// What a name or a descriptor leads to: null for a regular file, and
// otherwise why it is neither read nor written.
static const char *not_a_regular_file(const struct stat &status)
{
    if (S_ISDIR(status.st_mode))
        return "Is a directory";
    if (!S_ISREG(status.st_mode))
        return "Not a regular file";
    return nullptr;
}

// Where `name` is a symbolic link to nothing: its reason, with where it
// leads as the word. A file is never made through it, outside the folder.
static bool link_to_nothing(const char *name, OpenedFile &file)
{
    struct stat status {};
    if (lstat(name, &status) != 0 || !S_ISLNK(status.st_mode))
        return false;
    // Another program may have put something at its end meanwhile: then the
    // name is judged by what stands there.
    struct stat target {};
    if (stat(name, &target) == 0 || errno != ENOENT)
        return false;
    const ssize_t length = readlink(name, file.word, sizeof file.word - 1);
    file.word[length > 0 ? length : 0] = '\0';
    file.why_not = "is a link to %s, where nothing is";
    return true;
}

// Says in `file` why `name` could not be opened, once the opening failed.
static void explain_failed_opening(const char *name, OpenedFile &file)
{
    const int error = errno;
    if (file.why_not != nullptr || link_to_nothing(name, file))
        return;
    // What was swapped in between the look and the opening, such as a FIFO
    // with no reader, is called what it is.
    struct stat status {};
    if (stat(name, &status) == 0 && (file.why_not = not_a_regular_file(status)) != nullptr)
        return;
    errno = error;
    noted_failure(file);
    file.nothing_there = error == ENOENT;
}

// Opens `name`, noting in `file` where it is a symbolic link: O_NOFOLLOW
// tells it at no cost to an opening of a file's own name.
static int opened_noting_links(const char *name, int flags, OpenedFile &file)
{
    const int fd = open(name, flags | O_NOFOLLOW);
    if (fd >= 0 || errno != ELOOP)
        return fd;
    file.may_have_other_names = true;
    return open(name, flags);
}

// Keeps the opened `fd` in `file` where it is a regular file, and closes it
// unread and unwritten where it is not.
static void judge_opened(int fd, OpenedFile &file)
{
    struct stat status {};
    clear_error();
    if (fstat(fd, &status) != 0)
        noted_failure(file);
    else
        file.why_not = not_a_regular_file(status);
    if (file.why_not != nullptr) {
        (void)close(fd);
        return;
    }
    file.fd = fd;
    file.identity = identity_of(status);
    file.size = static_cast<std::uint64_t>(status.st_size);
    file.may_have_other_names = file.may_have_other_names || status.st_nlink > 1;
}

// Opens `name` with `flags` only where it is a regular file. What the name
// leads to, where something stands there, is judged before it is opened
// (but where the caller has found a regular file there), so that a device or
// a FIFO found there is not opened; and again after, as the name may have
// been changed in between: what was opened then is closed unread and
// unwritten. O_NONBLOCK keeps a FIFO opened so from making the run wait for
// a writer or a reader, and O_NOCTTY a terminal from becoming the run's own. A file is created
// only with O_EXCL, which follows no link.
static OpenedFile opened_regular_file(const char *name, int flags, bool create,
                                      bool found_regular = false)
{
    OpenedFile file;
    struct stat status {};
    flags |= O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // A file to be made is made at once where nothing stands at the name,
    // with no look before: O_EXCL opens nothing that was there. Where that
    // fails, the name is judged as below, which tells the failure.
    if (const int made = create ? open(name, flags | O_CREAT | O_EXCL, 0666) : -1; made >= 0) {
        if (fstat(made, &status) == 0) {
            file.fd = made;
            file.identity = identity_of(status);
            return file;
        }
        (void)close(made);
    }
    const bool seen = !found_regular && stat(name, &status) == 0;
    if (seen && (file.why_not = not_a_regular_file(status)) != nullptr)
        return file;
    // Where nothing stands at the name, the file is made, again.
    const bool absent = !seen && errno == ENOENT && create;
    clear_error();
    int fd = absent ? -1 : opened_noting_links(name, flags, file);
    if (fd < 0 && (absent || errno == ENOENT) && create) {
        fd = open(name, flags | O_CREAT | O_EXCL, 0666);
        // Made by another in between, or a link to nothing.
        if (fd < 0 && errno == EEXIST && !link_to_nothing(name, file))
            fd = opened_noting_links(name, flags, file);
    }
    if (fd < 0) {
        explain_failed_opening(name, file);
        return file;
    }
    judge_opened(fd, file);
    return file;
}

OpenedFile opened_data_file(const char *name)
{
    return opened_regular_file(name, O_WRONLY, true);
}

OpenedFile opened_for_reading(const char *name, bool found_regular)
{
    return opened_regular_file(name, O_RDONLY, false, found_regular);
}

bool leads_to(const char *name, const FileIdentity &identity)
{
    struct stat status {};
    if (stat(name, &status) != 0)
        return false;
    const FileIdentity found = identity_of(status);
    return found.volume == identity.volume && found.index == identity.index;
}

// A link is followed as the system follows one, to a bound, and a link's
// relative target is read from the link's own folder. A link to nothing
// ends at the name where nothing is, as a file may be made there.
bool final_path(const char *name, char *path, std::size_t room)
{
    const std::size_t length = std::strlen(name);
    if (length >= room)
        return false;
    std::memcpy(path, name, length + 1);
    for (int links = 0; links < 40; ++links) {
        struct stat status {};
        if (lstat(path, &status) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(status.st_mode))
            return true;
        char target[4096];
        const ssize_t got = readlink(path, target, sizeof target);
        if (got <= 0 || static_cast<std::size_t>(got) >= sizeof target)
            return false;
        std::size_t folder = 0;
        for (std::size_t i = 0; target[0] != '/' && path[i] != '\0'; ++i)
            if (path[i] == '/')
                folder = i + 1;
        if (folder + static_cast<std::size_t>(got) >= room)
            return false;
        std::memcpy(path + folder, target, static_cast<std::size_t>(got));
        path[folder + static_cast<std::size_t>(got)] = '\0';
    }
    errno = ELOOP;
    return false;
}

const bool names_ignore_case = false;

bool regular_file_at(const char *name)
{
    struct stat status {};
    return stat(name, &status) == 0 && S_ISREG(status.st_mode);
}

bool anything_at(const char *name)
{
    struct stat status {};
    return lstat(name, &status) == 0;
}

bool folder_holding(const char *const names[], std::size_t count, char *found, std::size_t room)
{
    DIR *const folder = opendir(".");
    if (folder == nullptr)
        return false;
    bool holds = false;
    while (const dirent *entry = readdir(folder)) {
        const std::size_t length = std::strlen(entry->d_name);
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0 ||
            length >= room || length + sizeof "/.10.out" > 256)
            continue;
        std::size_t held = 0;
        for (; held < count; ++held) {
            char path[256 + sizeof "/.10.out"];
            (void)std::snprintf(path, sizeof path, "%s/%s", entry->d_name, names[held]);
            if (!regular_file_at(path))
                break;
        }
        if (held == count) {
            std::memcpy(found, entry->d_name, length + 1);
            holds = true;
            break;
        }
    }
    (void)closedir(folder);
    return holds;
}

bool is_absolute_path(const char *path)
{
    return path[0] == '/';
}

const char path_separator = '/';
const char byte_escape[] = "\\x%02x";
const char letter_escape[] = "\\u{%04lx}";

// tr takes the CRs away and awk puts one before each LF; tail leaves out
// the mark's three bytes, and iconv reads UTF-16 by its mark; mv puts the
// file written in the first's place.
const char *mending_format(Mending mending)
{
    switch (mending) {
    case Mending::lf_line_ends:
        return "tr -d '\\r' < %s > %s && mv %s %s";
    case Mending::crlf_line_ends:
        return "awk '{ printf \"%%s\\r\\n\", $0 }' %s > %s && mv %s %s";
    case Mending::without_mark:
        return "tail -c +4 %s > %s && mv %s %s";
    case Mending::as_utf8:
        return "iconv -f UTF-16 -t UTF-8 %s > %s && mv %s %s";
    }
    return "";
}

std::size_t mending_quoted(const char *path, char *quoted, std::size_t room)
{
    return shell_quoted(path, quoted, room);
}

// mv takes each file by its name, so that no file of the setter's own that
// a pattern would match is moved over one in the folder above.
std::size_t moving_command(const char *from, const char *to, const char *const names[],
                           std::size_t count, char *command, std::size_t room)
{
    std::size_t length = 0;
    const auto rest = [&] { return std::min(length, room); };
    const auto add_quoted = [&](const char *folder, const char *name) {
        char path[4096 + 64];
        (void)std::snprintf(path, sizeof path, "%s%s%s", folder, *name != '\0' ? "/" : "", name);
        length += shell_quoted(path, command + rest(), room - rest());
        length += static_cast<std::size_t>(std::snprintf(command + rest(), room - rest(), " "));
    };
    length += static_cast<std::size_t>(std::snprintf(command + rest(), room - rest(), "mv "));
    for (std::size_t i = 0; i < count; ++i)
        add_quoted(from, names[i]);
    add_quoted(to, "");
    if (length > 0 && room > 0)
        command[std::min(--length, room - 1)] = '\0';
    return length;
}

const bool shell_globs_names = true;

// The shell has expanded every pattern.
int expanded_file_patterns(int & /*argc*/, char **& /*argv*/)
{
    return 0;
}

const char rename_command[] = "mv %q %q";

const char whole_folder_copy[] =
    "cp DIR/* and zip * leave out names that begin with a full stop: copy the folder DIR of "
    "the data whole, with cp -a DIR/. %q";

bool emptied(int fd)
{
    return ftruncate(fd, 0) == 0;
}

bool file_identity(const char *name, FileIdentity &identity, bool &regular)
{
    struct stat status {};
    if (stat(name, &status) != 0)
        return false;
    identity = identity_of(status);
    regular = S_ISREG(status.st_mode);
    return true;
}

std::uint64_t file_size_limit()
{
    // Past the limit a write then fails with EFBIG, which is reported as any
    // failed write is; a file that would pass it is not even begun.
    (void)std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

std::size_t terminal_columns()
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 0;
}
