/*
 * Runs find and replace over an EditorAdapter. The search functions decide from m_state, the
 * dialog's input and the editor's state; this class gathers those and applies the selections,
 * edits and messages that come back. A dialog is started by show_find, show_replace or a key
 * caught in the event filter, and later steps come from its signals or from find_again. Steps do
 * nothing until both a memo and a dialog exist.
 */
#include "app/memo_search.h"

#include <QKeyEvent>
#include <QWidget>
#include <exception>

#include "app/gbk_codec.h"
#include "app/guarded.h"
#include "app/search_dialog.h"
#include "app/shortcut_value.h"
#include "editor/editor_adapter.h"
#include "text/bytes/round.h"

namespace kelpo {

namespace {

QString shown_text(BytesView bytes) { return GbkCodec::instance().decode_message(bytes); }

}  // namespace

// A negative coordinate leaves that axis centred. With a 1920x1080 screen at 0,0, a 300x100 box,
// text height 20 and at = (1800, 1000), left is pulled back to 1620; top would be 1025, which
// overruns the bottom, so the box goes above the text at 895.
QPoint confirm_box_position(QPoint at, int text_height, QSize box, QRect screen) {
    int left = screen.x() + static_cast<int>(round_half_even(screen.width() - box.width(), 2));
    int top = screen.y() + static_cast<int>(round_half_even(screen.height() - box.height(), 2));
    const int right = screen.x() + screen.width();
    const int bottom = screen.y() + screen.height();
    if (at.x() >= 0) left = at.x();
    if (right < left + box.width()) left = right - box.width();
    if (at.y() >= 0) top = at.y() + text_height + 5;
    if (bottom < top + box.height()) top = at.y() - box.height() - 5;
    return {left, top};
}

MemoSearch::MemoSearch(Prompts& prompts, QObject* owner) : QObject(owner), m_prompts(prompts) {
    setObjectName(QStringLiteral("MemoSearch1"));
}

MemoSearch::~MemoSearch() {
    if (!m_dlg) return;
    SearchDialog* dlg = m_dlg;
    // Closing runs dialog_closed, which writes m_options, so it has to happen while this object's
    // members still exist.
    if (dlg->isVisible()) dlg->close();
    delete dlg;
}

void MemoSearch::setHelpContext(std::int32_t context) {
    m_help_context = context;
    if (m_dlg) m_dlg->setHelpContext(context);
}

void MemoSearch::set_memo(EditorAdapter* memo) {
    if (memo != m_memo) {
        if (m_watched) m_watched->removeEventFilter(this);
        disconnect(m_unbind);
        m_watched = nullptr;
        m_memo = memo;
        if (memo) {
            m_watched = &memo->widget();
            // When the editor widget dies first, both pointers are cleared, so later steps find no
            // memo instead of a dead one.
            m_unbind = connect(m_watched, &QObject::destroyed, this, [this] {
                m_memo = nullptr;
                m_watched = nullptr;
            });
        }
    }
    // Runs for an unchanged memo too: installing a filter again moves it ahead of filters added
    // since, so this one sees keys first.
    if (m_watched) m_watched->installEventFilter(this);
}

void MemoSearch::show_find(BytesView text) { start_dialog(false, text); }
void MemoSearch::show_replace(BytesView text) { start_dialog(true, text); }

void MemoSearch::find_again() {
    // The qualified name reaches the free function, which the member of the same name hides.
    switch (kelpo::find_again(m_state)) {
        case FindAgainStep::Nothing: break;
        case FindAgainStep::Find: run_find_step(); break;
        case FindAgainStep::Replace: run_replace_step(); break;
    }
}

// With empty text the dialog is shown, preset from the selection if there is one. With text given,
// the first step runs at once and the dialog is not executed here.
void MemoSearch::start_dialog(bool replace_mode, BytesView text) {
    if (!m_memo) return;
    start_dialog_period(m_state);
    // Must come before setOptions: closing a visible dialog updates m_options, and the new dialog
    // starts from them.
    free_dialog();
    m_replace_mode = replace_mode;
    create_dialog();
    m_dlg->setOptions(m_options);
    if (!text.empty()) m_dlg->set_find_text(text);
    else if (!m_memo->selection().empty()) m_dlg->set_find_text(find_text_preset(m_memo->selected_text()));
    if (text.empty()) {
        m_dlg->execute();
        return;
    }
    if (replace_mode) run_replace_step();
    else run_find_step();
}

void MemoSearch::create_dialog() {
    free_dialog();
    auto* dlg = new SearchDialog(m_replace_mode, m_memo->widget().window());
    connect(dlg, &SearchDialog::find_requested, this,
            [this] { guarded(m_prompts, [this] { run_find_step(); }); });
    if (m_replace_mode)
        connect(dlg, &SearchDialog::replace_requested, this,
                [this] { guarded(m_prompts, [this] { run_replace_step(); }); });
    // dlg is captured because free_dialog clears m_dlg before it closes the dialog, so the handler
    // could not find the sender there.
    connect(dlg, &SearchDialog::window_closed, this, [this, dlg] { dialog_closed(dlg); });
    dlg->setHelpContext(m_help_context);
    m_dlg = dlg;
}

void MemoSearch::dialog_closed(SearchDialog* sender) { m_options = sender->Options(); }

void MemoSearch::free_dialog() {
    if (!m_dlg) return;
    SearchDialog* dlg = m_dlg;
    m_dlg = nullptr;
    if (dlg->isVisible()) dlg->close();  // hands its options back on the way
    // Only after close(), or the options would not come back; from here until its deletion the old
    // dialog can start no more steps.
    dlg->disconnect(this);
    // Later, not now: this may run inside one of the dialog's own events.
    dlg->deleteLater();
}

// Needs a memo. It is taken anew for each search, because selections and replacements change what
// it describes.
EditorState MemoSearch::editor_state() const {
    return {{}, m_memo->selection(), nullptr, &m_memo->search_text()};
}

MemoSearch::StepInput MemoSearch::step_input() const {
    return {m_dlg->find_text(), m_dlg->replace_text(), m_dlg->Options()};
}

void MemoSearch::request_hide() {
    if (!m_hide_after_search || !m_dlg) return;
    SearchDialog* dlg = m_dlg;
    // Queued, so the dialog closes after the signal that started the step has returned. With dlg
    // as the context object, Qt drops the call if the dialog is deleted first.
    QMetaObject::invokeMethod(
        dlg,
        [dlg] {
            if (dlg->isVisible()) dlg->close();
        },
        Qt::QueuedConnection);
}

void MemoSearch::show_result(const SearchMessage& box) {
    m_prompts.result(shown_text(box.caption), shown_text(box.text));
}

void MemoSearch::run_find_step() {
    if (!m_memo || !m_dlg) return;
    const StepInput in = step_input();
    const FindStep step = do_find(m_state, in.view(), editor_state());
    request_hide();
    if (step.select) {
        m_memo->set_selection(*step.select);
        m_memo->ensure_caret_visible();
        m_memo->set_focus();
    }
    if (step.message) show_result(*step.message);
}

// Without prompting, replace_rest works out everything in one pass and the loop ends. With
// prompting, each pass finds one match, selects it, asks, and goes on while call.continues()
// allows.
void MemoSearch::run_replace_step() {
    if (!m_memo || !m_dlg) return;
    const StepInput in = step_input();
    const DialogTexts dialog = in.view();
    ReplaceCall call(m_state, m_show_replace_count);
    // Every replacement of one call is one undo step.
    UndoStep undo = UndoStep::New;
    for (;;) {
        const EditorState editor = editor_state();
        if (!m_prompt_replace) {
            const ReplaceOutcome r = call.replace_rest(dialog, editor);
            request_hide();
            if (r.edit)
                m_memo->replace_range(ByteRange::at(r.edit->start, r.edit->length), r.edit->bytes, undo);
            // From the last, so the offsets of the ones before stay; all one undo step.
            for (auto e = r.edits.rbegin(); e != r.edits.rend(); ++e) {
                // With edits at 10 and 50 that each add 3 bytes, going forwards would move the
                // second to 53; going backwards, 10 still holds.
                m_memo->replace_range(ByteRange::at(e->start, e->length), e->bytes, undo);
                undo = UndoStep::JoinPrevious;
            }
            if (r.selection) {
                m_memo->set_selection(*r.selection);
                m_memo->ensure_caret_visible();
            }
            if (r.message) show_result(*r.message);
            return;
        }
        const std::optional<ByteRange> match = call.find_next(dialog, editor);
        request_hide();
        if (!match) {
            if (const auto box = call.closing_message()) show_result(*box);
            return;
        }
        m_memo->set_selection(*match);
        m_memo->ensure_caret_visible();
        const QPoint at = m_memo->screen_point_of(match->start);
        const ReplaceAnswer answer = ask_replace(at.x(), at.y());
        if (answer == ReplaceAnswer::YesToAll) {
            // The current match is still replaced below; if the loop continues, the next pass
            // takes the unprompted branch, and its edits join the same undo step.
            m_prompt_replace = false;
            call.yes_to_all();
        }
        if (answer != ReplaceAnswer::No) {
            m_memo->replace_range(*match, in.replace_text, undo);
            undo = UndoStep::JoinPrevious;
            m_memo->set_selection(call.replaced(in.replace_text));
        }
        m_memo->ensure_caret_visible();
        if (!call.continues()) return;
    }
}

ReplaceAnswer MemoSearch::ask_replace(int x, int y) {
    const int height = m_memo->window_text_height();
    const QRect screen = m_memo->screen_geometry();
    // The box's size is known only once it is made, so the prompts get a function to call with it;
    // the editor's measures are captured by value beforehand.
    const BoxPlacer place = [x, y, height, screen](QSize box) {
        return confirm_box_position({x, y}, height, box, screen);
    };
    switch (m_prompts.confirm_all(QString::fromLatin1(kConfirmCaption), QString::fromLatin1(kReplaceQuestion),
                                  place)) {
        case Answer::Yes: return ReplaceAnswer::Yes;
        case Answer::YesToAll: return ReplaceAnswer::YesToAll;
        // An answer other than the two yes ones skips this match but does not itself end the
        // replace loop.
        default: return ReplaceAnswer::No;
    }
}

bool MemoSearch::eventFilter(QObject* watched, QEvent* e) {
    if (watched != m_watched || e->type() != QEvent::KeyPress || !m_memo) return false;
    const auto* key = static_cast<const QKeyEvent*>(e);
    // A key with Alt held is a system key: it stays with the menu and the editor.
    if (key->modifiers() & Qt::AltModifier) return false;
    const int value = shortcut_value(key->key(), key->modifiers());
    // Returning here also keeps a search key set to 0 from matching.
    if (value == 0) return false;
    // Taking the key press takes its character with it, and nothing else.
    if (value == m_search_key || value == m_replace_key) {
        // If both keys have the same value, find wins.
        const bool replace = value != m_search_key;
        // Queued, so the key event is finished before the dialog opens.
        QMetaObject::invokeMethod(
            this, [this, replace] { guarded(m_prompts, [this, replace] { start_dialog(replace, {}); }); },
            Qt::QueuedConnection);
        return true;
    }
    // With no search string yet, the key is not taken and goes on to the editor.
    if (value == m_search_again_key && !search_string().empty()) {
        guarded(m_prompts, [this] { find_again(); });
        return true;
    }
    return false;
}

}  // namespace kelpo
