#pragma once
// The bytes of a range of the text as they stood when it was taken, without copying them: the
// slices of the stored buffers that held them, with those buffers kept alive. Stored bytes
// never change, so later edits, undo and even a load leave a snapshot as it was.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/piece_buffer.h"
#include "text/bytes/bytes.h"

namespace kelpo {

class TextSnapshot {
public:
    TextSnapshot() = default;
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Calls f with the slices in order; together they are the bytes of the range.
    template <class F>
    void for_each_slice(F&& f) const {
        for (const Slice& s : m_slices) f(m_buffers[s.buffer]->bytes().substr(s.start, s.length));
    }
    // The bytes as one buffer: O(size()).
    Bytes bytes() const;
    // How many stored buffers it keeps alive: only those its slices lie in.
    std::size_t buffers_kept() const { return m_buffers.size(); }

private:
    friend class PieceTable;
    struct Slice {
        std::uint32_t buffer;
        std::size_t start;
        std::size_t length;
    };
    std::vector<std::shared_ptr<PieceBuffer>> m_buffers;
    std::vector<Slice> m_slices;
    std::size_t m_size = 0;
};

}  // namespace kelpo
