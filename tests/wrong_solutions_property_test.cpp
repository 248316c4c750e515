// The catalogue of wrong solutions, held to a version written apart from
// it: each entry read from the input's own words and worked out in 64-bit
// arithmetic, with a 32-bit (or 16-bit) wrap done by hand where a solution
// in C would wrap. Random valid inputs from a seed, for a time budget; and
// each entry's catching input is an input of the form that it answers
// wrongly.
#include "input_format.h"
#include "input_oracle.h"
#include "jobs.h"
#include "problem.h"
#include "ten_files.h"
#include "test_search.h"
#include "wrong_solutions.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A value as a signed integer of `bits` bits keeps it.
template <int bits> std::int64_t kept_in(std::int64_t value)
{
    const std::int64_t span = std::int64_t{1} << bits;
    std::int64_t rest = value % span;
    if (rest < 0)
        rest += span;
    return rest >= span / 2 ? rest - span : rest;
}

std::int64_t in_32(std::int64_t value)
{
    return kept_in<32>(value);
}

std::int64_t rule(std::int64_t total)
{
    return total > 9999 ? in_32(total - 1000) : total;
}

// The words of an input after its count, and the count.
struct Words {
    std::int64_t n = 0;
    std::vector<std::int64_t> after;
};

Words words_of(const std::string &text)
{
    std::istringstream stream(text);
    Words words;
    stream >> words.n;
    for (std::int64_t value = 0; stream >> value;)
        words.after.push_back(value);
    return words;
}

std::int64_t a_of(const Words &w, std::int64_t j)
{
    return w.after[static_cast<std::size_t>(j - 1)];
}

std::int64_t b_of(const Words &w, std::int64_t j)
{
    return w.after[static_cast<std::size_t>(w.n + j - 1)];
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): from, then to.
std::int64_t sum_of_products(const Words &w, std::int64_t from, std::int64_t to)
{
    std::int64_t total = 0;
    for (std::int64_t j = from; j <= to; ++j)
        total = in_32(total + in_32(a_of(w, j) * b_of(w, j)));
    return total;
}

using Expected = std::function<std::int64_t(const Words &)>;

