/*
 * Edits text by rearranging pieces while the stored bytes stay put: a replace splits the treap at
 * both ends of the range, frees the middle and merges a small tree of new pieces into the gap.
 * Each change to a node's children or piece is followed by pull, bottom up, because the queries
 * steer from the root by the subtree sums it keeps. Nodes refer to each other by index into
 * m_nodes; index 0 is the empty tree, and freed indexes are handed out again by make_node.
 */
#include "document/piece_table.h"

#include <algorithm>

namespace kelpo {

namespace {

bool is_pair(unsigned char cr, unsigned char lf) { return cr == '\r' && lf == '\n'; }

}  // namespace

PieceTable::PieceTable() { load(Bytes()); }

// The order of the two buffers matters: the loaded text must be number 0 and the append buffer
// number kAppend, as store addresses it by that constant.
void PieceTable::load(PieceBuffer&& buffer) {
    m_buffers.clear();
    m_buffers.push_back(std::make_shared<PieceBuffer>(std::move(buffer)));
    m_buffers.push_back(std::make_shared<PieceBuffer>());
    m_nodes.assign(1, Node{});
    m_free.clear();
    const std::size_t n = m_buffers[0]->size();
    // An empty text gets no node, since described reads a first and a last byte.
    m_root = n ? make_node(described(Piece{0, 0, n})) : 0;
}

std::size_t PieceTable::size() const { return m_nodes[m_root].size; }
std::size_t PieceTable::pairs() const { return m_nodes[m_root].pairs; }

// The state must stay nonzero, because shifts and xors would keep a zero at zero forever.
std::uint32_t PieceTable::next_priority() {
    // xorshift64*: deterministic, so a sequence of edits always builds the same tree.
    m_rng ^= m_rng >> 12;
    m_rng ^= m_rng << 25;
    m_rng ^= m_rng >> 27;
    return static_cast<std::uint32_t>((m_rng * 0x2545F4914F6CDD1Dull) >> 32);
}

// The two overloads hand over to each other by size, with exactly opposite tests, so a call
// changes hands at most once. At 65536 bytes the view is copied into a buffer of its own.
Piece PieceTable::store(BytesView s) {
    if (s.size() >= kAdoptSize) return store(Bytes(s));
    PieceBuffer& b = *m_buffers[kAppend];
    // Taken before the append, while the buffer's size is still the offset the new bytes will get.
    const Piece p{kAppend, b.size(), s.size()};
    b.append(s);
    return described(p);
}

Piece PieceTable::store(Bytes&& s) {
    if (s.size() < kAdoptSize) return store(BytesView(s));
    const std::size_t n = s.size();
    m_buffers.push_back(std::make_shared<PieceBuffer>(std::move(s)));
    return described(Piece{static_cast<std::uint32_t>(m_buffers.size() - 1), 0, n});
}

// Counts the pairs that lie wholly inside the piece. For a piece holding just the CR of a CR LF,
// first_pair is that pair's index but pairs is 0, since the LF is not before end; pull adds such a
// split pair when the halves meet in the tree.
Piece PieceTable::described(Piece p) const {
    const PieceBuffer& b = *m_buffers[p.buffer];
    const std::size_t end = p.start + p.length;
    p.first_pair = b.pair_index(p.start);
    p.pairs = b.pairs_before(p.first_pair, b.pair_count() - p.first_pair, end);
    p.first = b.at(p.start);
    p.last = b.at(end - 1);
    p.all_lead = b.last_non_lead(p.start, end) == kNoOffset;
    return p;
}

std::pair<Piece, Piece> PieceTable::cut(const Piece& p, std::size_t k) const {
    const PieceBuffer& b = *m_buffers[p.buffer];
    Piece head = p, tail = p;
    head.length = k;
    tail.start += k;
    tail.length -= k;
    head.pairs = b.pairs_before(p.first_pair, p.pairs, tail.start);
    // A pair cut in two belongs to neither part, so the tail's index must skip it. Cutting
    // "a\r\nb\r\n" (first_pair 0, pairs 2) at k = 2 leaves the head 0 pairs and the tail
    // first_pair 1 and pairs 1.
    const bool broken = b.at(tail.start - 1) == '\r' && b.at(tail.start) == '\n';
    tail.first_pair = p.first_pair + head.pairs + broken;
    tail.pairs = p.pairs - head.pairs - broken;
    head.last = b.at(tail.start - 1);
    tail.first = b.at(tail.start);
    // Parts of an all-lead piece inherit the flag. Otherwise the one non-lead byte may lie in the
    // other part, so both are looked up.
    if (!p.all_lead) {
        head.all_lead = b.last_non_lead(head.start, tail.start) == kNoOffset;
        tail.all_lead = b.last_non_lead(tail.start, tail.start + tail.length) == kNoOffset;
    }
    return {head, tail};
}

// May grow m_nodes and so move every node: a Node reference held across this call is no longer
// valid.
PieceTable::NodeId PieceTable::make_node(const Piece& p) {
    NodeId id;
    if (!m_free.empty()) {
        id = m_free.back();
        m_free.pop_back();
        // Clears the old child links, which pull would otherwise count into the new node.
        m_nodes[id] = Node{};
    } else {
        id = static_cast<NodeId>(m_nodes.size());
        m_nodes.emplace_back();
    }
    Node& n = m_nodes[id];
    n.priority = next_priority();
    n.piece = p;
    pull(id);
    return id;
}

// Walks in text order, so the pieces in out can be passed back to replace as they are.
void PieceTable::free_tree(NodeId t, std::vector<Piece>* out) {
    if (!t) return;
    free_tree(m_nodes[t].left, out);
    if (out) out->push_back(m_nodes[t].piece);
    free_tree(m_nodes[t].right, out);
    m_free.push_back(t);
}

// Both children must be up to date already. A pair whose CR ends one part and whose LF starts the
// next is in neither part's count, so it is added here at the seam.
void PieceTable::pull(NodeId t) {
    Node& n = m_nodes[t];
    const Node& l = m_nodes[n.left];
    const Node& r = m_nodes[n.right];
    n.size = l.size + n.piece.length + r.size;
    n.pairs = l.pairs + n.piece.pairs + r.pairs;
    if (n.left && is_pair(l.last, n.piece.first)) ++n.pairs;
    if (n.right && is_pair(n.piece.last, r.first)) ++n.pairs;
    n.first = n.left ? l.first : n.piece.first;
    n.last = n.right ? r.last : n.piece.last;
    // Node 0 has all_lead true and size 0, so a missing child changes nothing.
    n.all_lead = l.all_lead && n.piece.all_lead && r.all_lead;
}

// Returns the first offset bytes and the rest as two trees. An offset on a piece edge only relinks
// nodes; one strictly inside a piece cuts it and makes one new node.
std::pair<PieceTable::NodeId, PieceTable::NodeId> PieceTable::split(NodeId t, std::size_t offset) {
    if (!t || offset == 0) return {0, t};
    if (offset >= m_nodes[t].size) return {t, 0};
    const std::size_t left_size = m_nodes[m_nodes[t].left].size;
    const std::size_t piece_end = left_size + m_nodes[t].piece.length;
    if (offset <= left_size) {
        const auto [a, b] = split(m_nodes[t].left, offset);
        m_nodes[t].left = b;
        pull(t);
        return {a, t};
    }
    if (offset >= piece_end) {
        const auto [a, b] = split(m_nodes[t].right, offset - piece_end);
        m_nodes[t].right = a;
        pull(t);
        return {t, b};
    }
    const std::size_t k = offset - left_size;
    Node& n = m_nodes[t];
    const auto [head, tail] = cut(n.piece, k);
    const NodeId right = n.right;
    n.piece = head;
    n.right = 0;
    // The last use of t's node before make_node, which may move the storage n refers to.
    pull(t);
    const NodeId tail_node = make_node(tail);
    // The tail has a fresh priority that may be above or below that of the old right subtree, so
    // merge decides which goes on top.
    return {t, merge(tail_node, right)};
}

// All of a's text comes before b's. The root with the higher priority stays on top, and a wins a
// tie.
PieceTable::NodeId PieceTable::merge(NodeId a, NodeId b) {
    if (!a) return b;
    if (!b) return a;
    if (m_nodes[a].priority >= m_nodes[b].priority) {
        const NodeId r = merge(m_nodes[a].right, b);
        m_nodes[a].right = r;
        pull(a);
        return a;
    }
    const NodeId l = merge(a, m_nodes[b].left);
    m_nodes[b].left = l;
    pull(b);
    return b;
}

PieceTable::NodeId PieceTable::build(std::span<const Piece> pieces) {
    // Cartesian tree over the pieces in order: O(pieces).
    std::vector<NodeId> spine;
    // The spine is the right edge of the tree so far, root first, with priorities that never rise.
    // Priorities 5, 3, 8 give 5 with 3 on its right, then 8 pops both and takes 5 as its left
    // child.
    for (const Piece& p : pieces) {
        if (p.length == 0) continue;
        const NodeId id = make_node(p);
        NodeId last = 0;
        while (!spine.empty() && m_nodes[spine.back()].priority < m_nodes[id].priority) {
            last = spine.back();
            spine.pop_back();
            // Its right child, if any, was popped just before it, so its subtree is final and can
            // be summed.
            pull(last);
        }
        m_nodes[id].left = last;
        if (!spine.empty()) m_nodes[spine.back()].right = id;
        spine.push_back(id);
    }
    // Deepest first, as each node's sums include the one below it.
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) pull(*it);
    return spine.empty() ? 0 : spine.front();
}

