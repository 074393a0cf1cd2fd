#include "document/document_save.h"

#include <algorithm>

#include "document/document.h"
#include "text/files/fast_hash.h"

namespace kelpo {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

// Hands the document's bytes to f a chunk at a time: views of its pieces where one holds the
// chunk, else one reused buffer.
template <class F>
void for_each_chunk(const Document& d, F&& f) {
    Bytes buffer;
    for (std::size_t at = 0; at < d.size(); at += kChunk) {
        const ByteRange r{at, std::min(d.size(), at + kChunk)};
        if (const auto view = d.contiguous(r)) {
            f(*view);
        } else {
            buffer = d.read(r);
            f(BytesView(buffer));
        }
    }
}

SavedDocument save_whole(const Document& d, const std::string& path, TextEncoding encoding) {
    const Bytes text = d.text();
    const Bytes bytes = encode_text(text, encoding);
    SavedDocument saved;
    saved.stamp = save_file_atomic(path, bytes);
    saved.text_hash = fast_hash(text);
    saved.file_hash = fast_hash(bytes);
    return saved;
}

}  // namespace

SavedDocument save_document(const Document& d, const std::string& path, TextEncoding encoding) {
    FastHash text_hash, file_hash;
    try {
        FileWriter writer(path);
        TextEncoder encoder(encoding);
        Bytes out;
        const auto put = [&](BytesView bytes) {
            file_hash.add(bytes);
            writer.write(bytes);
        };
        for_each_chunk(d, [&](BytesView chunk) {
            text_hash.add(chunk);
            if (encoding == TextEncoding::gbk) return put(chunk);
            out.clear();
            encoder.put(chunk, out);
            put(out);
        });
        out.clear();
        encoder.finish(out);
        put(out);
        SavedDocument saved;
        saved.stamp = writer.commit();
        saved.text_hash = text_hash.value();
        saved.file_hash = file_hash.value();
        return saved;
    } catch (const EncodingError&) {
        // The writer is gone without a commit: the old bytes are back. Only UTF-8 may still
        // take the text whole; what Big5 lacks it lacks whole too.
        if (encoding != TextEncoding::utf8 && encoding != TextEncoding::utf8_bom) throw;
    }
    return save_whole(d, path, encoding);
}

std::uint64_t document_hash(const Document& document) {
    FastHash hash;
    document.snapshot({0, document.size()}).for_each_slice([&](BytesView slice) { hash.add(slice); });
    return hash.value();
}

}  // namespace kelpo