// Each entry by the name that it prints.
const std::map<std::string, Expected> &expected_answers()
{
    static const std::map<std::string, Expected> table = {
        {"multiplies the sums",
         [](const Words &w) {
             std::int64_t sa = 0;
             std::int64_t sb = 0;
             for (std::int64_t j = 1; j <= w.n; ++j) {
                 sa = in_32(sa + a_of(w, j));
                 sb = in_32(sb + b_of(w, j));
             }
             return rule(in_32(sa * sb));
         }},
        {"takes every B as 100",
         [](const Words &w) {
             std::int64_t total = 0;
             for (std::int64_t j = 1; j <= w.n; ++j)
                 total = in_32(total + a_of(w, j) * 100);
             return rule(total);
         }},
        {"reads two values a row",
         [](const Words &w) {
             const auto word = [&w](std::size_t i) {
                 return i < w.after.size() ? w.after[i] : std::int64_t{0};
             };
             return rule(in_32(in_32(word(0) * word(2)) + in_32(word(1) * word(3))));
         }},
        {"leaves out the last pair",
         [](const Words &w) { return rule(sum_of_products(w, 1, w.n - 1)); }},
        {"leaves out the first pair",
         [](const Words &w) { return rule(sum_of_products(w, 2, w.n)); }},
        {"adds in 16 bits",
         [](const Words &w) {
             std::int64_t total = 0;
             for (std::int64_t j = 1; j <= w.n; ++j)
                 total = kept_in<16>(total + kept_in<16>(a_of(w, j) * b_of(w, j)));
             return rule(total);
         }},
        {"drops the signs",
         [](const Words &w) {
             std::int64_t total = 0;
             for (std::int64_t j = 1; j <= w.n; ++j)
                 total = in_32(
                     total + in_32(in_32(std::llabs(a_of(w, j))) * in_32(std::llabs(b_of(w, j)))));
             return rule(total);
         }},
        {"reduces the running total",
         [](const Words &w) {
             std::int64_t total = 0;
             for (std::int64_t j = 1; j <= w.n; ++j) {
                 total = in_32(total + in_32(a_of(w, j) * b_of(w, j)));
                 total = total > 9999 ? total - 1000 : total;
             }
             return total;
         }},
        {"never subtracts 1000", [](const Words &w) { return sum_of_products(w, 1, w.n); }},
        {"subtracts at 9999 already",
         [](const Words &w) {
             const std::int64_t total = sum_of_products(w, 1, w.n);
             return total >= 9999 ? in_32(total - 1000) : total;
         }},
        {"subtracts only above 10000",
         [](const Words &w) {
             const std::int64_t total = sum_of_products(w, 1, w.n);
             return total > 10000 ? in_32(total - 1000) : total;
         }},
        {"always subtracts 1000",
         [](const Words &w) { return in_32(sum_of_products(w, 1, w.n) - 1000); }},
        {"keeps subtracting 1000 while above 9999",
         [](const Words &w) {
             std::int64_t total = sum_of_products(w, 1, w.n);
             // A loop, as such a solution runs it, but a thousand at a time.
             constexpr std::int64_t million = 1000000;
             while (total > 9999 + million)
                 total -= million;
             while (total > 9999)
                 total -= 1000;
             return total;
         }},
        {"takes B[1] for every pair",
         [](const Words &w) {
             std::int64_t total = 0;
             for (std::int64_t j = 1; j <= w.n; ++j)
                 total = in_32(total + in_32(a_of(w, j) * b_of(w, 1)));
             return rule(total);
         }},
        {"pairs A with B reversed",
         [](const Words &w) {
             std::int64_t total = 0;
             for (std::int64_t j = 1; j <= w.n; ++j)
                 total = in_32(total + in_32(a_of(w, j) * b_of(w, w.n + 1 - j)));
             return rule(total);
         }},
        {"applies the rule to each product",
         [](const Words &w) {
             std::int64_t total = 0;
             for (std::int64_t j = 1; j <= w.n; ++j)
                 total = in_32(total + rule(in_32(a_of(w, j) * b_of(w, j))));
             return total;
         }},
        {"adds in a float",
         [](const Words &w) {
             float total = 0.0F;
             for (std::int64_t j = 1; j <= w.n; ++j)
                 total += static_cast<float>(in_32(a_of(w, j) * b_of(w, j)));
             return static_cast<std::int64_t>(total > 9999.0F ? total - 1000.0F : total);
         }},
        {"reads the first two values of each line",
         [](const Words &w) {
             return rule(sum_of_products(w, 1, std::min<std::int64_t>(w.n, 2)));
         }},
        {"applies the rule to the sum of A",
         [](const Words &w) {
             std::int64_t sum_a = 0;
             for (std::int64_t j = 1; j <= w.n; ++j)
                 sum_a = in_32(sum_a + a_of(w, j));
             const std::int64_t total = sum_of_products(w, 1, w.n);
             return sum_a > 9999 ? in_32(total - 1000) : total;
         }},
        {"drops the sign of the total",
         [](const Words &w) { return rule(in_32(std::llabs(sum_of_products(w, 1, w.n)))); }},
        {"compares the total as unsigned",
         [](const Words &w) {
             const std::int64_t total = sum_of_products(w, 1, w.n);
             return (total < 0 || total > 9999) ? in_32(total - 1000) : total;
         }},
        {"has room for 10 values a row",
         [](const Words &w) {
             const std::int64_t kept = std::min<std::int64_t>(w.n, 10);
             std::int64_t total = 0;
             for (std::int64_t j = 0; j < kept; ++j)
                 total = in_32(total + in_32(w.after[static_cast<std::size_t>(j)] *
                                             w.after[static_cast<std::size_t>(kept + j)]));
             return rule(total);
         }},
    };
    return table;
}

// A valid input: n values a row, of every size whose products and running
// total fit 32 bits.
std::string valid_input(std::mt19937_64 &random)
{
    const std::int64_t scales[] = {4, 200, 40000, 70000, 3000000000LL};
    // Totals at the edges of the rule, where its wrong forms differ.
    if (random() % 4 == 0) {
        const std::int64_t near = 9990 + static_cast<std::int64_t>(random() % 1030);
        return "2\n" + std::to_string(near) + " " + std::to_string(random() % 3) + "\n1 " +
               std::to_string(random() % 1000) + "\n";
    }
    for (;;) {
        const std::size_t n = random() % 15;
        const std::int64_t scale = scales[random() % 5];
        std::string rows[2];
        for (std::string &row : rows)
            for (std::size_t j = 0; j < n; ++j) {
                std::int64_t value =
                    static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(scale)) -
                    scale / 2;
                value = std::max<std::int64_t>(INT32_MIN, std::min<std::int64_t>(INT32_MAX, value));
                row += (j > 0 ? " " : "") + std::to_string(value);
            }
        std::string text = std::to_string(n) + "\n" + rows[0] + "\n" + rows[1] + "\n";
        if (input_oracle::answer(text, "\n"))
            return text;
    }
}

