/*
 * Writes and reads the journal's byte format: a magic string, then records framed as type, length,
 * payload and checksum. The append functions build whole records in memory, while snapshot_head
 * and snapshot_tail give the bytes to put around a text. read_journal walks the frames from the
 * front, takes the header from the first and stops at the first record it cannot accept, keeping
 * those before it. Writer and parser must agree on field order and widths, as no field is tagged.
 */
#include "recovery/journal_format.h"

#include <array>
#include <cstring>

namespace kelpo {

namespace {

constexpr std::size_t kFrameHead = 1 + 8;  // type and length
constexpr std::size_t kFrameTail = 4;      // checksum
constexpr std::size_t kEditFields = 16;    // offset and removed
// Fixed fields of the header payload before the path.
constexpr std::size_t kHeaderFixed = 4 + 8 + 1 + 1 + 8 * 6 + 4;

using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

// t[0][i] is the checksum step for byte i alone; t[s][i] is that for byte i followed by s zero
// bytes. The first table must be complete before the others, which look up arbitrary entries in
// it.
CrcTables make_crc_tables() {
    CrcTables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (std::uint32_t i = 0; i < 256; ++i)
        for (std::size_t s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    return t;
}

const CrcTables& crc_tables() {
    static const CrcTables tables = make_crc_tables();
    return tables;
}

// Least significant byte first, whatever the machine's byte order: 0x0102 in 4 bytes is 02 01 00
// 00.
void put_u(Bytes& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The caller checks that at + bytes lies within s. The cast to unsigned char stops a byte of 0x80
// or above from being sign-extended over the higher bits.
std::uint64_t get_u(BytesView s, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= std::uint64_t{static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)])} << (8 * i);
    return v;
}

Bytes frame_head(RecordKind kind, std::uint64_t length) {
    Bytes head;
    head.push_back(static_cast<char>(kind));
    put_u(head, length, 8);
    return head;
}

Bytes crc_bytes(std::uint32_t crc) {
    Bytes tail;
    put_u(tail, crc, 4);
    return tail;
}

// The length counts fields and body together. Chaining the three checksums gives the same value as
// one pass over the joined bytes, which is how read_journal checks it.
void append_record(Bytes& out, RecordKind kind, BytesView fields, BytesView body) {
    const Bytes head = frame_head(kind, fields.size() + body.size());
    out += head;
    out += fields;
    out += body;
    out += crc_bytes(crc32(body, crc32(fields, crc32(head))));
}

std::optional<JournalHeader> parse_header(BytesView p) {
    // The fixed fields take 66 bytes, so after this check none of the reads below can run past the
    // payload.
    if (p.size() < kHeaderFixed) return std::nullopt;
    JournalHeader h;
    std::size_t at = 0;
    h.pid = static_cast<std::uint32_t>(get_u(p, at, 4)), at += 4;
    h.started_ms = static_cast<std::int64_t>(get_u(p, at, 8)), at += 8;
    h.encoding = static_cast<std::uint8_t>(get_u(p, at, 1)), at += 1;
    const auto kind = get_u(p, at, 1);
    at += 1;
    if (kind > 1) return std::nullopt;
    h.new_document = kind == 0;
    h.device = get_u(p, at, 8), at += 8;
    h.inode = get_u(p, at, 8), at += 8;
    h.file_size = get_u(p, at, 8), at += 8;
    h.mtime_ns = static_cast<std::int64_t>(get_u(p, at, 8)), at += 8;
    h.base_size = get_u(p, at, 8), at += 8;
    h.base_hash = get_u(p, at, 8), at += 8;
    const auto path_length = get_u(p, at, 4);
    at += 4;
    // The path must fill the rest exactly: a payload of 70 bytes needs a path length of 4.
    if (path_length != p.size() - at) return std::nullopt;
    h.path = Bytes(p.substr(at));
    return h;
}

}  // namespace

// crc is the result for the bytes before these. Inverting it undoes the final inversion, so
// crc32(b, crc32(a)) equals the checksum of a followed by b.
std::uint32_t crc32(BytesView bytes, std::uint32_t crc) {
    const CrcTables& t = crc_tables();
    std::uint32_t c = ~crc;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    // Eight bytes per step: the first has seven more after it and so uses t[7], the last uses
    // t[0]. The loop below takes the remaining 0 to 7 bytes singly.
    for (; n >= 8; p += 8, n -= 8) {
        const std::uint32_t lo = c ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                      std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][p[4]] ^
            t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; n > 0; --n) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return ~c;
}

