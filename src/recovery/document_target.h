#pragma once
// A Document as the text a journal replays into. Header only: the recovery library itself
// does not need the document's.

#include "document/document.h"
#include "recovery/journal_replay.h"

namespace kelpo {

class DocumentTarget final : public ReplayTarget {
public:
    explicit DocumentTarget(Document& d) : m_document(d) {}
    std::size_t size() const override { return m_document.size(); }
    void replace(std::size_t offset, std::size_t removed, BytesView inserted) override {
        m_document.replace({offset, offset + removed}, inserted);
    }

private:
    Document& m_document;
};

}  // namespace kelpo
