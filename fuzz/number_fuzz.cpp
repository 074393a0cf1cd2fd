// Typed numbers: the password and the go-to-line number, against plain re-readings of their
// rules written here in another way.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "scramble/password_text.h"
#include "text/bytes/integer_text.h"

using namespace kelpo;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::optional<std::int32_t> password_by_rule(const std::string& s) {
    if (s.empty()) return std::nullopt;
    for (const char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    // Leading zeros do not count towards the nine digits: "000123" gives 123. All zeros is
    // refused, so a result lies in 1 to 999999999 and fits 32 bits.
    const std::size_t first = s.find_first_not_of('0');
    if (first == std::string::npos || s.size() - first > 9) return std::nullopt;
    return static_cast<std::int32_t>(std::stol(s.substr(first)));
}

std::optional<std::int32_t> int32_by_rule(const std::string& s) {
    std::size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos) return std::nullopt;
    bool negative = false;
    // The comparison reads the sign before i steps past it. A second sign stays in digits and is
    // refused below.
    if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
    std::string digits = s.substr(i);
    int base = 10;
    // At most one prefix is removed, after the sign: "-$10" gives -16, and "0x" alone leaves no
    // digits and is refused.
    for (const std::string prefix : {"0x", "0X", "$", "x", "X"})
        if (digits.rfind(prefix, 0) == 0) {
            base = 16;
            digits = digits.substr(prefix.size());
            break;
        }
    if (digits.empty()) return std::nullopt;
    for (const char c : digits) {
        const auto u = static_cast<unsigned char>(c);
        if (base == 10 ? !std::isdigit(u) : !std::isxdigit(u)) return std::nullopt;
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    const std::string significant = digits.substr(first);
    // Bounding the length first keeps stoll from throwing on overflow.
    if (significant.size() > (base == 10 ? 10u : 8u)) return std::nullopt;
    const long long magnitude = std::stoll(significant, nullptr, base);
    const long long value = negative ? -magnitude : magnitude;
    // Hex does not wrap: "0xFFFFFFFF" is 4294967295 and refused, while "-0x80000000" is exactly
    // INT32_MIN and accepted.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    check(parse_password(text) == password_by_rule(text));
    const auto n = parse_int32(text);
    check(n == int32_by_rule(text));
    const RowIndex count = data[0] * 37;
    const auto row = row_of_line_number(text, count);
    if (!n || *n > count) check(!row);
    else check(row && *row == (*n <= 1 ? 0 : *n - 1) && *row < std::max<RowIndex>(count, 1));
    return 0;
}