const Piece& PieceTable::first_piece(NodeId t) const {
    while (m_nodes[t].left) t = m_nodes[t].left;
    return m_nodes[t].piece;
}

const Piece& PieceTable::last_piece(NodeId t) const {
    while (m_nodes[t].right) t = m_nodes[t].right;
    return m_nodes[t].piece;
}

// With 10 loaded bytes and 3 typed at offset 4 there are three pieces. Replacing those 3 by
// nothing brings the neighbours (0, 4) and (4, 6), as start and length, together in run, where
// they join into (0, 10).
void PieceTable::replace(std::size_t offset, std::size_t length, std::span<const Piece> pieces,
                         std::vector<Piece>* removed) {
    auto [a, rest] = split(m_root, offset);
    auto [middle, c] = split(rest, length);
    free_tree(middle, removed);
    std::vector<Piece> run;
    run.reserve(pieces.size() + 2);
    const auto add = [&run](const Piece& p) {
        if (p.length == 0) return;
        if (!run.empty() && continues(run.back(), p)) run.back() = joined(run.back(), p);
        else run.push_back(p);
    };
    // The neighbours leave the tree and come back with the new pieces, joined where they can.
    if (a) {
        // Splits on the edge of the last piece, so nothing is cut.
        const auto [head, last] = split(a, m_nodes[a].size - last_piece(a).length);
        add(m_nodes[last].piece);
        // Not reported in removed: this neighbour's text is kept and returns through run.
        free_tree(last, nullptr);
        a = head;
    }
    for (const Piece& p : pieces) add(p);
    if (c) {
        const std::size_t first_length = first_piece(c).length;
        const auto [first, tail] = split(c, first_length);
        add(m_nodes[first].piece);
        free_tree(first, nullptr);
        c = tail;
    }
    m_root = merge(merge(a, build(run)), c);
}

