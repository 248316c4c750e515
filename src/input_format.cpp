// gradegen --answer: reads an input of the problem in the one form that
// gradegen writes, and where a text breaks that form, says where and how in
// the words of --check. It knows the form, not the problem's limits on the
// values, which its statement sets.
#include "input_format.h"

#include "check.h"
#include "problem.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// A word of the text as a reason shows it, cut short after this many bytes.
constexpr std::size_t longest_token = sizeof FaultWords::token - sizeof "...";

bool is_graphic(char c)
{
    return c > ' ' && c < '\x7f';
}

// A reading of the text, from its start, line by line.
struct Reader {
    std::string_view text;
    bool whole;
    LineEnds line_ends;
    FaultWords &words;
    std::size_t p = 0;
    std::size_t line = 1;
    std::size_t line_start = 0;

    std::size_t column() const { return p - line_start + 1; }
    bool at(char c) const { return p < text.size() && text[p] == c; }
};

InputFault fault_at(const Reader &reader, const char *expected, const char *found,
                    const char *after = "")
{
    char *const reason = reader.words.reason;
    (void)std::snprintf(reason, sizeof reader.words.reason,
                        "line %zu, column %zu: expected %s, found %s%s", reader.line,
                        reader.column(), expected, found, after);
    return {reason, nullptr};
}

// Where what stands at the reader is not what was expected: named as
// --check names it.
InputFault damage_fault(const Reader &reader, const char *expected, bool line_end_expected,
                        const char *after = "")
{
    FoundWords words;
    const FoundDamage damage =
        found_damage(reader.text, reader.p, reader.whole, line_end_expected, words);
    reader.words.damage_at = reader.p;
    reader.words.damage_length = damage.length;
    return fault_at(reader, expected, damage.words, after);
}

// A word of the text, `length` bytes at the reader, for the reason's "%s";
// '%' can stand in it, as report() fills slots only from its words.
InputFault token_fault(const Reader &reader, const char *expected, std::size_t length,
                       const char *why)
{
    const std::size_t shown = length < longest_token ? length : longest_token;
    char *const token = reader.words.token;
    char *const reason = reader.words.reason;
    std::memcpy(token, reader.text.data() + reader.p, shown);
    std::memcpy(token + shown, shown < length ? "..." : "", shown < length ? sizeof "..." : 1);
    (void)std::snprintf(reason, sizeof reader.words.reason,
                        "line %zu, column %zu: expected %s, found '%%s'%s", reader.line,
                        reader.column(), expected, why);
    return {reason, token};
}

// Why the word at the reader is no whole number in decimal as gradegen
// writes one: no '+', no leading zeros, no -0, within 32 bits.
InputFault number_fault(const Reader &reader, const char *expected)
{
    const std::string_view text = reader.text;
    std::size_t end = reader.p;
    while (end < text.size() && is_graphic(text[end]))
        ++end;
    const std::size_t length = end - reader.p;
    if (length == 0)
        return damage_fault(reader, expected, false);
    const char *const start = text.data() + reader.p;
    const bool negative = start[0] == '-';
    const std::size_t digits = length - (negative ? 1 : 0);
    const char *const first = start + (negative ? 1 : 0);
    for (std::size_t i = 0; i < digits; ++i)
        if (first[i] < '0' || first[i] > '9')
            return token_fault(reader, expected, length,
                               start[0] == '+' ? ": a number here has no '+'"
                                               : ": a number here is decimal digits, after a '-' "
                                                 "where it is negative");
    if (digits == 0)
        return token_fault(reader, expected, length, ": a '-' alone is no number");
    if (first[0] == '0' && digits > 1)
        return token_fault(reader, expected, length, ": a number here has no leading zeros");
    if (negative && first[0] == '0')
        return token_fault(reader, expected, length, ": zero here has no sign");
    return token_fault(reader, expected, length, ", which does not fit 32 bits");
}

