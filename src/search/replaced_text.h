#pragma once
// Replace All as the text streams past a StreamFinder made for replacing: the text with every
// match replaced, written to out (anything with write(BytesView)) as far as it is settled.

#include <cstddef>

#include "search/stream_find.h"
#include "text/bytes/bytes.h"

namespace kelpo {

template <class Out>
class ReplacedText final : public MatchSink {
public:
    // m: the pattern's length.
    ReplacedText(Out& out, const StreamFinder& finder, BytesView replacement, std::size_t m)
        : m_out(out), m_finder(finder), m_replacement(replacement), m_m(m) {}
    void match(std::size_t offset) override {
        m_out.write(m_finder.bytes(m_written, offset));
        m_out.write(m_replacement);
        m_written = offset + m_m;
        ++m_count;
    }
    void settled(std::size_t offset) override {
        if (offset <= m_written) return;
        m_out.write(m_finder.bytes(m_written, offset));
        m_written = offset;
    }
    std::size_t count() const { return m_count; }

private:
    Out& m_out;
    const StreamFinder& m_finder;
    BytesView m_replacement;
    std::size_t m_m;
    std::size_t m_written = 0;
    std::size_t m_count = 0;
};

}  // namespace kelpo
