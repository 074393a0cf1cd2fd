#pragma once
// An editor that re-wraps a row which grows past its width when it is put back, as a
// wrapping widget would while a command wrote normalised rows into it in place.

#include "text/bytes/byte_lines.h"

namespace kelpo::testing_text {

class RewrappingEditor final : public LineList {
public:
    RewrappingEditor(BytesView text, std::size_t width) : m_lines(text), m_width(width) {}
    RowIndex count() const override { return m_lines.count(); }
    Bytes get(RowIndex i) const override { return m_lines.get(i); }
    void put(RowIndex i, BytesView s) override {
        m_lines.put(i, s.substr(0, m_width));
        for (std::size_t at = m_width; at < s.size(); at += m_width)
            m_lines.insert(++i, s.substr(at, m_width));
    }
    void insert(RowIndex i, BytesView s) override { m_lines.insert(i, s); }
    void remove(RowIndex i) override { m_lines.remove(i); }
    void clear() override { m_lines.clear(); }
    Bytes text() const override { return m_lines.text(); }
    void set_text(BytesView s) override { m_lines.set_text(s); }

private:
    ByteLines m_lines;
    std::size_t m_width;
};

}  // namespace kelpo::testing_text
