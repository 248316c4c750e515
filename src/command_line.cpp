// gradegen's command line: the words that it takes, its usage and version
// texts, and the refusals.
#include "command_line.h"

#include "folder_hold.h"
#include "platform.h"
#include "report.h"
#include "test_names.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string_view>

#ifdef _WIN32
#define HELP_WORDS "-h | --help | -? | /?"
#define HELP_OPTIONS "  -h, --help, -?, /?\n                  show this help and write no file\n"
#define OPTION_LOOKS "-x, --word or /word"
#define MORE "More in README.md, which comes with gradegen.exe.\n"
#else
#define HELP_WORDS "-h | --help"
#define HELP_OPTIONS "  -h, --help      show this help and write no file\n"
#define OPTION_LOOKS "-x or --word"
#define MORE "Manual: man gradegen, or man -l FILE on the gradegen.1 of a build or tarball.\n"
#endif

// A format: the default line ends, and the seconds that a run waits.
static const char usage[] =
    "Usage: gradegen [--check] [--line-ends=lf|crlf] [-C DIR]...\n"
    "   or: gradegen " HELP_WORDS " | --version\n"
    "   or: gradegen [--check] --answer [--line-ends=lf|crlf] [-C DIR]... [FILE]...\n"
    "   or: gradegen --strength [--line-ends=lf|crlf] [-C DIR]...\n"
    "          [--wrong=PROGRAM]... [--right=PROGRAM]... [--time-limit=SECONDS]\n"
    "          [--memory-limit=MIB] [--tries=N] [--seed=N] [--table] [FILE]...\n"
    "Writes the grading data of tests 6 to 10 into the current folder: the input\n"
    "files .6.in to .10.in and the expected-output files .6.out to .10.out.\n"
    "Files of those names are replaced; a name that is a link is written through\n"
    "to the regular file it leads to. A name that is or leads to anything else\n"
    "(a folder, a device, a FIFO), or to a file already written under another\n"
    "name, is reported and left as it is. No other name is written.\n"
    "\n"
    "      --check     compare the ten files with the data, byte for byte, and\n"
    "                  change nothing: \"NAME: OK\" for each right file, a report\n"
    "                  on standard error for each other one\n"
    "      --answer    answer each FILE.in, an input that a setter wrote, into\n"
    "                  FILE.out beside it (with --check: compare FILE.out with\n"
    "                  the answer); with no FILE or with -, answer standard\n"
    "                  input on standard output. An input is three lines: n\n"
    "                  from 0 to " MOST_VALUES_IN_WORDS ", then two rows of n whole numbers, one\n"
    "                  space between values, each line ended as --line-ends\n"
    "                  says, nothing after; a product or a running total past\n"
    "                  32 bits is refused. One that breaks the form gets no\n"
    "                  answer.\n"
    "      --strength  tell which of the problem's usual wrong solutions the\n"
    "                  ten tests and the FILEs (read as --answer reads them)\n"
    "                  let through: for each, the first test that catches it,\n"
    "                  or a small test that would and the command that adds\n"
    "                  it; exit status 1 where any is let through or a FILE\n"
    "                  is refused\n"
    "      --wrong=PROGRAM, --right=PROGRAM\n"
    "                  with --strength: run your own wrong or right solution on\n"
    "                  every test as a judge does, and search for a test that\n"
    "                  tells where the set does not\n"
    "      --table     with --strength: list the verdicts as a grid too, a row for\n"
    "                  each test and a column for each solution\n"
    "      --time-limit=SECONDS, --memory-limit=MIB\n"
    "                  with --strength: the processor time (2) and the resident\n"
    "                  memory in MiB (256) that a run may use; one that sleeps\n"
    "                  or waits is ended at twice the time limit and a second\n"
    "      --tries=N, --seed=N\n"
    "                  the search's most tests (2000), and where it starts (1)\n"
    "      --line-ends=lf|crlf\n"
    "                  end the lines of the input files with LF or with CR LF,\n"
    "                  in writing and in checking (default: %s); the value\n"
    "                  in either case; of several, the last one counts\n"
    "  -C DIR, -CDIR, --directory=DIR\n"
    "                  write or check in DIR instead of the current folder; each\n"
    "                  one is entered from the one before, as with make -C\n" HELP_OPTIONS
    "      --version   show the version and write no file\n"
    "      --          end the options: the words after it are ignored, or with\n"
    "                  --answer and --strength are FILEs\n"
    "\n"
    "Of --check, --help and --version, the first one given counts. Numbers are\n"
    "ignored; any other word is refused, as it may have been meant for -C;\n"
    "with --answer or --strength, every word that is no option is a FILE.\n"
    "A word that looks like an option (" OPTION_LOOKS ") and is none of these,\n"
    "or an option with a bad value, is refused wherever it stands, also beside\n"
    "--help, and nothing is written; only the first such word is reported.\n"
    "A run holds its folder while it writes or checks: a second run there waits\n"
    "for it, up to %d seconds, and then gives up without writing. Where the folder\n"
    "cannot be held (a file system without locks), the run says so and goes on.\n"
    "Exit status: 0 when all ten files were written (with --check: are right),\n"
    "1 when at least one was not or another run held the folder (with\n"
    "--strength: when a wrong solution is let through), 2 for a refused word,\n"
    "a DIR that cannot be entered, a PROGRAM that cannot be run or a run that\n"
    "the system did not let gradegen make, 128+N when signal N stopped the\n"
    "run; each failure is reported on standard error.\n" MORE;

