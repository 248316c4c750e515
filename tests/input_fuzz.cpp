// libFuzzer target: --answer's reading of any bytes, held to the oracle.
// The first byte of an input chooses the line ends asked for (LF where it
// is even, CR LF where odd); the rest is the input. Every verdict is an
// answer where the oracle has one, and otherwise a reason with a place.
#include "input_format.h"
#include "input_oracle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const LineEnds line_ends = data[0] % 2 == 0 ? LineEnds::lf : LineEnds::crlf;
    // Read as the program reads a file: no more than the read limit.
    const std::size_t length = std::min(size - 1, input_read_limit);
    const std::string text(reinterpret_cast<const char *>(data) + 1, length);
    Case test_case;
    FaultWords words;
    const InputFault fault =
        read_input_text(text, size - 1 < input_read_limit, line_ends, test_case, words);
    // No input as long as the read limit is right; the oracle's regular
    // expressions are left to shorter ones, which they judge in good time.
    const std::optional<std::int64_t> expected =
        size - 1 >= input_read_limit
            ? std::nullopt
            : input_oracle::answer(text, std::string(line_end_bytes(line_ends)));
    static const std::regex place(input_oracle::reason_form);
    const std::string line_end(line_end_bytes(line_ends));
    const bool true_verdict =
        fault.reason == nullptr
            ? expected && *expected == reference_answer(test_case)
            : !expected && std::regex_match(fault.reason, place) &&
                  (size - 1 >= input_read_limit ||
                   input_oracle::broken_claim(text, fault.reason, line_end).empty());
    if (!true_verdict) {
        (void)std::fprintf(stderr, "untrue verdict: %s\n",
                           fault.reason != nullptr ? fault.reason : "an answer");
        std::abort();
    }
    return 0;
}