void append_journal_start(Bytes& out, const JournalHeader& h) {
    out += kJournalMagic;
    Bytes fields;
    put_u(fields, h.pid, 4);
    put_u(fields, static_cast<std::uint64_t>(h.started_ms), 8);
    put_u(fields, h.encoding, 1);
    put_u(fields, h.new_document ? 0 : 1, 1);
    put_u(fields, h.device, 8);
    put_u(fields, h.inode, 8);
    put_u(fields, h.file_size, 8);
    put_u(fields, static_cast<std::uint64_t>(h.mtime_ns), 8);
    put_u(fields, h.base_size, 8);
    put_u(fields, h.base_hash, 8);
    put_u(fields, h.path.size(), 4);
    append_record(out, RecordKind::header, fields, h.path);
}

void append_edit(Bytes& out, std::uint64_t offset, std::uint64_t removed, BytesView inserted) {
    Bytes fields;
    put_u(fields, offset, 8);
    put_u(fields, removed, 8);
    append_record(out, RecordKind::edit, fields, inserted);
}

Bytes snapshot_head(BytesView text) { return frame_head(RecordKind::snapshot, text.size()); }

// Head, text and this tail together equal an append_record with empty fields, so the text need not
// be copied into a buffer.
Bytes snapshot_tail(BytesView text) { return crc_bytes(crc32(text, crc32(snapshot_head(text)))); }

JournalContents read_journal(BytesView data) {
    JournalContents c;
    c.total_bytes = data.size();
    if (data.size() < kJournalMagic.size() || data.substr(0, kJournalMagic.size()) != kJournalMagic) {
        // Data that ends inside the magic, empty data included, counts as cut; differing bytes are
        // malformed.
        c.damage = data.size() < kJournalMagic.size() && kJournalMagic.substr(0, data.size()) == data
                       ? JournalDamage::cut
                       : JournalDamage::malformed;
        return c;
    }
    std::size_t at = kJournalMagic.size();
    bool first = true;
    while (at < data.size()) {
        const std::size_t left = data.size() - at;
        if (left < kFrameHead + kFrameTail) {
            c.damage = JournalDamage::cut;
            break;
        }
        const auto kind = static_cast<RecordKind>(data[at]);
        const std::uint64_t length = get_u(data, at + 1, 8);
        // Subtracting from left, at least 13 here, avoids the overflow that adding to an arbitrary
        // 64-bit length could cause. With 30 bytes left, the longest payload is 17.
        if (length > left - kFrameHead - kFrameTail) {
            c.damage = JournalDamage::cut;
            break;
        }
        const auto n = static_cast<std::size_t>(length);
        const BytesView framed = data.substr(at, kFrameHead + n);
        const BytesView payload = framed.substr(kFrameHead);
        // Checked before the kind or payload is interpreted, and it covers the type and length
        // too.
        if (crc32(framed) != get_u(data, at + kFrameHead + n, 4)) {
            c.damage = JournalDamage::checksum;
            break;
        }
        bool sound = true;
        if (first) {
            c.header = kind == RecordKind::header ? parse_header(payload) : std::nullopt;
            sound = c.header.has_value();
        } else if (kind == RecordKind::edit && n >= kEditFields) {
            c.records.push_back(
                {kind, get_u(payload, 0, 8), get_u(payload, 8, 8), payload.substr(kEditFields)});
        } else if (kind == RecordKind::snapshot) {
            c.records.push_back({kind, 0, 0, payload});
        } else {
            // Reached by an unknown kind, a second header, or an edit shorter than its 16 bytes of
            // fields.
            sound = false;
        }
        if (!sound) {
            c.damage = JournalDamage::malformed;
            break;
        }
        first = false;
        at += kFrameHead + n + kFrameTail;
        // Moves only past accepted records, so on damage it marks the end of the last good one.
        c.whole_bytes = at;
    }
    if (!c.header) {
        // The magic alone ends the loop without damage, yet a journal with no header is
        // incomplete.
        if (c.damage == JournalDamage::none) c.damage = JournalDamage::cut;
        c.records.clear();
        c.whole_bytes = 0;
    }
    return c;
}

}  // namespace kelpo