// The case that --answer reads from a text, which must be an input.
Case read_case(const std::string &text)
{
    Case test_case;
    FaultWords words;
    const InputFault fault = read_input_text(text, true, LineEnds::lf, test_case, words);
    EXPECT_FALSE(fault.has_reason()) << text << ": " << fault.reason;
    return test_case;
}

std::string text_of(const Case &c)
{
    std::string text = std::to_string(c.n) + "\n";
    for (const std::int32_t *row : {c.A, c.B}) {
        for (std::int32_t j = 1; j <= c.n; ++j)
            text += (j > 1 ? " " : "") + std::to_string(row[j]);
        text += "\n";
    }
    return text;
}

TEST(WrongSolutions, AreTheCatalogueInItsOrder)
{
    ASSERT_EQ(wrong_solution_count, expected_answers().size());
    for (std::size_t i = 0; i < wrong_solution_count; ++i)
        EXPECT_EQ(expected_answers().count(wrong_solutions[i].name), 1U) << wrong_solutions[i].name;
    // --strength lists them in this order, as README shows it.
    const std::vector<std::string> in_order = {
        "multiplies the sums",
        "takes every B as 100",
        "reads two values a row",
        "leaves out the last pair",
        "leaves out the first pair",
        "adds in 16 bits",
        "drops the signs",
        "reduces the running total",
        "never subtracts 1000",
        "subtracts at 9999 already",
        "subtracts only above 10000",
        "always subtracts 1000",
        "keeps subtracting 1000 while above 9999",
        "takes B[1] for every pair",
        "pairs A with B reversed",
        "applies the rule to each product",
        "adds in a float",
        "reads the first two values of each line",
        "applies the rule to the sum of A",
        "drops the sign of the total",
        "compares the total as unsigned",
        "has room for 10 values a row",
    };
    std::vector<std::string> names;
    for (std::size_t i = 0; i < wrong_solution_count; ++i)
        names.emplace_back(wrong_solutions[i].name);
    EXPECT_EQ(names, in_order);
}

TEST(WrongSolutionsAgainstOracle, AnswerAsTheirNamesSay)
{
    // The seed is fixed, so that a failure comes back on every run.
    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp)
    std::mt19937_64 random(20261218);
    const auto budget = std::chrono::seconds(2);
    const auto start = std::chrono::steady_clock::now();
    do {
        const std::string text = valid_input(random);
        const Case test_case = read_case(text);
        const Words words = words_of(text);
        for (std::size_t i = 0; i < wrong_solution_count; ++i) {
            const WrongSolution &wrong = wrong_solutions[i];
            ASSERT_EQ(wrong.answer(test_case), expected_answers().at(wrong.name)(words))
                << wrong.name << " on " << testing::PrintToString(text);
        }
    } while (std::chrono::steady_clock::now() - start < budget);
}

// Each entry's catching input is an input of the one form, which the entry
// answers otherwise than the reference does.
TEST(WrongSolutions, EachCatchingInputCatchesItsEntry)
{
    for (std::size_t i = 0; i < wrong_solution_count; ++i) {
        const WrongSolution &wrong = wrong_solutions[i];
        const std::string text = text_of(wrong.catching);
        const std::optional<std::int64_t> answer = input_oracle::answer(text, "\n");
        ASSERT_TRUE(answer) << wrong.name << ": " << text;
        EXPECT_NE(expected_answers().at(wrong.name)(words_of(text)), *answer)
            << wrong.name << ": " << text;
        EXPECT_EQ(reference_answer(read_case(text)), *answer) << text;
    }
}

