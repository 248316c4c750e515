// The names in gradegen's hints: for folders of random names, the command
// that a hint gives, run in a shell as it stands (sh, or cmd on Windows),
// acts on that folder and on no other, whatever letters the name holds and
// whatever the locale.
#include "e2e_harness.h"

#include <random>

namespace {

// The pieces that a name is made of: plain letters, and those that a shell
// or a terminal takes for something else.
const char *const name_pieces[] = {
    "a", "Z", "7", ".", "-", "_", " ", "\t", "\n", "\x01", "\x1b", "\x7f", "\\", "'", "\"", "$",
    "`", "%", "*", "?", "[", "]", "{", "~", "!", "&", ";", "(", "#", "=",
    // Bytes of no letter in UTF-8.
    "\xff", "\xc3",
    // Letters past ASCII: shown, hidden, reordering, space-like.
    "\xc3\xa9", "\xce\xbb", "\xe2\x80\x8b", "\xc2\xa0", "\xe2\x80\xae", "\xe3\x80\x80"};

// One to six pieces, each drawn from `pieces`.
template <std::size_t count>
std::string pieces_drawn(const char *const (&pieces)[count], std::mt19937 &random)
{
    std::uniform_int_distribution<std::size_t> length(1, 6);
    std::uniform_int_distribution<std::size_t> piece(0, count - 1);
    std::string name;
    for (std::size_t k = length(random); k > 0; --k)
        name += pieces[piece(random)];
    return name;
}

std::string random_name(std::mt19937 &random)
{
    const std::string name = pieces_drawn(name_pieces, random);
    return name == "." || name == ".." ? name + "a" : name;
}

// The command after `before` up to " writes it anew", in the first line of
// `err` that holds it.
std::string command_in(const std::string &err, const std::string &before)
{
    const std::size_t start = err.find(before);
    if (start == std::string::npos)
        return "";
    const std::size_t from = start + before.size();
    const std::size_t end = err.find(" writes it anew", from);
    return end == std::string::npos ? "" : err.substr(from, end - from);
}

TEST(HintNames, EachCommandActsOnItsFolderAlone)
{
    if (on_windows)
        GTEST_SKIP() << "the commands for cmd are run by the Windows rows of their own";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto start = std::chrono::steady_clock::now();
    int tried = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3) || tried < 8) {
        const std::string name = random_name(random);
        const char *const locale = tried++ % 2 == 0 ? "LC_ALL=C" : "LC_ALL=C.UTF-8";
        SCOPED_TRACE(std::string(locale) + ", name \"" + name + "\"");
        TempFolder root;
        fs::create_directory(root.path() / name);
        RunOptions options;
        options.environment = {locale};
        ASSERT_EQ(run_generator(root.path(), {"--line-ends=crlf", "-C", name}, options).status, 0);
        const Outcome check = run_generator(root.path(), {"--check", "-C", name}, options);
        const std::string command = command_in(check.err, "for one that wants LF: ");
        ASSERT_FALSE(command.empty()) << describe("the check", check);
        // A name that ends in a line end is the one that no shell word
        // gives back: the hint says so.
        const bool inexact = name.back() == '\n';
        EXPECT_EQ(check.err.find(inexact_note) != std::string::npos, inexact)
            << describe("the check", check);
        if (inexact)
            continue;
        ASSERT_EQ(run_in_shell(root.path(), command), 0) << command;
        EXPECT_EQ(run_generator(root.path(), {"--check", "-C", name}, options).status, 0)
            << command;
        std::vector<std::string> entries;
        for (const auto &entry : fs::directory_iterator(root.path()))
            entries.push_back(entry.path().filename().string());
        EXPECT_EQ(entries, std::vector<std::string>{name}) << command;
    }
}

// The pieces of a Windows name that cmd takes for something else, besides
// plain letters: none that a Windows name cannot hold. ASCII alone, as the
// commands reach cmd through a file, which it reads in its console's code
// page, where a person at the console types any letter.
const char *const cmd_name_pieces[] = {"a", "Z",  "7", ".", "-", "_", " ", "'", "$", "`",
                                       "%", "OS", "!", "&", ";", "(", ")", "^", ",", "=",
                                       "@", "{",  "}", "#", "~", "+", "[", "]"};

std::string random_cmd_name(std::mt19937 &random)
{
    const std::string name = pieces_drawn(cmd_name_pieces, random);
    // Windows drops a name's last spaces and full stops.
    return name.back() == ' ' || name.back() == '.' ? name + "a" : name;
}

// cmd's hints for names that cmd would take apart or expand, the known
// ones and then random ones: each command, typed into cmd, acts on that
// folder alone.
TEST(HintNames, EachCmdCommandActsOnItsFolderAlone)
{
    if (!on_windows)
        GTEST_SKIP() << "cmd is Windows' shell";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::vector<std::string> known = {"%OS%", "it's", "50% off", "a&b", "x^y", "(b)"};
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t tried = 0;
         tried < known.size() || std::chrono::steady_clock::now() - start < std::chrono::seconds(3);
         ++tried) {
        const std::string name = tried < known.size() ? known[tried] : random_cmd_name(random);
        SCOPED_TRACE("name \"" + name + "\"");
        TempFolder root;
        fs::create_directory(root.path() / name);
        ASSERT_EQ(run_generator(root.path(), {"--line-ends=lf", "-C", name}).status, 0);
        const Outcome check = run_generator(root.path(), {"--check", "-C", name});
        const std::string command = command_in(check.err, "for one that wants CR LF: ");
        ASSERT_EQ(command.rfind("gradegen ", 0), 0U) << describe("the check", check);
        EXPECT_EQ(check.err.find(inexact_note), std::string::npos) << describe("the check", check);
        type_into_cmd(root.path(), command);
        EXPECT_EQ(run_generator(root.path(), {"--check", "-C", name}).status, 0) << command;
        std::vector<std::string> entries;
        for (const auto &entry : fs::directory_iterator(root.path()))
            entries.push_back(entry.path().filename().string());
        EXPECT_EQ(entries, std::vector<std::string>{name}) << command;
    }
}

} // namespace
