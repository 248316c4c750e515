// Names between UTF-8 and UTF-16, as gradegen.exe takes them from the
// command line and gives them to Windows, held against the C library's own
// converter (iconv) on seeded random text, for a time budget; a surrogate
// without its pair, which iconv refuses, against its three-byte form.
#include "utf16.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Units = std::vector<wchar_t>;

// iconv's conversion of `bytes` from one character set to another, or
// nothing where it refuses them.
std::optional<std::string> iconv_converted(const char *to, const char *from, std::string bytes)
{
    const iconv_t converter = iconv_open(to, from);
    // iconv_open's failure is (iconv_t)-1.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(bytes.size() * 4 + 4, '\0');
    char *in_next = bytes.data();
    std::size_t in_left = bytes.size();
    char *out_next = out.data();
    std::size_t out_left = out.size();
    const std::size_t result = iconv(converter, &in_next, &in_left, &out_next, &out_left);
    (void)iconv_close(converter);
    if (result == static_cast<std::size_t>(-1) || in_left != 0)
        return std::nullopt;
    out.resize(out.size() - out_left);
    return out;
}

std::string little_endian(const Units &units)
{
    std::string bytes;
    for (const wchar_t unit : units) {
        bytes += static_cast<char>(unit & 0xff);
        bytes += static_cast<char>((unit >> 8) & 0xff);
    }
    return bytes;
}

Units from_little_endian(const std::string &bytes)
{
    Units units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return units;
}

std::string utf8(const Units &units)
{
    std::string bytes(utf8_of(units.data(), units.size(), nullptr, 0), '\0');
    (void)utf8_of(units.data(), units.size(), bytes.data(), bytes.size() + 1);
    return bytes;
}

std::optional<Units> utf16(const std::string &bytes)
{
    const std::size_t count = utf16_of(bytes.data(), bytes.size(), nullptr, 0);
    if (count == SIZE_MAX)
        return std::nullopt;
    Units units(count + 1);
    (void)utf16_of(bytes.data(), bytes.size(), units.data(), units.size());
    units.pop_back();
    return units;
}

bool is_surrogate(wchar_t unit)
{
    return unit >= 0xd800 && unit <= 0xdfff;
}

// Whether the units are UTF-16 that pairs every surrogate.
bool well_formed(const Units &units)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (!is_surrogate(units[i]))
            continue;
        if (units[i] >= 0xdc00 || i + 1 == units.size() || units[i + 1] < 0xdc00 ||
            units[i + 1] > 0xdfff)
            return false;
        ++i;
    }
    return true;
}

// Units of every kind: ASCII, letters of two and three UTF-8 bytes, and
// surrogates, paired or not.
Units random_units(std::mt19937 &random)
{
    Units units(random() % 12);
    for (wchar_t &unit : units) {
        switch (random() % 5) {
        case 0:
            unit = static_cast<wchar_t>(random() % 0x80);
            break;
        case 1:
            unit = static_cast<wchar_t>(0x80 + random() % 0x780);
            break;
        case 2:
            unit = static_cast<wchar_t>(0x800 + random() % 0xf800);
            break;
        default:
            unit = static_cast<wchar_t>(0xd800 + random() % 0x800);
            break;
        }
    }
    return units;
}

TEST(Utf16, AgreesWithIconvAndComesBackWhole)
{
    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp): a fixed seed, so that a failure comes back.
    std::mt19937 random(41);
    const auto budget = std::chrono::seconds(1);
    const auto start = std::chrono::steady_clock::now();
    int well_formed_rounds = 0;
    int lone_rounds = 0;
    do {
        const Units units = random_units(random);
        const std::string bytes = utf8(units);
        ASSERT_EQ(utf16(bytes), units) << testing::PrintToString(bytes);
        if (well_formed(units)) {
            ++well_formed_rounds;
            ASSERT_EQ(iconv_converted("UTF-8", "UTF-16LE", little_endian(units)), bytes);
        } else {
            ++lone_rounds;
        }
        // Bytes of any kind: those that iconv takes are converted as it
        // converts them, and no others but a surrogate's three bytes.
        std::string text(random() % 8, '\0');
        for (char &byte : text)
            byte = static_cast<char>(random() % 2 == 0 ? random() % 0x100 : 0x80 + random() % 0x40);
        const std::optional<Units> converted = utf16(text);
        const std::optional<std::string> expected = iconv_converted("UTF-16LE", "UTF-8", text);
        if (expected) {
            ASSERT_EQ(converted, from_little_endian(*expected)) << testing::PrintToString(text);
        } else if (converted) {
            ASSERT_NE(text.find('\xed'), std::string::npos) << testing::PrintToString(text);
        }
    } while (std::chrono::steady_clock::now() - start < budget);
    EXPECT_GT(well_formed_rounds, 0);
    EXPECT_GT(lone_rounds, 0);
}