// The program of each entry, as a contestant writes it, by the entry's name.
const std::map<std::string, std::string> &programs()
{
    static const std::map<std::string, std::string> table = {
        {"multiplies the sums", "multiplies_the_sums"},
        {"takes every B as 100", "takes_every_b_as_100"},
        {"reads two values a row", "reads_two_values_a_row"},
        {"leaves out the last pair", "leaves_out_the_last_pair"},
        {"leaves out the first pair", "leaves_out_the_first_pair"},
        {"adds in 16 bits", "adds_in_16_bits"},
        {"drops the signs", "drops_the_signs"},
        {"reduces the running total", "reduces_the_running_total"},
        {"never subtracts 1000", "never_subtracts"},
        {"subtracts at 9999 already", "subtracts_at_9999"},
        {"subtracts only above 10000", "subtracts_only_above_10000"},
        {"always subtracts 1000", "always_subtracts"},
        {"keeps subtracting 1000 while above 9999", "keeps_subtracting"},
        {"takes B[1] for every pair", "takes_b1_for_every_pair"},
        {"pairs A with B reversed", "pairs_a_with_b_reversed"},
        {"applies the rule to each product", "applies_the_rule_to_each_product"},
        {"adds in a float", "adds_in_a_float"},
        {"reads the first two values of each line", "reads_the_first_two_values_of_each_line"},
        {"applies the rule to the sum of A", "applies_the_rule_to_the_sum_of_a"},
        {"drops the sign of the total", "drops_the_sign_of_the_total"},
        {"compares the total as unsigned", "compares_the_total_as_unsigned"},
        {"has room for 10 values a row", "has_room_for_10_values_a_row"},
    };
    return table;
}

// Where the programs are, and the emulator that runs them: those built
// here, or where GRADEGEN_WRONG_PROGRAMS says, those of another machine,
// under the emulator that GRADEGEN_EMULATOR names.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the name, then its default.
std::string from_environment(const char *name, const char *otherwise)
{
    const char *const value = std::getenv(name);
    return value != nullptr ? value : otherwise;
}

// What the program of `entry` prints for `input`, given as its standard
// input through a pipe, which holds any input of the form whole.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the program, then its input.
std::string printed_by(const std::string &entry, const std::string &input)
{
    static const std::string folder = from_environment("GRADEGEN_WRONG_PROGRAMS", WRONG_PROGRAMS);
    static const std::string emulator = from_environment("GRADEGEN_EMULATOR", "");
    const std::string program = folder + "/" + programs().at(entry);
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return "<no pipe>";
    (void)write(in[1], input.data(), input.size());
    close(in[1]);
    const pid_t child = fork();
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]);
        close(out[0]);
        close(out[1]);
        if (emulator.empty())
            execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        else
            execl(emulator.c_str(), emulator.c_str(), program.c_str(),
                  static_cast<char *>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    std::string printed;
    char buffer[256];
    for (ssize_t got = 0; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    (void)waitpid(child, &status, 0);
    // A Windows program ends its lines in CR LF.
    printed.erase(std::remove(printed.begin(), printed.end(), '\r'), printed.end());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? printed : "<failed> " + printed;
}

TEST(WrongSolutionsAgainstPrograms, EachEntryHasItsProgram)
{
    ASSERT_EQ(programs().size(), wrong_solution_count);
    for (std::size_t i = 0; i < wrong_solution_count; ++i)
        EXPECT_EQ(programs().count(wrong_solutions[i].name), 1U) << wrong_solutions[i].name;
}

// Each entry answers as its program prints: on each entry's catching case
// and the broad tests, which each program's own catching case catches, and
// on random inputs of the form from a seed, for a time budget.
TEST(WrongSolutionsAgainstPrograms, AnswerAsTheirProgramsPrint)
{
    std::vector<std::string> inputs;
    for (std::size_t i = 0; i < wrong_solution_count; ++i)
        inputs.push_back(text_of(wrong_solutions[i].catching));
    for (std::size_t k = 0; k < broad_test_count; ++k)
        inputs.push_back(text_of(broad_tests[k]));
    for (std::size_t i = 0; i < wrong_solution_count; ++i) {
        const WrongSolution &wrong = wrong_solutions[i];
        const std::string answer = std::to_string(reference_answer(wrong.catching)) + "\n";
        EXPECT_NE(printed_by(wrong.name, text_of(wrong.catching)), answer)
            << wrong.name << "'s program is not caught by its case";
    }
    // The seed is fixed, so that a failure comes back on every run.
    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp)
    std::mt19937_64 random(20270102);
    const auto start = std::chrono::steady_clock::now();
    int tried = 0;
    for (std::size_t next = 0;
         next < inputs.size() || std::chrono::steady_clock::now() - start < std::chrono::seconds(3);
         ++next) {
        const std::string text = next < inputs.size() ? inputs[next] : valid_input(random);
        const Case test_case = read_case(text);
        for (std::size_t i = 0; i < wrong_solution_count; ++i) {
            const WrongSolution &wrong = wrong_solutions[i];
            ASSERT_EQ(printed_by(wrong.name, text), std::to_string(wrong.answer(test_case)) + "\n")
                << wrong.name << " on " << testing::PrintToString(text);
        }
        ++tried;
    }
    std::cout << "each of the " << wrong_solution_count << " programs ran on " << tried
              << " inputs\n";
}

