// The journal reader on arbitrary bytes: it never crashes, what it calls whole is exactly
// the bytes its records encode again, and replaying them onto a document (the base is the
// header's path) never breaks the document's rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "document/document.h"
#include "recovery/journal_format.h"
#include "recovery/document_target.h"
#include "recovery/journal_replay.h"

using namespace kelpo;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const BytesView input(reinterpret_cast<const char*>(data), size);
    const JournalContents c = read_journal(input);
    check(c.total_bytes == size && c.whole_bytes <= size);
    check((c.damage == JournalDamage::none) == (c.header && c.whole_bytes == size));
    if (!c.header) {
        check(c.records.empty() && c.whole_bytes == 0);
        return 0;
    }
    Bytes again;
    append_journal_start(again, *c.header);
    for (const JournalRecord& r : c.records) {
        if (r.kind == RecordKind::snapshot)
            again += snapshot_head(r.inserted) + Bytes(r.inserted) + snapshot_tail(r.inserted);
        else append_edit(again, r.offset, r.removed, r.inserted);
    }
    check(again == input.substr(0, c.whole_bytes));

    Bytes base = c.header->path;
    std::erase(base, '\0');
    Document d;
    d.load(Bytes(base));
    DocumentTarget target(d);
    const std::size_t applied = replay(c.records, target);
    std::size_t on_string = 0;
    check(replay_text(base, c.records, &on_string) == d.text());
    check(applied == on_string && applied <= c.records.size());
    return 0;
}
