#pragma once
// The text as a sequence of pieces (slices of immutable buffers) in a treap ordered by text
// position. Every node also carries, for the text of its subtree: its length, its CR LF pairs
// (a pair split between two pieces included), its first and last byte, and whether it holds
// only GBK lead bytes. Positions, rows and edits are therefore O(log pieces) in expectation.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "document/piece_buffer.h"
#include "document/text_snapshot.h"
#include "text/bytes/bytes.h"

namespace kelpo {

struct Piece {
    std::uint32_t buffer = 0;
    std::size_t start = 0;
    std::size_t length = 0;
    // What the tree keeps of the piece's bytes, filled in by PieceTable, so that a piece put
    // back by undo costs no look-up: its CR LF pairs (how many, the buffer's index of the
    // first), first and last byte, whether it holds only lead bytes.
    std::size_t pairs = 0;
    std::size_t first_pair = 0;
    unsigned char first = 0, last = 0;
    bool all_lead = false;
    friend bool operator==(const Piece&, const Piece&) = default;
};

// Whether b continues a in the same buffer, so the two can be one piece.
inline bool continues(const Piece& a, const Piece& b) {
    return a.buffer == b.buffer && a.start + a.length == b.start;
}

// a and b (b continuing a) as one piece.
inline Piece joined(const Piece& a, const Piece& b) {
    Piece p = a;
    p.length += b.length;
    p.pairs += b.pairs + (a.last == '\r' && b.first == '\n');
    p.last = b.last;
    p.all_lead = a.all_lead && b.all_lead;
    return p;
}

class PieceTable {
public:
    PieceTable();

    // The text becomes the buffer's bytes; every earlier piece and buffer is gone.
    void load(PieceBuffer&& buffer);
    void load(Bytes&& bytes) { load(PieceBuffer(std::move(bytes))); }
    std::size_t size() const;
    // CR LF pairs in the whole text.
    std::size_t pairs() const;
    std::size_t piece_count() const { return m_nodes.size() - 1 - m_free.size(); }

    // Stores bytes (appended to the shared buffer, or adopted as a buffer of their own when
    // large) and returns the piece that holds them; s must not be empty.
    Piece store(BytesView s);
    Piece store(Bytes&& s);
    // The text [offset, offset + length) becomes the pieces (from store or an earlier replace),
    // in order; the pieces that held the replaced text go to removed unless it is null. Pieces
    // that continue each other, the new ones and their neighbours, become one piece, so that
    // typing appends to one piece and an undo leaves a loaded text in one piece again.
    void replace(std::size_t offset, std::size_t length, std::span<const Piece> pieces,
                 std::vector<Piece>* removed);

    unsigned char at(std::size_t offset) const;
    // The stored bytes from offset (< size()) to the end of the piece that holds it.
    BytesView piece_from(std::size_t offset) const;
    // The bytes [start, end) as they stand now, for reading after later edits.
    TextSnapshot snapshot(std::size_t start, std::size_t end) const;
    // Calls f with the consecutive slices that make up [start, end).
    void for_each_slice(std::size_t start, std::size_t end, const std::function<void(BytesView)>& f) const;
    // CR LF pairs with both bytes before offset.
    std::size_t pairs_before(std::size_t offset) const;
    // Offset of the LF of the k-th pair (from 1); k must be at most pairs().
    std::size_t pair_lf(std::size_t k) const;
    // The last offset before offset whose byte is no GBK lead byte, or kNoOffset.
    std::size_t last_non_lead_before(std::size_t offset) const;

    BytesView bytes_of(const Piece& p) const {
        return m_buffers[p.buffer]->bytes().substr(p.start, p.length);
    }

private:
    using NodeId = std::uint32_t;
    struct Node {
        NodeId left = 0, right = 0;
        std::uint32_t priority = 0;
        Piece piece;
        // Of the subtree's text:
        bool all_lead = true;
        unsigned char first = 0, last = 0;
        std::size_t size = 0, pairs = 0;
    };
    static constexpr std::size_t kAdoptSize = 64 * 1024;
    static constexpr std::uint32_t kAppend = 1;  // the shared append-only buffer
    static constexpr std::uint32_t kNoBuffer = std::numeric_limits<std::uint32_t>::max();

    NodeId make_node(const Piece& p);
    void free_tree(NodeId t, std::vector<Piece>* out);
    Piece described(Piece p) const;
    // p cut after k bytes (0 < k < p.length), the parts' facts taken from p's where they can be.
    std::pair<Piece, Piece> cut(const Piece& p, std::size_t k) const;
    void pull(NodeId t);
    std::pair<NodeId, NodeId> split(NodeId t, std::size_t offset);
    NodeId merge(NodeId a, NodeId b);
    NodeId build(std::span<const Piece> pieces);
    // The piece of the leftmost and the rightmost node of a tree that is not empty.
    const Piece& first_piece(NodeId t) const;
    const Piece& last_piece(NodeId t) const;
    std::size_t pairs_before(NodeId t, std::size_t offset) const;
    std::size_t pair_lf(NodeId t, std::size_t k) const;
    std::size_t last_non_lead_before(NodeId t, std::size_t offset) const;
    void for_each_slice(NodeId t, std::size_t start, std::size_t end,
                        const std::function<void(BytesView)>& f) const;
    // Calls f(piece, from, to) for the part [from, to) of each piece, in piece offsets.
    void for_each_piece(NodeId t, std::size_t start, std::size_t end,
                        const std::function<void(const Piece&, std::size_t, std::size_t)>& f) const;
    std::uint32_t next_priority();

    // Shared so that a snapshot keeps the buffers it reads alive past a load.
    std::vector<std::shared_ptr<PieceBuffer>> m_buffers;
    std::vector<Node> m_nodes;  // m_nodes[0] is the empty tree
    std::vector<NodeId> m_free;
    NodeId m_root = 0;
    std::uint64_t m_rng = 0x9E3779B97F4A7C15ull;
};

}  // namespace kelpo