struct Utf8Case {
    const char *name;
    std::string bytes;
    std::optional<Units> units;
};

void PrintTo(const Utf8Case &c, std::ostream *out)
{
    *out << c.name;
}

class Utf8Form : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Form, TakesEachFormOfALetterAndNoOther)
{
    EXPECT_EQ(utf16(GetParam().bytes), GetParam().units);
}

INSTANTIATE_TEST_SUITE_P(
    Utf16, Utf8Form,
    testing::Values(Utf8Case{"Empty", "", Units{}},
                    Utf8Case{"LastOfTwoBytes", "\xdf\xbf", Units{0x7ff}},
                    Utf8Case{"FirstOfThreeBytes", "\xe0\xa0\x80", Units{0x800}},
                    Utf8Case{"LastOfSixteenBits", "\xef\xbf\xbf", Units{0xffff}},
                    Utf8Case{"FirstBeyondSixteenBits", "\xf0\x90\x80\x80", Units{0xd800, 0xdc00}},
                    Utf8Case{"LastCodePoint", "\xf4\x8f\xbf\xbf", Units{0xdbff, 0xdfff}},
                    Utf8Case{"LoneLeadSurrogate", "\xed\xa0\x80", Units{0xd800}},
                    Utf8Case{"LoneTrailSurrogate", "\xed\xbf\xbf", Units{0xdfff}},
                    Utf8Case{"OverlongOfTwoBytes", "\xc1\xbf", std::nullopt},
                    Utf8Case{"OverlongOfThreeBytes", "\xe0\x9f\xbf", std::nullopt},
                    Utf8Case{"OverlongOfFourBytes", "\xf0\x8f\xbf\xbf", std::nullopt},
                    Utf8Case{"PastTheLastCodePoint", "\xf4\x90\x80\x80", std::nullopt},
                    Utf8Case{"CutShort", "a\xe2\x82", std::nullopt},
                    Utf8Case{"ContinuationAlone", "\x80", std::nullopt}),
    [](const testing::TestParamInfo<Utf8Case> &info) { return std::string(info.param.name); });

// As snprintf: the whole count, only what has room written, then the end
// where it fits.
TEST(Utf16, CutsWhereItHasNoRoomAndWritesNoFurther)
{
    const std::string text = "a\xce\xa9\xf0\x9f\x98\x80"; // a, Omega, an emoji: 4 units
    wchar_t units[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(utf16_of(text.data(), text.size(), units, 2), 4U);
    EXPECT_EQ(units[0], L'a');
    EXPECT_EQ(units[1], static_cast<wchar_t>(0x3a9));
    EXPECT_EQ(units[2], 9);
    EXPECT_EQ(utf16_of(text.data(), text.size(), units, 5), 4U);
    EXPECT_EQ(units[4], 0);

    const Units wide = {L'a', 0x3a9};
    char bytes[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(utf8_of(wide.data(), wide.size(), bytes, 2), 3U);
    EXPECT_EQ(std::string(bytes, 4), "a\xce"
                                     "xx");
    EXPECT_EQ(utf8_of(wide.data(), wide.size(), bytes, 4), 3U);
    EXPECT_EQ(std::string(bytes, 4), std::string("a\xce\xa9\0", 4));
}

} // namespace