// Reads a whole number in decimal at the reader, as gradegen writes one,
// in one pass over its digits; anything else is left to number_fault.
InputFault read_number(Reader &reader, const char *expected, std::int64_t &value)
{
    const std::string_view text = reader.text;
    std::size_t end = reader.p;
    const bool negative = end < text.size() && text[end] == '-';
    end += negative ? 1 : 0;
    const std::size_t first = end;
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    // Past 11 digits no number fits: the sum is not carried further.
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        if (end - first < 11)
            magnitude = magnitude * 10 + (text[end] - '0');
        ++end;
    }
    const std::size_t digits = end - first;
    const bool word_goes_on = end < text.size() && is_graphic(text[end]);
    const bool leading_zero = digits > 1 && text[first] == '0';
    const bool signed_zero = negative && digits == 1 && text[first] == '0';
    if (digits == 0 || digits > 10 || word_goes_on || leading_zero || signed_zero ||
        magnitude > most + (negative ? 1 : 0))
        return number_fault(reader, expected);
    value = negative ? -magnitude : magnitude;
    reader.p = end;
    return {};
}

// A line end of one kind, in words.
const char *line_end_words(LineEnds line_ends)
{
    static_assert(line_end_bytes(LineEnds::lf) == "\n" && line_end_bytes(LineEnds::crlf) == "\r\n");
    return line_ends == LineEnds::lf ? "an LF line end" : "a CR LF line end";
}

// Reads the line end of the settings at the reader.
InputFault read_line_end(Reader &reader, const char *found_after = "")
{
    const std::string_view wanted = line_end_bytes(reader.line_ends);
    // substr() would bring in the C++ library's exceptions.
    const std::string_view rest(reader.text.data() + reader.p, reader.text.size() - reader.p);
    if (!rest.empty() && rest[0] == wanted[0] && begins_with(rest, wanted)) {
        reader.p += wanted.size();
        ++reader.line;
        reader.line_start = reader.p;
        return {};
    }
    const LineEnds other = other_line_ends(reader.line_ends);
    if (begins_with(rest, line_end_bytes(other)))
        return fault_at(reader, line_end_words(reader.line_ends), line_end_words(other));
    return damage_fault(reader, "a line end", true, found_after);
}

