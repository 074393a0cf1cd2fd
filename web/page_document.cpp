#include "web/page_document.h"

#include <algorithm>

#include "text/bytes/line_breaks.h"

namespace kelpo::web {

namespace {

bool special(std::string_view verb) {
    static constexpr std::string_view kSpecial[] = {"h2v",           "v2h",         "mirror",
                                                    "add-lines",     "add-columns", "remove-lines",
                                                    "remove-spaces", "scramble",    "unscramble"};
    return std::find(std::begin(kSpecial), std::end(kSpecial), verb) != std::end(kSpecial);
}

}  // namespace

PageDocument::PageDocument() : m_text(std::make_shared<const Bytes>()) {}

RunResult PageDocument::open(Bytes raw, const Options& options) {
    RunResult r = read_document(std::move(raw), options);
    if (r.status == 2) return r;
    // A text emptied by edits is a step too: the steps before it are edits of that text.
    if (!m_text->empty() || !m_steps.empty()) push({0, m_text, r.bytes.size(), m_glyph});
    replace_text(std::move(r.bytes));
    r.bytes = {};
    m_glyph.clear();
    m_backup.reset();
    return r;
}

RunResult PageDocument::run(std::string_view verb, const Options& options) {
    const bool changes = verb != "find";
    // Steps that would have to go for this one go first, and so does the text for 恢复特别处理
    // when only it holds it and a special command will replace it: a command on a large text
    // then holds no more than the text and its result. Only once the command is sure to run,
    // so that a refused one leaves everything as it was.
    if (changes && will_run(verb, options, row_count())) {
        make_room(m_text->size());
        if (special(verb) && m_backup.use_count() == 1 && m_backup->size() + m_text->size() > kStepBytes)
            m_backup.reset();
    }
    RunResult r = run_on_document(verb, options, *m_text);
    if (r.status == 2 || !changes) return r;
    const Text before = m_text;
    if (r.bytes != *before) {
        push({0, before, r.bytes.size(), m_glyph});
        replace_text(std::move(r.bytes));
    }
    r.bytes = {};
    m_glyph = r.glyph;
    if (special(verb)) m_backup = before;
    return r;
}

void PageDocument::edit(std::size_t from, std::size_t to, Bytes with) {
    const Bytes& now = *m_text;
    to = std::min(to, now.size());
    from = std::min(from, to);
    if (now.compare(from, to - from, with) == 0) return;
    Bytes joined;
    joined.reserve(now.size() - (to - from) + with.size());
    joined.append(now, 0, from).append(with).append(now, to);
    const std::size_t size = joined.size();
    Bytes read = normalize_line_breaks(std::move(joined));
    if (read == now) return;  // half a CR LF taken away, and read again
    // A break the edit made whole again changes bytes outside it: the step keeps the whole text.
    Step step = read.size() == size
                    ? Step{from, std::make_shared<const Bytes>(now, from, to - from), with.size(), m_glyph}
                    : Step{0, m_text, read.size(), m_glyph};
    push(std::move(step));
    replace_text(std::move(read));
}

bool PageDocument::undo() {
    if (m_steps.empty()) return false;
    Step step = std::move(m_steps.back());
    m_steps.pop_back();
    m_step_bytes -= step.removed->size();
    const Bytes& now = *m_text;
    if (step.at == 0 && step.inserted == now.size()) {
        m_text = step.removed;
        m_rows.clear();
    } else {
        Bytes back;
        back.reserve(now.size() - step.inserted + step.removed->size());
        back.append(now, 0, step.at).append(*step.removed).append(now, step.at + step.inserted);
        replace_text(std::move(back));
    }
    m_glyph = std::move(step.glyph);
    return true;
}

bool PageDocument::restore() {
    if (!m_backup) return false;
    const Text now = m_text;
    push({0, now, m_backup->size(), m_glyph});
    m_text = m_backup;
    m_backup = now;
    m_rows.clear();
    return true;
}

void PageDocument::push(Step step) {
    m_step_bytes += step.removed->size();
    m_steps.push_back(std::move(step));
    while (m_steps.size() > 1 && (m_steps.size() > kSteps || m_step_bytes > kStepBytes)) {
        m_step_bytes -= m_steps.front().removed->size();
        m_steps.pop_front();
    }
}

void PageDocument::make_room(std::size_t size) {
    while (!m_steps.empty() && m_step_bytes + size > kStepBytes) {
        m_step_bytes -= m_steps.front().removed->size();
        m_steps.pop_front();
    }
}

void PageDocument::replace_text(Bytes text) {
    m_text = std::make_shared<const Bytes>(std::move(text));
    m_rows.clear();
}

const std::vector<std::uint32_t>& PageDocument::rows() const {
    if (m_rows.empty()) m_rows = crlf_row_starts(*m_text);
    return m_rows;
}

std::size_t PageDocument::row_count() const { return rows().size(); }

std::size_t PageDocument::row_start(std::size_t row) const {
    const auto& r = rows();
    return row < r.size() ? r[row] : m_text->size();
}

std::size_t PageDocument::row_end(std::size_t row) const {
    const auto& r = rows();
    return row + 1 < r.size() ? r[row + 1] - 2 : m_text->size();
}

std::size_t PageDocument::row_of(std::size_t offset) const {
    const auto& r = rows();
    return static_cast<std::size_t>(std::upper_bound(r.begin(), r.end(), offset) - r.begin()) - 1;
}

}  // namespace kelpo::web
