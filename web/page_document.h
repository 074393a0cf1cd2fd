#pragma once
// The page's document, kept in the worker so that a command runs on it where it lies: its
// bytes (GBK, CR LF breaks, as the desktop holds them), the steps 撤销 goes back through, the
// text before the last special command for 恢复特别处理, and its rows for the view.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/bytes/bytes.h"
#include "web/engine.h"

namespace kelpo::web {

class PageDocument {
public:
    PageDocument();

    // The file's bytes read in options["encoding"] as kelpo-text reads them. On success they
    // are the text, and the text before is a step of 撤销; refused: status 2, nothing changed.
    RunResult open(Bytes raw, const Options& options);

    // verb on the text as kelpo-text runs it on the text's own bytes. A changing verb's result
    // becomes the text (find gives offsets, one a line, and changes nothing); special and
    // scramble verbs also keep the text before for restore().
    RunResult run(std::string_view verb, const Options& options);

    // Bytes [from, to) become with, line breaks then read as a file's are; one step of 撤销.
    // Nothing happens when that changes nothing.
    void edit(std::size_t from, std::size_t to, Bytes with);

    // Back one step; false when there is none.
    bool undo();
    // The text before the last special command comes back, and the text now takes its place,
    // so a second restore undoes the first; a step of 撤销. False when there is none.
    bool restore();

    BytesView text() const { return *m_text; }
    const std::string& glyph() const { return m_glyph; }
    std::size_t undo_steps() const { return m_steps.size(); }

    // Rows are the text's lines, cut at CR LF; there is always one.
    std::size_t row_count() const;
    std::size_t row_start(std::size_t row) const;
    // The end of row's bytes, before its CR LF.
    std::size_t row_end(std::size_t row) const;
    // The row that holds byte offset.
    std::size_t row_of(std::size_t offset) const;

    // 撤销 keeps up to 50 steps, as far as their bytes fit in this; the last step always.
    static constexpr std::size_t kStepBytes = std::size_t{16} << 20;
    static constexpr std::size_t kSteps = 50;

private:
    using Text = std::shared_ptr<const Bytes>;
    // Undoing puts removed back in place of the inserted bytes at at.
    struct Step {
        std::size_t at = 0;
        Text removed;
        std::size_t inserted = 0;
        std::string glyph;
    };

    void push(Step step);
    // Lets older steps go until the bytes of one of size more would fit (gone even if the
    // command then changes nothing: a large text cannot keep them through it).
    void make_room(std::size_t size);
    void replace_text(Bytes text);
    const std::vector<std::uint32_t>& rows() const;

    Text m_text;
    Text m_backup;
    std::deque<Step> m_steps;
    std::size_t m_step_bytes = 0;
    std::string m_glyph;
    mutable std::vector<std::uint32_t> m_rows;  // row starts; empty until asked for
};

}  // namespace kelpo::web
