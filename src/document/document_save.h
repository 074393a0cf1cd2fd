#pragma once
// A document saved straight from its pieces: read a chunk at a time, converted chunk by chunk,
// written into one FileWriter, so a save needs no second copy of the text.

#include <cstdint>
#include <string>

#include "text/encodings/encoding.h"
#include "text/files/text_file.h"

namespace kelpo {

class Document;

struct SavedDocument {
    FileStamp stamp;              // of the written file
    std::uint64_t text_hash = 0;  // fast_hash of the document's bytes
    std::uint64_t file_hash = 0;  // fast_hash of the bytes written
};

// fast_hash of the document's bytes, read from its pieces where they lie.
std::uint64_t document_hash(const Document& document);

// Writes the document to path in encoding under save_file_atomic's rules (FileError; the old
// bytes stay on any failure). A UTF-8 text the chunked converter refuses (a character of the
// escape range) is converted whole, as encode_text does; EncodingError when even that cannot.
SavedDocument save_document(const Document& document, const std::string& path, TextEncoding encoding);

}  // namespace kelpo