// The size of a case as a setter reads it, worked out from its text: its
// pairs, then the characters of its values, then their magnitude.
std::tuple<std::int64_t, std::size_t, std::int64_t> size_of_text(const std::string &text)
{
    std::istringstream words(text);
    std::int64_t n = 0;
    words >> n;
    std::size_t characters = 0;
    std::int64_t magnitude = 0;
    for (std::string word; words >> word;) {
        characters += word.size();
        magnitude += std::llabs(std::stoll(word));
    }
    return {n, characters, magnitude};
}

// The search, with the catalogue's programs as a setter's wrong ones, run
// as --strength runs them: a case that catches its program is one of the
// form, on which the program, run apart, prints other than the answer; and
// the case made small is no larger than the one found, and catches too.
TEST(SearchAgainstPrograms, FindsCasesThatCatchAndMakesThemNoLarger)
{
    if (!from_environment("GRADEGEN_EMULATOR", "").empty())
        GTEST_SKIP() << "the runs start the programs as the machine's own";
    static const std::string folder = from_environment("GRADEGEN_WRONG_PROGRAMS", WRONG_PROGRAMS);
    struct Context {
        std::string program;
        std::uint32_t time_limit_ms = 5000;
    };
    const CatchJudge judge{
        [](void *context, const Case cases[], std::size_t count, bool caught[]) {
            const auto &runs = *static_cast<Context *>(context);
            std::vector<FileText> texts(count);
            std::vector<Job> jobs(count);
            std::vector<JobEnd> ends(count);
            for (std::size_t i = 0; i < count; ++i) {
                texts[i] = input_text(cases[i], LineEnds::lf);
                jobs[i] = {runs.program.c_str(), texts[i].view(), reference_answer(cases[i])};
            }
            RoomTrouble trouble;
            if (!ran_jobs(jobs.data(), count, judges_bounds(runs.time_limit_ms, 256), ends.data(),
                          trouble))
                return false;
            for (std::size_t i = 0; i < count; ++i)
                caught[i] =
                    ends[i].how != JobEnd::How::printed || !printed_the_answer(ends[i].output);
            return true;
        },
        nullptr};
    // The seeds are fixed, so that a failure comes back on every run.
    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp)
    std::mt19937_64 random(20270103);
    const auto start = std::chrono::steady_clock::now();
    int found = 0;
    int searches = 0;
    while (searches < static_cast<int>(wrong_solution_count) ||
           std::chrono::steady_clock::now() - start < std::chrono::seconds(6)) {
        const WrongSolution &wrong = wrong_solutions[random() % wrong_solution_count];
        const std::uint64_t seed = random();
        Context context{folder + "/" + programs().at(wrong.name)};
        CatchJudge searching = judge;
        searching.context = &context;
        const Search search = searched(searching, nullptr, 0, 300, seed);
        ++searches;
        ASSERT_TRUE(search.ran) << wrong.name;
        if (!search.found)
            continue;
        ++found;
        for (const Case *c : {&search.found_case, &search.small_case}) {
            const std::string text = text_of(*c);
            const std::optional<std::int64_t> answer = input_oracle::answer(text, "\n");
            ASSERT_TRUE(answer) << wrong.name << " seed " << seed << ": " << text;
            EXPECT_NE(printed_by(wrong.name, text), std::to_string(*answer) + "\n")
                << wrong.name << " seed " << seed << ": " << text;
        }
        EXPECT_LE(size_of_text(text_of(search.small_case)),
                  size_of_text(text_of(search.found_case)))
            << wrong.name << " seed " << seed;
    }
    // Every program of the catalogue has inputs that catch it, and random
    // ones find most of them.
    EXPECT_GT(found, searches / 2);
    std::cout << found << " of " << searches << " searches found a case\n";
}

} // namespace
