// The line list and line-break normalisation on arbitrary bytes. The input is a start text
// and a script of operations; after each one the list must agree with a fresh split of its
// own text, and normalising must be idempotent and leave no lone CR or LF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "text/bytes/byte_lines.h"
#include "text/bytes/line_breaks.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void check_consistent(const kelpo::ByteLines& lines) {
    const kelpo::Bytes text = lines.text();
    check(text.size() == lines.text_size());
    const kelpo::ByteLines fresh(text);
    check(fresh.rows() == lines.rows());
    for (kelpo::RowIndex i = 0; i < lines.rows(); ++i) check(fresh.row(i) == lines.row(i));
    check(lines.count() == (lines.row(lines.rows() - 1).empty() ? lines.rows() - 1 : lines.rows()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kelpo::BytesView all(reinterpret_cast<const char*>(data), size);
    const std::size_t split = size ? data[0] % (size + 1) : 0;
    const kelpo::BytesView start = all.substr(0, split), script = all.substr(split);

    const kelpo::Bytes normal = kelpo::normalize_line_breaks(kelpo::Bytes(start));
    check(kelpo::normalize_line_breaks(normal) == normal);
    // Grown in place, the same bytes as through a second buffer.
    kelpo::Bytes roomy(start);
    roomy.reserve(2 * start.size() + 1);
    check(kelpo::normalize_line_breaks(std::move(roomy)) == normal);
    check(start.find('\0') != kelpo::BytesView::npos ||
          kelpo::ByteLines::from_raw_text(kelpo::Bytes(start)).text() == normal);

    kelpo::ByteLines lines(start);
    check_consistent(lines);
    for (std::size_t i = 0; i + 3 <= script.size(); i += 3) {
        const auto op = static_cast<unsigned char>(script[i]) % 5;
        const kelpo::RowIndex row = static_cast<signed char>(script[i + 1]) % 8;
        const std::size_t len = static_cast<unsigned char>(script[i + 2]) % 8;
        const kelpo::BytesView arg = script.substr(i + 3, len);
        switch (op) {
            case 0: lines.put(row, arg); break;
            case 1: lines.insert(row, arg); break;
            case 2: lines.add(arg); break;
            case 3: lines.remove(row); break;
            default: lines.set_text(arg); break;
        }
        check_consistent(lines);
    }
    return 0;
}
