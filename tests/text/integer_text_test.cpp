/*
 * Checks the parsers that turn text into a 32-bit integer, and the step from a line number to a
 * zero-based row. Tables of texts cover the forms taken and refused, with each text printed in
 * quotes so that stray spaces show in a failure. A refusal is an empty optional, so it can't be
 * confused with the value 0. The decimal parser is held against parse_int32, and
 * row_of_line_number takes the same hexadecimal prefixes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "text/bytes/integer_text.h"

namespace kelpo {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The order is spaces, one sign, one prefix ($, x, X, 0x or 0X), then digits. The range applies to
// the signed value, so -$80000000 fits, and leading zeros don't count towards it: twenty digits
// can still be 9.
TEST(ParseInt32, AcceptedForms) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"0", 0},
        {"3", 3},
        {"007", 7},
        {"+3", 3},
        {"-4", -4},
        {"-0", 0},
        {"   12", 12},
        {"  -12", -12},
        {"$1F", 31},
        {"$1f", 31},
        {"x10", 16},
        {"X10", 16},
        {"0x10", 16},
        {"0XaB", 171},
        {"-$10", -16},
        {"+0x10", 16},
        {" $3", 3},
        {"0x0", 0},
        {"$0", 0},
        {"00000000000000000009", 9},
        {"2147483647", kMax},
        {"-2147483648", kMin},
        {"$7FFFFFFF", kMax},
        {"-$80000000", kMin},
        {"-0x80000000", kMin},
    };
    for (const auto& c : cases) {
        const auto v = parse_int32(c.text);
        // Stops the test here, because reading an empty optional on the next line would be
        // undefined.
        ASSERT_TRUE(v.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(*v, c.value) << '"' << c.text << '"';
    }
}

// Nothing may follow the digits, not even a space, and only spaces may lead. A sign goes before
// the prefix, and 0x takes exactly one zero. $FFFFFFFF is too large; it does not wrap to -1.
TEST(ParseInt32, RefusedForms) {
    const char* cases[] = {
        "",
        " ",
        "-",
        "+",
        "$",
        "0x",
        "x",
        "-$",
        "3 ",
        "3\t",
        " 3 ",
        "\t3",
        "abc",
        "3a",
        "1.5",
        "1e3",
        "+-3",
        "- 3",
        "--3",
        "$-1",
        "$G",
        "0x1G",
        "00x10",
        "$$1",
        "2147483648",
        "-2147483649",
        "$80000000",
        "$FFFFFFFF",
        "99999999999999999999",
        "0b101",
        "\xA3\xB3",
        "3\r\n",
        "1,000",
    };
    for (const char* c : cases) EXPECT_FALSE(parse_int32(c).has_value()) << '"' << c << '"';
}

TEST(ParseInt32, AZeroByteIsNoDigit) {
    // The length is given because a view made from the literal alone would end at the zero byte
    // and leave a valid 3.
    EXPECT_FALSE(parse_int32(BytesView("3\0", 2)).has_value());
    // The literal is in two pieces because \03 in one would be a single octal escape.
    EXPECT_FALSE(parse_int32(BytesView("\0"
                                       "3",
                                       2))
                     .has_value());
}

// Every value written in decimal or hexadecimal reads back as itself.
TEST(ParseInt32, RoundTripsDecimalAndHexadecimal) {
    const std::int64_t samples[] = {kMin, kMin + 1, -65536, -256, -17,  -1,    0,       1,        9,
                                    10,   15,       16,     255,  4096, 65535, 1000000, kMax - 1, kMax};
    for (const std::int64_t v : samples) {
        EXPECT_EQ(parse_int32(std::to_string(v)), v);
        char hex[32];
        // Needs 64 bits: the magnitude of kMin is 2147483648, one more than kMax.
        const std::int64_t magnitude = v < 0 ? -v : v;
        // The sign is printed before the prefix, so -17 becomes -$11, -x11, -0x11 and -X11.
        for (const char* form : {"%s$%llX", "%sx%llx", "%s0x%llX", "%sX%llx"}) {
            std::snprintf(hex, sizeof hex, form, v < 0 ? "-" : "",
                          static_cast<unsigned long long>(magnitude));
            EXPECT_EQ(parse_int32(hex), v) << hex;
        }
    }
}

// Decimal only: every hexadecimal form that parse_int32 takes is refused, the rest agrees.
TEST(ParseDecimalInt32, TakesDecimalFormsOnly) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"3", 3},
        {"007", 7},
        {"+3", 3},
        {"-4", -4},
        {"   12", 12},
        {"0", 0},
        {"000", 0},
        {"2147483647", kMax},
        {"-2147483648", kMin},
        {"$3", {}},
        {"0x3", {}},
        {"0X3", {}},
        {"x3", {}},
        {"X3", {}},
        {"-$3", {}},
        {"+0x3", {}},
        {"$", {}},
        {"", {}},
        {"3 ", {}},
        {"-", {}},
        {"2147483648", {}},
        {"1e3", {}},
        {"\xA3\xB3", {}},
    };
    // Compares whole optionals, so one check covers both the refusals and the values.
    for (const auto& c : cases) EXPECT_EQ(parse_decimal_int32(c.text), c.value) << '"' << c.text << '"';
    for (const std::int64_t v :
         {std::int64_t{kMin}, std::int64_t{-1}, std::int64_t{0}, std::int64_t{999999999}, std::int64_t{kMax}})
        EXPECT_EQ(parse_decimal_int32(std::to_string(v)), parse_int32(std::to_string(v)));
}

TEST(RowOfLineNumber, NumbersUpToTheCountNameTheirRow) {
    struct Case {
        const char* text;
        RowIndex count;
        std::optional<RowIndex> row;
    } cases[] = {
        {"3", 3, 2},
        {"1", 3, 0},
        {"0", 3, 0},
        {"-4", 3, 0},
        {"4", 3, {}},
        {"abc", 3, {}},
        {"", 3, {}},
        {"$3", 3, 2},
        {"0x3", 3, 2},
        {"x3", 3, 2},
        {" 2", 3, 1},
        {"2 ", 3, {}},
        {"1", 0, {}},
        {"0", 0, 0},
        {"-2147483648", 0, 0},
        {"2147483647", 2147483647, 2147483646},
        {"2147483647", 2147483646, {}},
        {"5000000000", RowIndex{6000000000}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(row_of_line_number(c.text, c.count), c.row) << '"' << c.text << "\" of " << c.count;
}

}  // namespace
}  // namespace kelpo
