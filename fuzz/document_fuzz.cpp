// The document against the plain-string model on arbitrary bytes: after every replace, typed
// key, selection, group, undo and redo, its text, rows, offsets, boundaries and notifications
// must agree with the model. A zero byte in an insert must be refused without a change.
// Input: the start text's length, the start text, then operations of four bytes
// (what, start, length, inserted length) each followed by its inserted bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "document_model.h"

using namespace kelpo;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const BytesView all(reinterpret_cast<const char*>(data), size);
    const std::size_t start_length = std::min<std::size_t>(data[0], size - 1);
    BytesView start = all.substr(1, start_length), script = all.substr(1 + start_length);
    if (start.find('\0') != BytesView::npos) return 0;

    Document d;
    testing::Model m;
    d.load(Bytes(start));
    m.now.text = Bytes(start);
    testing::ChangeChecker changes(d);
    std::int64_t clock = 0;
    while (script.size() >= 4) {
        const auto what = static_cast<unsigned char>(script[0]);
        const std::size_t size_now = m.now.text.size();
        const std::size_t from = static_cast<unsigned char>(script[1]) % (size_now + 1);
        const std::size_t length = static_cast<unsigned char>(script[2]) % (size_now - from + 1);
        const BytesView bytes = script.substr(4, static_cast<unsigned char>(script[3]) % 16);
        script.remove_prefix(std::min(script.size(), 4 + bytes.size()));
        const ByteRange r{from, from + length};
        const Selection caret{from + bytes.size(), from + bytes.size()};
        switch (what % 8) {
            case 0:
            case 1:
                if (bytes.find('\0') != BytesView::npos) {
                    const std::uint64_t revision = d.revision();
                    try {
                        d.replace(r, bytes);
                        check(false);
                    } catch (const std::invalid_argument&) {
                    }
                    check(d.revision() == revision);
                    break;
                }
                d.replace(r, bytes);
                m.edit(r, bytes, caret);
                break;
            case 2:
                // Typed keys join steps by rules of their own; the model sees them as one
                // step each only when nothing could join them.
                if (bytes.find('\0') != BytesView::npos) break;
                d.end_typing();
                clock += 10;
                d.type(r, bytes, clock);
                m.edit(r, bytes, caret);
                d.end_typing();
                break;
            case 3:
                d.set_selection({from, from + length});
                m.now.selection = {from, from + length};
                break;
            case 4:
                d.begin_group();
                m.begin_group();
                break;
            case 5:
                if (m.in_group()) {
                    d.end_group();
                    m.end_group();
                }
                break;
            case 6:
                if (!m.in_group()) check(d.undo() == m.undo());
                break;
            default:
                if (!m.in_group()) check(d.redo() == m.redo());
                break;
        }
        check(testing::first_difference(d, m).empty());
        check(changes.problem.empty());
        check(d.read(r.end <= d.size() ? r : ByteRange{0, d.size()}) ==
              (r.end <= d.size() ? m.now.text.substr(r.start, r.size()) : m.now.text));
    }
    return 0;
}