// end must not exceed size(), as m_size comes from the arguments while the slices end with the
// text.
TextSnapshot PieceTable::snapshot(std::size_t start, std::size_t end) const {
    TextSnapshot s;
    s.m_size = end > start ? end - start : 0;
    // Only the buffers it reads, so a small selection does not keep a large file alive.
    std::vector<std::uint32_t> index_of(m_buffers.size(), kNoBuffer);
    for_each_piece(m_root, start, end, [&](const Piece& p, std::size_t from, std::size_t to) {
        // Maps the table's buffer number to the snapshot's own, given out at first use.
        std::uint32_t& i = index_of[p.buffer];
        if (i == kNoBuffer) {
            i = static_cast<std::uint32_t>(s.m_buffers.size());
            s.m_buffers.push_back(m_buffers[p.buffer]);
        }
        s.m_slices.push_back({i, p.start + from, to - from});
    });
    return s;
}

Bytes TextSnapshot::bytes() const {
    Bytes out;
    out.reserve(m_size);
    for_each_slice([&out](BytesView v) { out.append(v); });
    return out;
}

unsigned char PieceTable::at(std::size_t offset) const { return byte_at(piece_from(offset), 0); }

// offset must be below size(): the walk stops only at a piece that holds it.
BytesView PieceTable::piece_from(std::size_t offset) const {
    NodeId t = m_root;
    for (;;) {
        const Node& n = m_nodes[t];
        const std::size_t left_size = m_nodes[n.left].size;
        if (offset < left_size) {
            t = n.left;
        } else if (offset < left_size + n.piece.length) {
            const std::size_t k = offset - left_size;
            return m_buffers[n.piece.buffer]->bytes().substr(n.piece.start + k, n.piece.length - k);
        } else {
            offset -= left_size + n.piece.length;
            t = n.right;
        }
    }
}

void PieceTable::for_each_slice(std::size_t start, std::size_t end,
                                const std::function<void(BytesView)>& f) const {
    for_each_slice(m_root, start, end, f);
}

void PieceTable::for_each_slice(NodeId t, std::size_t start, std::size_t end,
                                const std::function<void(BytesView)>& f) const {
    for_each_piece(t, start, end, [&](const Piece& p, std::size_t from, std::size_t to) {
        f(m_buffers[p.buffer]->bytes().substr(p.start + from, to - from));
    });
}

