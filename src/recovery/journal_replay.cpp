/*
 * Applies journal records in order to a text reached through ReplayTarget and stops at the first
 * one that cannot apply, which leaves the result of the records before it.
 */
#include "recovery/journal_replay.h"

namespace kelpo {

namespace {

class StringTarget final : public ReplayTarget {
public:
    explicit StringTarget(Bytes& text) : m_text(text) {}
    std::size_t size() const override { return m_text.size(); }
    void replace(std::size_t offset, std::size_t removed, BytesView inserted) override {
        m_text.replace(offset, removed, inserted);
    }

private:
    Bytes& m_text;
};

}  // namespace

bool needs_base(const std::vector<JournalRecord>& records) {
    return !records.empty() && records.front().kind != RecordKind::snapshot;
}

std::size_t replay(const std::vector<JournalRecord>& records, ReplayTarget& target) {
    std::size_t applied = 0;
    for (const JournalRecord& r : records) {
        if (r.inserted.find('\0') != BytesView::npos) break;
        if (r.kind == RecordKind::snapshot) {
            target.replace(0, target.size(), r.inserted);
        } else {
            const std::size_t size = target.size();
            // The offset is tested first so that size - r.offset cannot wrap, and offset +
            // removed, which could overflow, is not formed. With size 10, offset 8 and removed 3,
            // 3 > 2 ends the replay.
            if (r.offset > size || r.removed > size - r.offset) break;
            target.replace(static_cast<std::size_t>(r.offset), static_cast<std::size_t>(r.removed),
                           r.inserted);
        }
        ++applied;
    }
    return applied;
}

Bytes replay_text(Bytes base, const std::vector<JournalRecord>& records, std::size_t* applied) {
    // target refers to base, so replay changes base itself.
    StringTarget target(base);
    const std::size_t n = replay(records, target);
    if (applied) *applied = n;
    return base;
}

}  // namespace kelpo
