#pragma once
// The document as the search reads it: each piece in place, the character boundaries from the
// buffers' checkpoints, so a search right after an edit copies nothing but the few bytes
// around the end of a short piece.

#include "document/document.h"
#include "search/sliced_search.h"

namespace kelpo {

class DocumentText : public SlicedText {
public:
    explicit DocumentText(const Document& doc) : m_doc(doc) {}
    std::size_t size() const override { return m_doc.size(); }
    BytesView slice_from(std::size_t offset) const override { return m_doc.piece_from(offset); }
    std::size_t last_non_lead_before(std::size_t offset) const override {
        const std::size_t last = m_doc.last_non_lead_before(offset);
        return last == kNoOffset ? npos : last;
    }

private:
    const Document& m_doc;
};

}  // namespace kelpo