// start and end count from the beginning of t's text. With 4 bytes on the left and a piece of 6,
// the range [2, 12) becomes [2, 4) on the left, [0, 6) of the piece and [0, 2) on the right. f
// must not edit the table, as n is still in use after it returns.
void PieceTable::for_each_piece(NodeId t, std::size_t start, std::size_t end,
                                const std::function<void(const Piece&, std::size_t, std::size_t)>& f) const {
    if (!t || start >= end) return;
    const Node& n = m_nodes[t];
    const std::size_t left_size = m_nodes[n.left].size;
    const std::size_t piece_end = left_size + n.piece.length;
    if (start < left_size) for_each_piece(n.left, start, std::min(end, left_size), f);
    const std::size_t from = std::max(start, left_size), to = std::min(end, piece_end);
    if (from < to) f(n.piece, from - left_size, to - left_size);
    if (end > piece_end) for_each_piece(n.right, std::max(start, piece_end) - piece_end, end - piece_end, f);
}

std::size_t PieceTable::pairs_before(std::size_t offset) const { return pairs_before(m_root, offset); }

std::size_t PieceTable::pairs_before(NodeId t, std::size_t offset) const {
    if (!t || offset == 0) return 0;
    const Node& n = m_nodes[t];
    const Node& l = m_nodes[n.left];
    // At exactly l.size a pair split at the seam does not count yet, for its LF is the piece's
    // first byte. With "a\r" on the left and "\nb" in the piece, offset 2 gives 0 and offset 3
    // gives 1.
    if (offset <= l.size) return pairs_before(n.left, offset);
    std::size_t count = l.pairs;
    std::size_t local = offset - l.size;
    if (n.left && is_pair(l.last, n.piece.first)) ++count;
    if (local <= n.piece.length)
        return count + m_buffers[n.piece.buffer]->pairs_before(n.piece.first_pair, n.piece.pairs,
                                                               n.piece.start + local);
    count += n.piece.pairs;
    local -= n.piece.length;
    if (n.right && is_pair(n.piece.last, m_nodes[n.right].first)) ++count;
    return count + pairs_before(n.right, local);
}

std::size_t PieceTable::pair_lf(std::size_t k) const { return pair_lf(m_root, k); }

// Takes k down past the left subtree, the seam, the piece, the second seam and the right subtree,
// the same order in which pull counted them.
std::size_t PieceTable::pair_lf(NodeId t, std::size_t k) const {
    const Node& n = m_nodes[t];
    const Node& l = m_nodes[n.left];
    if (k <= l.pairs) return pair_lf(n.left, k);
    k -= l.pairs;
    if (n.left && is_pair(l.last, n.piece.first)) {
        if (k == 1) return l.size;
        --k;
    }
    // The buffer's offset is turned into one in the text: with l.size 4, a piece starting at 100
    // and the LF at 103, the result is 7.
    if (k <= n.piece.pairs)
        return l.size + m_buffers[n.piece.buffer]->pair_lf_at(n.piece.first_pair + k - 1) - n.piece.start;
    k -= n.piece.pairs;
    const std::size_t piece_end = l.size + n.piece.length;
    if (n.right && is_pair(n.piece.last, m_nodes[n.right].first)) {
        if (k == 1) return piece_end;
        --k;
    }
    return piece_end + pair_lf(n.right, k);
}

std::size_t PieceTable::last_non_lead_before(std::size_t offset) const {
    return last_non_lead_before(m_root, offset);
}

// Searches from right to left, so the first hit is the last offset. Subtrees of lead bytes alone
// are passed over by their flag.
std::size_t PieceTable::last_non_lead_before(NodeId t, std::size_t offset) const {
    if (!t || offset == 0) return kNoOffset;
    const Node& n = m_nodes[t];
    if (offset >= n.size && n.all_lead) return kNoOffset;
    const std::size_t left_size = m_nodes[n.left].size;
    if (offset <= left_size) return last_non_lead_before(n.left, offset);
    std::size_t local = offset - left_size;
    const std::size_t length = n.piece.length;
    if (local > length) {
        const std::size_t r = last_non_lead_before(n.right, local - length);
        if (r != kNoOffset) return left_size + length + r;
        // Nothing on the right, so the whole piece now lies before the offset.
        local = length;
    }
    if (!(local == length && n.piece.all_lead)) {
        const std::size_t i = m_buffers[n.piece.buffer]->last_non_lead(n.piece.start, n.piece.start + local);
        if (i != kNoOffset) return left_size + i - n.piece.start;
    }
    // Asks for the whole left subtree, which lets its flag answer at once.
    return last_non_lead_before(n.left, left_size);
}

}  // namespace kelpo