// The reference answer adds the products in 32 bits, as the problem's
// solutions may: an input whose product or running total would overflow
// them has no answer. The fault of the value of B at the reader's column
// `column`, whose product with its A is `product` and whose running total
// is `total`, where one of them does not fit.
bool fits_32_bits(std::int64_t value)
{
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

InputFault overflow_fault(const Reader &reader, std::size_t column, std::int64_t product,
                          std::int64_t total)
{
    const bool product_fits = fits_32_bits(product);
    (void)std::snprintf(reader.words.reason, sizeof reader.words.reason,
                        "line %zu, column %zu: %s %lld, does not fit the 32 bits of the answer",
                        reader.line, column,
                        product_fits ? "the total with this value's product,"
                                     : "this value's product with its A,",
                        static_cast<long long>(product_fits ? total : product));
    return {reader.words.reason, nullptr};
}

// What a reason adds of a row that holds `count` values, not `wanted`,
// made only for a reason: formatting costs more than reading a whole input.
const char *holding(const Reader &reader, std::int32_t count, std::int32_t wanted)
{
    (void)std::snprintf(reader.words.holds, sizeof FaultWords::holds,
                        ": the row holds %d value%s, not %d", count, count == 1 ? "" : "s", wanted);
    return reader.words.holds;
}

// Reads what stands before value j of a row of n: a space, but for the
// first.
InputFault read_separator(Reader &reader, std::int32_t j, std::int32_t n)
{
    const bool at_line_end = reader.p >= reader.text.size() || reader.at('\n') || reader.at('\r');
    if (j == 1)
        return at_line_end ? damage_fault(reader, "a number", false, holding(reader, 0, n))
                           : InputFault{};
    if (!reader.at(' '))
        return damage_fault(reader, "a space", false, at_line_end ? holding(reader, j - 1, n) : "");
    ++reader.p;
    return {};
}

// Reads a row of n values, each after a space but the first, and its line
// end, into `row`. Where `factors` is given (row B, after row A), each
// value's product with its factor and the running total must fit 32 bits,
// and are judged as each value is read, so that the fault named is the
// first.
InputFault read_row(Reader &reader, std::int32_t n, std::int32_t row[], const std::int32_t *factors)
{
    std::int64_t total = 0;
    for (std::int32_t j = 1; j <= n; ++j) {
        if (const InputFault fault = read_separator(reader, j, n); fault.reason)
            return fault;
        std::int64_t value = 0;
        const std::size_t column = reader.column();
        if (const InputFault fault = read_number(reader, "a number", value); fault.reason)
            return fault;
        row[j] = static_cast<std::int32_t>(value);
        const std::int64_t product = factors != nullptr ? value * factors[j] : 0;
        total += product;
        if (!fits_32_bits(product) || !fits_32_bits(total))
            return overflow_fault(reader, column, product, total);
    }
    const bool value_follows =
        reader.at(' ') ? reader.p + 1 < reader.text.size() && is_graphic(reader.text[reader.p + 1])
                       : reader.p < reader.text.size() && is_graphic(reader.text[reader.p]);
    if (reader.at(' ') && !value_follows)
        return fault_at(reader, "a line end", "a space at the end of the line");
    if (!value_follows)
        return read_line_end(reader);
    (void)std::snprintf(reader.words.holds, sizeof FaultWords::holds,
                        ": the row holds more than %d value%s", n, n == 1 ? "" : "s");
    return read_line_end(reader, reader.words.holds);
}

// What a reason says that the count's line holds.
constexpr char count_expected[] = "a count from 0 to " MOST_VALUES_IN_WORDS;

// The whole input, read with the reader's line ends.
InputFault read_whole_input(Reader &reader, Case &test_case)
{
    std::int64_t count = 0;
    constexpr auto most = static_cast<std::int64_t>(most_values);
    if (const InputFault fault = read_number(reader, count_expected, count); fault.reason)
        return fault;
    if (count < 0 || count > most) {
        reader.p = 0;
        std::size_t length = 0;
        while (length < reader.text.size() && is_graphic(reader.text[length]))
            ++length;
        return token_fault(reader, count_expected, length,
                           count < 0 ? ""
                                     : ": the rows hold at most " MOST_VALUES_IN_WORDS " values");
    }
    const auto n = static_cast<std::int32_t>(count);
    test_case.n = n;
    if (const InputFault fault = read_line_end(reader); fault.reason)
        return fault;
    if (const InputFault fault = read_row(reader, n, test_case.A, nullptr); fault.reason)
        return fault;
    if (const InputFault fault = read_row(reader, n, test_case.B, test_case.A); fault.reason)
        return fault;
    if (reader.p < reader.text.size())
        return damage_fault(reader, "the end of the file", false);
    return {};
}

// The fault, which a command of the kind `mendable` mends.
InputFault mended_by(InputFault fault, Mendable mendable)
{
    fault.mendable = mendable;
    return fault;
}

// Adds `more` to the reason of `fault`, which lies in `words`.
InputFault with_more(const InputFault &fault, FaultWords &words, const char *more)
{
    const std::size_t length = std::strlen(words.reason);
    (void)std::snprintf(words.reason + length, sizeof words.reason - length, "%s", more);
    return fault;
}

// Whether `text` with `length` bytes at `at` taken away and `added` put
// there is an input; `words` and `test_case` are the reading's own.
bool input_if_mended(std::string_view text, std::size_t at, std::size_t length,
                     std::string_view added, LineEnds line_ends, FaultWords &words, Case &test_case)
{
    char mended[input_read_limit];
    const std::size_t size = text.size() - length + added.size();
    if (size > sizeof mended)
        return false;
    std::memcpy(mended, text.data(), at);
    std::memcpy(mended + at, added.data(), added.size());
    std::memcpy(mended + at + added.size(), text.data() + at + length, text.size() - at - length);
    Reader reader{std::string_view(mended, size), true, line_ends, words};
    words.damage_length = 0;
    return read_whole_input(reader, test_case).reason == nullptr;
}

// The fault of a whole input with a damage named, where the input is right
// without it: a byte-order mark, as Windows editors save one, a Ctrl-Z, a
// stray byte; but not a space between two values, without which they would
// be read as one. Where it is right without it but for its line ends, all
// of the other kind, as Notepad saves a mark and CR LF, both are named.
// Null `reason` where the damage is not so.
InputFault fault_without_damage(std::string_view text, LineEnds line_ends, const InputFault &fault,
                                FaultWords &words)
{
    const std::size_t at = words.damage_at;
    const std::size_t after = at + words.damage_length;
    const auto digit_at = [text](std::size_t p) {
        return p < text.size() && text[p] >= '0' && text[p] <= '9';
    };
    const bool joins_values = at > 0 && digit_at(at - 1) &&
                              (digit_at(after) || (after < text.size() && text[after] == '-'));
    if (fault.token != nullptr || words.damage_length == 0 || joins_values ||
        std::strstr(fault.reason, "without it") != nullptr)
        return {};
    const Mendable mendable =
        at == 0 && begins_with(text, utf8_mark) ? Mendable::without_mark : Mendable::no;
    // The other readings keep their words apart, so that the first's stay.
    FaultWords other_words;
    Case other_case;
    if (input_if_mended(text, at, words.damage_length, "", line_ends, other_words, other_case))
        return with_more(mended_by(fault, mendable), words, "; without it the input is right");
    const LineEnds other_ends = other_line_ends(line_ends);
    if (!input_if_mended(text, at, words.damage_length, "", other_ends, other_words, other_case))
        return {};
    char more[sizeof "; without it the input is right but for its CR LF line ends"];
    (void)std::snprintf(more, sizeof more,
                        "; without it the input is right but for its %s line ends",
                        line_ends_name(other_ends));
    return with_more(mended_by(fault, mendable), words, more);
}

// The fault of a whole input that is right but for its line ends, which are
// all of the other kind, with the way of a judge that wants those, which
// may take the input as it stands; null `reason` where it is not so.
InputFault fault_of_other_line_ends(std::string_view text, LineEnds line_ends, FaultWords &words)
{
    FaultWords other_words;
    Case other_case;
    const LineEnds other = other_line_ends(line_ends);
    Reader again{text, true, other, other_words};
    if (read_whole_input(again, other_case).reason != nullptr)
        return {};
    char way[sizeof "gradegen%c %s--line-ends=crlf %s%q %s"];
    (void)std::snprintf(way, sizeof way, "gradegen%%c %%s--line-ends=%s %%s%%q %%s",
                        line_ends_option_value(other));
    const std::size_t length = line_ends_not_asked(
        words.reason, sizeof words.reason, line_ends_name(other), line_ends_name(line_ends), false);
    add_judges_ways(words.reason, sizeof words.reason, length, {{line_ends_name(other), way}});
    return {words.reason, nullptr, Mendable::line_ends};
}

} // namespace

InputFault read_input_text(std::string_view text, bool whole, LineEnds line_ends, Case &test_case,
                           FaultWords &words)
{
    words.damage_length = 0;
    Reader reader{text, whole, line_ends, words};
    const InputFault fault = read_whole_input(reader, test_case);
    if (fault.reason == nullptr || !whole)
        return fault;
    // UTF-16 text, which a command makes UTF-8.
    if (begins_utf16_text(text))
        return mended_by(fault, Mendable::as_utf8);
    if (const InputFault named = fault_without_damage(text, line_ends, fault, words);
        named.has_reason())
        return named;
    // A last line with no line end, as Notepad saves it.
    FaultWords other_words;
    Case other_case;
    if (input_if_mended(text, text.size(), 0, line_end_bytes(line_ends), line_ends, other_words,
                        other_case)) {
        char more[sizeof last_line_unended + sizeof notepad_leaves_it + 64];
        (void)std::snprintf(more, sizeof more, "%s; end it with Enter and save the file again (%s)",
                            last_line_unended, notepad_leaves_it);
        return with_more(fault, words, more);
    }
    if (const InputFault other = fault_of_other_line_ends(text, line_ends, words);
        other.has_reason())
        return other;
    return fault;
}
