// An oracle for --answer's reading of inputs, written apart from
// input_format.cpp and kept plain rather than quick: the form by regular
// expressions, the sum in 64 bits. Used by the seeded property test and by
// the fuzz target.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace input_oracle {

// The oracle's answer of a text, or none where it breaks the form.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the text, then its line end.
inline std::optional<std::int64_t> answer(const std::string &text, const std::string &line_end)
{
    // Made once for each kind of line end: making one costs far more than
    // matching with it.
    const auto form_for = [](const std::string &end) {
        const std::string number = "(0|-?[1-9][0-9]*)";
        const std::string row = "(" + number + "( " + number + ")*)?";
        return std::regex("(0|[1-9][0-9]*)" + end + "(" + row + ")" + end + "(" + row + ")" + end);
    };
    static const std::regex lf_form = form_for("\n");
    static const std::regex crlf_form = form_for("\r\n");
    std::smatch parts;
    if (!std::regex_match(text, parts, line_end == "\n" ? lf_form : crlf_form))
        return std::nullopt;
    const auto values = [](const std::string &line) {
        std::vector<std::int64_t> found;
        std::size_t p = 0;
        while (p < line.size()) {
            const std::size_t end = std::min(line.find(' ', p), line.size());
            const std::string word = line.substr(p, end - p);
            found.push_back(word.size() > 12 ? INT64_MAX : std::stoll(word));
            p = end + 1;
        }
        return found;
    };
    const std::string count = parts[1].str();
    if (count.size() > 2 || std::stoi(count) > 14)
        return std::nullopt;
    const std::size_t n = static_cast<std::size_t>(std::stoi(count));
    const std::vector<std::int64_t> a = values(parts[2].str());
    const std::vector<std::int64_t> b = values(parts[7].str());
    if (a.size() != n || b.size() != n)
        return std::nullopt;
    const auto fits = [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    std::int64_t total = 0;
    for (std::size_t j = 0; j < n; ++j) {
        if (!fits(a[j]) || !fits(b[j]) || !fits(a[j] * b[j]) || !fits(total += a[j] * b[j]))
            return std::nullopt;
    }
    return total > 9999 ? total - 1000 : total;
}

// What a reason that refuses an input looks like: a place, or the line ends.
inline const char *const reason_form =
    "^line [1-9][0-9]*, column [1-9][0-9]*: .+|^has (LF|CR LF) line ends, not (LF|CR LF) \\(.+\\)$";

// Where a refusal's claims about the copy do not hold, what fails; empty
// where they hold. A place "line L, column C" must lie in the copy, its
// lines counted by their LF and its columns in bytes; "without it the input
// is right" must hold of the copy with a few bytes at that place taken
// away; "end it with Enter" of the copy with a line end added; and "has X
// line ends, not Y" of the copy with its line ends made the ones asked for.
inline std::string broken_claim(const std::string &copy, const std::string &reason,
                                const std::string &line_end)
{
    const auto right = [&](const std::string &text) { return answer(text, line_end).has_value(); };
    if (reason.rfind("has ", 0) == 0) {
        std::string made;
        for (std::size_t p = 0; p < copy.size(); ++p) {
            if (copy.compare(p, 2, "\r\n") == 0 || copy[p] == '\n') {
                made += line_end;
                p += copy[p] == '\r' ? 1 : 0;
            } else {
                made += copy[p];
            }
        }
        return right(made) ? "" : "the copy with its line ends made the ones asked for is wrong";
    }
    std::smatch place;
    if (!std::regex_search(reason, place, std::regex("^line ([0-9]+), column ([0-9]+): ")))
        return "no place";
    std::size_t at = 0;
    for (long line = std::stol(place[1].str()); line > 1; --line) {
        at = copy.find('\n', at);
        if (at == std::string::npos)
            return "no such line";
        ++at;
    }
    at += std::stoul(place[2].str()) - 1;
    if (at > copy.size())
        return "no such column";
    const auto ends_with = [&](const std::string &tail) {
        return reason.size() >= tail.size() &&
               reason.compare(reason.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (reason.find("end it with Enter") != std::string::npos && !right(copy + line_end))
        return "the copy with a line end added is wrong";
    if (ends_with("without it the input is right")) {
        for (std::size_t length = 1; length <= 4 && at + length <= copy.size(); ++length)
            if (right(std::string(copy).erase(at, length)))
                return "";
        return "the copy is wrong without the bytes at that place";
    }
    return "";
}

} // namespace input_oracle
