// libFuzzer target: --check's verdict on any copy of a right text, held to
// the oracle. The first byte of an input chooses the file (its remainder by
// 10, in test order) and the line ends asked for (LF, or CR LF when the
// tens digit is odd); the rest is the copy.
#include "check.h"
#include "check_oracle.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The folder of the copy, made at the first input and removed at the end.
std::filesystem::path folder;

void remove_folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (folder.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "gradegen-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = pattern;
        (void)std::atexit(remove_folder);
    }
    const auto &[name, lf_text] = oracle::right_texts[data[0] % 10];
    const LineEnds line_ends = data[0] / 10 % 2 == 0 ? LineEnds::lf : LineEnds::crlf;
    const std::string expected =
        oracle::replaced(lf_text, "\n", std::string(line_end_bytes(line_ends)));
    const std::string copy(reinterpret_cast<const char *>(data) + 1, size - 1);
    const std::filesystem::path file = folder / "copy";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << copy;
    VerdictWords words;
    const char *verdict = file_difference(file.c_str(), expected, line_ends, words).reason;
    const std::string why =
        oracle::disagreement(expected, line_ends_name(line_ends), copy, verdict);
    if (!why.empty()) {
        (void)std::fprintf(
            stderr,
            "%s with %s line ends asked for\n  copy:   \"%s\"\n  check:  %s\n  oracle: %s\n", name,
            line_ends_name(line_ends), oracle::escaped(copy).c_str(),
            verdict == nullptr ? "OK" : verdict, why.c_str());
        std::abort();
    }
    return 0;
}