const char version[] = "gradegen " GRADEGEN_VERSION "\n" GRADEGEN_COPYRIGHT "\n"
                       "MIT License: you may use, change and pass it on; there is NO WARRANTY.\n";

static bool asks_for_help(std::string_view word)
{
#ifdef _WIN32
    if (word == "/?" || word == "-?")
        return true;
#endif
    return word == "--help" || word == "-h";
}

// Harnesses may pass a generator whole numbers (-5 among them), which are
// ignored.
static bool is_number(std::string_view word)
{
    if (begins_with(word, "-"))
        word.remove_prefix(1);
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// A word that only looks like an option is refused, lest a mistyped
// --check write the very folder that it was meant to check.
static bool looks_like_option(std::string_view word)
{
#ifdef _WIN32
    if (word.size() >= 2 && word[0] == '/')
        return true;
#endif
    return word.size() >= 2 && word[0] == '-' && !is_number(word);
}

static Request refused_request()
{
    Request request;
    request.action = Request::Action::refused;
    return request;
}

static Request refused(const char *reason, std::initializer_list<const char *> words = {})
{
    report(nullptr, reason, words);
    return refused_request();
}

static Request refused(const char *reason, const char *word)
{
    return refused(reason, {word});
}

namespace {

// One option or word of the command line, as the options that name a folder
// and `--` read it: a folder named with -C DIR (two words), -CDIR or
// --directory=DIR; the `--` that ends the options; or any other word.
struct Word {
    enum class Kind { folder, end_of_options, other };
    Kind kind = Kind::other;
    Folder folder;
    // How many words it takes.
    int length = 1;
};

} // namespace

static Word word_at(int argc, char **argv, int i)
{
    Word read;
    // Most words of a long command line are names, which --answer takes.
    if (argv[i][0] != '-')
        return read;
    const std::string_view word = argv[i];
    if (word == "--")
        read.kind = Word::Kind::end_of_options;
    else if (word == "-C" && i + 1 < argc)
        read = {Word::Kind::folder, Folder{i + 1, 0}, 2};
    else if (begins_with(word, "-C"))
        read = {Word::Kind::folder, Folder{i, 2}, 1};
    else if (begins_with(word, "--directory="))
        read = {Word::Kind::folder, Folder{i, sizeof "--directory=" - 1}, 1};
    else if (word == "--directory")
        read = {Word::Kind::folder, Folder{i, word.size()}, 1};
    return read;
}

int next_folder(int argc, char **argv, int i, Folder &folder)
{
    while (i < argc) {
        const Word word = word_at(argc, argv, i);
        if (word.kind == Word::Kind::end_of_options)
            return 0;
        i += word.length;
        if (word.kind == Word::Kind::folder) {
            folder = word.folder;
            return i;
        }
    }
    return 0;
}

// The line ends that a value of --line-ends names, in either case, as
// Windows users type them; false for a bad value.
static bool line_ends_named(std::string_view value, LineEnds &named)
{
    for (const LineEnds line_ends : {LineEnds::lf, LineEnds::crlf}) {
        const std::string_view option_value = line_ends_option_value(line_ends);
        if (value.size() == option_value.size() &&
            std::equal(value.begin(), value.end(), option_value.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            named = line_ends;
            return true;
        }
    }
    return false;
}

// What an action word asks for: the usage text, the version, or the data,
// written or checked; false for a word that is none of these.
static bool took_action(std::string_view word, Request::Action &action, Mode &mode)
{
    action = Request::Action::data;
    mode = Mode::write;
    if (asks_for_help(word))
        action = Request::Action::usage;
    else if (word == "--version")
        action = Request::Action::version;
    else if (word == "--check")
        mode = Mode::check;
    else
        return false;
    return true;
}

static const char folder_wanted[] = "%s takes a folder, as in -C DIR or --directory=DIR";
static const char unknown_option[] =
    "unknown option '%s'\nTry 'gradegen --help' for more information.";

// A word that is no option and no number, which a user most likely meant as
// the folder to write or check: refused, with the option that names it.
static Request refused_word(const char *word, Mode mode)
{
    const bool check = mode == Mode::check;
    const char *const who = check ? "--check" : "gradegen";
    const char *const doing = check ? "to check" : "to write into";
    if (*word == '\0')
        return refused("%s takes no empty word: %s a folder, name it with -C DIR", {who, doing});
    if (std::string_view(word) == "-")
        return refused("%s takes no word '-': it reads no standard input; %s a folder named -, "
                       "use -C -",
                       {who, doing});
    if (word_kept_a_quote(word))
        return refused("%s takes no word such as '%s': a backslash before a closing quote keeps "
                       "the quote in the word; drop that backslash",
                       {who, word});
    // An input that a setter wrote, given to a run that forgot --answer.
    if (named_as_input(word) && regular_file_at(word))
        return refused("%s takes no word such as '%s': %s the input %s, use %s %q",
                       {who, word, check ? "to check the answer of" : "to answer", word,
                        check ? "--check --answer" : "--answer", word});
    return refused("%s takes no word such as '%s': %s the folder %s, use -C %q",
                   {who, word, doing, word});
}

namespace {

// What became of a word that may be an option with a value.
enum class Valued { not_one, taken, refused };

} // namespace

// A whole number from `least` to `most`, in decimal digits alone.
static bool whole_number(std::string_view text, std::uint64_t least, std::uint64_t most,
                         std::uint64_t &number)
{
    number = 0;
    if (text.empty() || text.size() > 20)
        return false;
    for (const char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (c < '0' || c > '9' || number > (UINT64_MAX - digit) / 10)
            return false;
        number = number * 10 + digit;
    }
    return number >= least && number <= most;
}

// Seconds, whole or with up to three decimals, as milliseconds from 1 to
// ten minutes'.
static bool seconds_named(std::string_view text, std::uint32_t &milliseconds)
{
    const std::size_t point = text.find('.');
    // Cut by hand: substr() would bring in the C++ library's exceptions.
    const std::size_t whole_length = std::min(point, text.size());
    const std::string_view decimals =
        point == std::string_view::npos
            ? ""
            : std::string_view(text.data() + point + 1, text.size() - point - 1);
    if (point != std::string_view::npos && (decimals.empty() || decimals.size() > 3))
        return false;
    std::uint64_t whole = 0;
    std::uint64_t fraction = 0;
    if (!whole_number(std::string_view(text.data(), whole_length), 0, 600, whole) ||
        (!decimals.empty() && !whole_number(decimals, 0, 999, fraction)))
        return false;
    for (std::size_t k = decimals.size(); k < 3; ++k)
        fraction *= 10;
    const std::uint64_t total = whole * 1000 + fraction;
    milliseconds = static_cast<std::uint32_t>(total);
    return total >= 1 && total <= 600000;
}

static Valued refused_value(const char *reason, std::initializer_list<const char *> words)
{
    report(nullptr, reason, words);
    return Valued::refused;
}

// The options that only --strength takes, each with a value as the usage
// text shows it.
struct StrengthOption {
    const char *name;
    const char *example;
};
constexpr StrengthOption strength_options[] = {
    {"--wrong", "./w1"},       {"--right", "./right"}, {"--time-limit", "2"},
    {"--memory-limit", "256"}, {"--tries", "100"},     {"--seed", "7"},
};

// Whether `word` is one of the options that only --strength takes.
static bool only_for_strength(std::string_view word)
{
    return std::any_of(std::begin(strength_options), std::end(strength_options),
                       [word](const StrengthOption &option) {
                           return begins_with(word, option.name) &&
                                  word.size() > std::strlen(option.name) &&
                                  word[std::strlen(option.name)] == '=';
                       });
}

// Reads the value of an option that only --strength takes (a setter's
// program to run, or how the runs go) into the settings, or says why not.
static Valued strength_option(std::string_view word, Settings &settings)
{
    for (const StrengthOption &option : strength_options)
        if (word == option.name)
            return refused_value("%s takes its value after '=', as in %s=%s",
                                 {option.name, option.name, option.example});
    std::uint64_t number = 0;
    const std::size_t equals = word.find('=');
    const char *const value = word.data() + equals + 1;
    if (begins_with(word, "--wrong=") || begins_with(word, "--right=")) {
        if (*value == '\0')
            return refused_value("%s takes a program, as in %s=./w1",
                                 {begins_with(word, "--wrong") ? "--wrong" : "--right"});
        settings.runs_programs = true;
    } else if (begins_with(word, "--time-limit=")) {
        if (!seconds_named(value, settings.time_limit_ms))
            return refused_value(
                "--time-limit takes seconds from 0.001 to 600, as in --time-limit=2, not '%s'",
                {value});
    } else if (begins_with(word, "--memory-limit=")) {
        if (!whole_number(value, 1, 65536, number))
            return refused_value(
                "--memory-limit takes MiB from 1 to 65536, as in --memory-limit=256, not '%s'",
                {value});
        settings.memory_limit_mib = static_cast<std::uint32_t>(number);
    } else if (begins_with(word, "--tries=")) {
        if (!whole_number(value, 0, 1000000, number))
            return refused_value("--tries takes a whole number from 0 to 1000000, not '%s'",
                                 {value});
        settings.tries = static_cast<std::uint32_t>(number);
    } else if (begins_with(word, "--seed=")) {
        if (!whole_number(value, 0, UINT64_MAX, number))
            return refused_value(
                "--seed takes a whole number from 0 to 18446744073709551615, not '%s'", {value});
        settings.seed = number;
    } else {
        return Valued::not_one;
    }
    return Valued::taken;
}

// Reads --line-ends=VALUE into the settings, and refuses its other forms and
// --check=WORD, reporting why.
static Valued valued_option(int argc, char **argv, int i, Settings &settings)
{
    const std::string_view word = argv[i];
    if (const Valued valued = strength_option(word, settings); valued != Valued::not_one)
        return valued;
    if (begins_with(word, "--line-ends=")) {
        const char *const value = argv[i] + sizeof "--line-ends=" - 1;
        if (line_ends_named(value, settings.line_ends))
            return Valued::taken;
        (void)refused("--line-ends takes lf or crlf, not '%s'", value);
    } else if (word == "--line-ends") {
        // The value given as a word of its own is shown where it belongs.
        LineEnds named = LineEnds::lf;
        if (i + 1 < argc && line_ends_named(argv[i + 1], named))
            (void)refused("--line-ends takes its value after '=', as in --line-ends=%s",
                          argv[i + 1]);
        else
            (void)refused("--line-ends takes lf or crlf after '=', as in --line-ends=lf");
    } else if (begins_with(word, "--check=")) {
        (void)refused_word(argv[i] + sizeof "--check=" - 1, Mode::check);
    } else {
        return Valued::not_one;
    }
    return Valued::refused;
}

// Whether --check --answer is given the input files whose answers it
// compares; where not, says so.
static bool names_files_to_check(int argc, char **argv)
{
    bool after_end = false;
    int i = next_file(argc, argv, 1, after_end);
    if (i == 0) {
        (void)refused("--check --answer takes the names of input files, as in --check --answer "
                      ".1.in: it compares the answer of each with the .out file beside it");
        return false;
    }
    for (; i != 0; i = next_file(argc, argv, i + 1, after_end))
        if (std::string_view(argv[i]) == "-" && !after_end) {
            (void)refused("--check --answer takes no word '-': an answer on standard output has "
                          "no file to compare it with; name input files, as in --check --answer "
                          ".1.in");
            return false;
        }
    return true;
}

// The words that a request notes as it reads, to refuse once it is read:
// the first that is no option and no number, and the first option that
// only --strength takes.
struct NotedWords {
    const char *stray = nullptr;
    const char *for_strength = nullptr;
};

// Reads an option with a value, noting one that only --strength takes.
static Valued took_valued(int argc, char **argv, int i, Request &request, NotedWords &noted)
{
    const Valued valued = valued_option(argc, argv, i, request.settings);
    if (valued == Valued::taken && noted.for_strength == nullptr && only_for_strength(argv[i]))
        noted.for_strength = argv[i];
    return valued;
}

// A request once its words are read: refused where a stray word was given
// but to --answer, or --check --answer names no files to check.
static Request finished(int argc, char **argv, const Request &request, const NotedWords &noted)
{
    const char *const stray_word = noted.stray;
    if (request.action == Request::Action::data && !request.settings.strength &&
        noted.for_strength != nullptr)
        return refused("'%s' goes with --strength, as in gradegen --strength %q",
                       {noted.for_strength, noted.for_strength});
    // A run that was given a folder's name would write or check another
    // folder than the one meant. --answer and --strength take such words as
    // their files.
    const Settings &settings = request.settings;
    if (request.action == Request::Action::data && settings.strength &&
        (settings.answer || settings.mode == Mode::check))
        return refused(settings.answer ? "--strength takes no --answer: it reads each FILE as "
                                         "--answer does, and writes nothing"
                                       : "--strength takes no --check: it writes nothing");
    if (request.action != Request::Action::data || !(settings.answer || settings.strength)) {
        if (request.action == Request::Action::data && stray_word != nullptr)
            return refused_word(stray_word, request.settings.mode);
        return request;
    }
    // Standard input has no file beside it to compare an answer with.
    if (request.settings.mode == Mode::check && !names_files_to_check(argc, argv))
        return refused_request();
    return request;
}

// The words from word i on that begin as no option can, names or numbers,
// told at their first byte, as the names of a batch for --answer are
// many: the first that is no number is noted in `stray_word`. Returns the
// word after them.
static int after_plain_words(int argc, char **argv, int i, const char *&stray_word)
{
    for (; i < argc && argv[i][0] != '-' && argv[i][0] != '/'; ++i)
        if (stray_word == nullptr && !is_number(argv[i]))
            stray_word = argv[i];
    return i;
}

// Reads --answer, --strength or --table into the settings, noting --table,
// which only --strength takes; false for any other word.
static bool took_flag(const char *word, Settings &settings, NotedWords &noted)
{
    const std::string_view flag = word;
    if (flag == "--answer")
        settings.answer = true;
    else if (flag == "--strength")
        settings.strength = true;
    else if (flag == "--table")
        settings.table = true;
    else
        return false;
    if (flag == "--table" && noted.for_strength == nullptr)
        noted.for_strength = word;
    return true;
}

// Of several action words, the first counts.
static void take_first_action(Request &request, bool &action_known, Request::Action action,
                              Mode mode)
{
    if (!action_known) {
        request.action = action;
        request.settings.mode = mode;
    }
    action_known = true;
}

Request requested(int argc, char **argv)
{
    Request request;
    bool action_known = false;
    NotedWords noted;
    for (int i = 1; i < argc;) {
        if ((i = after_plain_words(argc, argv, i, noted.stray)) == argc)
            break;
        const Word read = word_at(argc, argv, i);
        if (read.kind == Word::Kind::end_of_options)
            break;
        const std::string_view word = argv[i];
        Request::Action action = Request::Action::data;
        Mode mode = Mode::write;
        if (read.kind == Word::Kind::folder) {
            if (argv[read.folder.word][read.folder.start] == '\0')
                return refused(folder_wanted, begins_with(word, "-C") ? "-C" : "--directory");
        } else if (const Valued valued = took_valued(argc, argv, i, request, noted);
                   valued != Valued::not_one) {
            if (valued == Valued::refused)
                return refused_request();
        } else if (took_flag(argv[i], request.settings, noted)) {
        } else if (took_action(word, action, mode)) {
            take_first_action(request, action_known, action, mode);
        } else if (looks_like_option(word)) {
            return refused(unknown_option, argv[i]);
        } else if (noted.stray == nullptr && !is_number(word)) {
            noted.stray = argv[i];
        }
        i += read.length;
    }
    return finished(argc, argv, request, noted);
}

int next_file(int argc, char **argv, int i, bool &after_end)
{
    while (i < argc && !after_end) {
        // A batch's names are told at their first byte.
        if (argv[i][0] != '-')
            return i;
        const Word word = word_at(argc, argv, i);
        if (word.kind == Word::Kind::end_of_options)
            after_end = true;
        else if (word.kind == Word::Kind::other && !looks_like_option(argv[i]))
            return i;
        i += word.length;
    }
    return i < argc ? i : 0;
}

int next_program(int argc, char **argv, int i, bool &right)
{
    for (; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--")
            return 0;
        right = begins_with(word, "--right=");
        if (right || begins_with(word, "--wrong="))
            return i;
        // A folder's name is no option, whatever it looks like.
        if (word == "-C")
            ++i;
    }
    return 0;
}

void print_usage()
{
    // Room for the whole text, so that it leaves in one write, and a limit
    // on standard output fails it with the system's reason.
    static char whole[8192];
    (void)std::setvbuf(stdout, whole, _IOFBF, sizeof whole);
    (void)std::printf(usage, line_ends_name(platform_line_ends), folder_wait_seconds);
}
