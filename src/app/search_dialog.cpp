/*
 * Builds the find and replace dialogs and moves their texts between GBK bytes and the Unicode text
 * of the line edits. The setters cut the bytes, store them and fill the edits. A button click or
 * the closing of the window goes the other way through take_state, which must run before the
 * signal is emitted, so that an owner reading the getters in its slot sees the current state. What
 * the user types stays in the edits alone until then, held to the byte limit by a handler on
 * textChanged.
 */
#include "app/search_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "app/gbk_codec.h"
#include "search/search.h"

namespace kelpo {

namespace {

const GbkCodec& codec() { return GbkCodec::instance(); }

// A line edit shows a line break as nothing; the dialog shows its two bytes as escapes, the
// way the editor shows a lone CR or LF, and they come back as the same bytes.
QString edit_text_of(BytesView bytes) {
    QString s = codec().decode(bytes);
    // An escape is kEscapeBase plus the byte's value. CR stands before LF here because the two are
    // encoded back in this order.
    const QChar escapes[] = {QChar(GbkCodec::kEscapeBase + '\r'), QChar(GbkCodec::kEscapeBase + '\n')};
    s.replace(QChar(u'\n'), QString(escapes, 2));
    return s;
}

// Cuts by the same rule as the setters, so the stored bytes keep the limit whatever the edit
// holds.
Bytes bytes_of_edit(const QLineEdit* edit) { return Bytes(cut_dialog_text(codec().encode(edit->text()))); }

// Length of the character at i in UTF-16 units, so that a surrogate pair is kept or dropped whole.
// i must be below s.size().
qsizetype units_at(QStringView s, qsizetype i) {
    return QChar::isHighSurrogate(s[i].unicode()) && i + 1 < s.size() ? 2 : 1;
}

// Keeps the edit within 255 bytes: of what a keystroke or a paste inserts, the characters
// that still fit are kept and the rest dropped.
void keep_within_dialog_limit(QLineEdit* edit) {
    // The last text that fitted. It is shared because the handler outlives this function and has
    // to update it between calls.
    auto before = std::make_shared<QString>(edit->text());
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, before](const QString& now) {
        // This branch also ends the recursion: the setText below fires textChanged again, and the
        // shortened text returns here.
        if (codec().encoded_length(now) <= kMaxDialogText) {
            *before = now;
            return;
        }
        const QString& old = *before;
        // The old and the new text are compared from both ends; what lies between the common head
        // and the common tail is what was inserted.
        qsizetype head = 0;
        while (head < old.size() && head < now.size() && old[head] == now[head]) ++head;
        // Two different characters can share a high surrogate. Stepping back keeps the head from
        // ending inside a pair.
        if (head > 0 && QChar::isHighSurrogate(now[head - 1].unicode())) --head;
        qsizetype tail = 0;
        // The bounds keep the tail from overlapping the head in either text. From "aa" to "aaa"
        // the head is 2, nothing of the old text is left for the tail, and the third "a" counts as
        // inserted.
        while (tail < old.size() - head && tail < now.size() - head &&
               old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
            ++tail;
        // The same care at the other end: a tail must not begin with the second half of a pair.
        if (tail > 0 && QChar::isLowSurrogate(now[now.size() - tail].unicode())) --tail;
        const QStringView inserted = QStringView(now).mid(head, now.size() - head - tail);
        const std::size_t kept_bytes = codec().encoded_length(QStringView(now).left(head)) +
                                       codec().encoded_length(QStringView(now).right(tail));
        // The sizes are unsigned, so a plain subtraction would wrap to a huge room if the kept
        // parts exceeded the limit.
        std::size_t room = kept_bytes < kMaxDialogText ? kMaxDialogText - kept_bytes : 0;
        qsizetype keep = 0;
        // Stops at the first character that does not fit, even if a shorter one follows. With 250
        // bytes kept the room is 5: of three two-byte characters two go in, and the third needs 2
        // where 1 is left.
        while (keep < inserted.size()) {
            const qsizetype n = units_at(inserted, keep);
            const std::size_t len = codec().encoded_length(inserted.mid(keep, n));
            if (len > room) break;
            room -= len;
            keep += n;
        }
        const QString fixed = now.left(head) + inserted.left(keep).toString() + now.right(tail);
        edit->setText(fixed);  // within the limit: records it as `before`
        // setText moves the cursor to the end, so it is put back behind the inserted part that was
        // kept.
        edit->setCursorPosition(static_cast<int>(head + keep));
    });
}

}  // namespace

// The radio buttons are children of the group box, which makes them exclusive and lets them be
// hidden and disabled with it. The replace widgets stay nullptr unless replace is set, and the
// code below tests those pointers.
SearchDialog::SearchDialog(bool replace, QWidget* parent)
    : QDialog(parent),
      m_find_edit(new QLineEdit(this)),
      m_direction_box(new QGroupBox(QStringLiteral("方向"), this)),
      m_up_button(new QRadioButton(QStringLiteral("向上(&U)"), m_direction_box)),
      m_down_button(new QRadioButton(QStringLiteral("向下(&D)"), m_direction_box)),
      m_whole_word_box(new QCheckBox(QStringLiteral("全字匹配(&W)"), this)),
      m_match_case_box(new QCheckBox(QStringLiteral("区分大小写(&C)"), this)),
      m_find_next_button(new QPushButton(QStringLiteral("查找下一个(&F)"), this)),
      m_cancel_button(new QPushButton(QStringLiteral("取消"), this)) {
    setObjectName(replace ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
    setWindowTitle(replace ? QStringLiteral("替换") : QStringLiteral("查找"));
    setModal(false);
    m_find_edit->setObjectName(QStringLiteral("find_edit"));
    keep_within_dialog_limit(m_find_edit);

    auto* fields = new QGridLayout;
    auto* find_label = new QLabel(QStringLiteral("查找内容(&N):"), this);
    find_label->setBuddy(m_find_edit);
    fields->addWidget(find_label, 0, 0);
    fields->addWidget(m_find_edit, 0, 1);
    if (replace) {
        m_replace_edit = new QLineEdit(this);
        m_replace_edit->setObjectName(QStringLiteral("replace_edit"));
        keep_within_dialog_limit(m_replace_edit);
        auto* replace_label = new QLabel(QStringLiteral("替换为(&P):"), this);
        replace_label->setBuddy(m_replace_edit);
        fields->addWidget(replace_label, 1, 0);
        fields->addWidget(m_replace_edit, 1, 1);
    }
    auto* directions = new QHBoxLayout(m_direction_box);
    directions->addWidget(m_up_button);
    directions->addWidget(m_down_button);
    auto* checks = new QVBoxLayout;
    checks->addWidget(m_whole_word_box);
    checks->addWidget(m_match_case_box);
    auto* choices = new QHBoxLayout;
    choices->addLayout(checks);
    choices->addWidget(m_direction_box);
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(choices);
    left->addStretch();

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_find_next_button);
    if (replace) {
        m_replace_button = new QPushButton(QStringLiteral("替换(&R)"), this);
        m_replace_all_button = new QPushButton(QStringLiteral("全部替换(&A)"), this);
        buttons->addWidget(m_replace_button);
        buttons->addWidget(m_replace_all_button);
        connect(m_replace_button, &QPushButton::clicked, this, [this] {
            take_state(frReplace);
            emit replace_requested();
        });
        connect(m_replace_all_button, &QPushButton::clicked, this, [this] {
            take_state(frReplaceAll);
            emit replace_requested();
        });
    }
    buttons->addWidget(m_cancel_button);
    buttons->addStretch();
    // Push buttons in a dialog are auto-default, so Enter would press whichever has the focus.
    // With that off, Enter goes to Find Next. This has to follow the creation of the last button,
    // as findChildren sees just those that exist.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    m_find_next_button->setDefault(true);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    // Tab goes down the fields first, as a person reads the dialog.
    QList<QWidget*> order{m_find_edit};
    if (m_replace_edit) order << m_replace_edit;
    order << m_whole_word_box << m_match_case_box << m_up_button << m_down_button << m_find_next_button;
    if (m_replace_button) order << m_replace_button << m_replace_all_button;
    order << m_cancel_button;
    // Chains neighbours pairwise, so the list must already be in its final order.
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    connect(m_find_next_button, &QPushButton::clicked, this, [this] {
        take_state(frFindNext);
        emit find_requested();
    });
    connect(m_cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    // Every way of closing a shown dialog (Cancel, Escape, the close box, close()) ends here.
    connect(this, &QDialog::finished, this, [this] {
        // Passing 0 clears the flag of the last button, so the owner does not take closing for
        // another request.
        take_state(0);
        emit window_closed();
    });
    // Brings the fresh widgets in line with the default options, which check Down. It needs the
    // widgets to exist.
    setOptions(m_options);
}

void SearchDialog::set_find_text(BytesView text) {
    m_find_text = Bytes(cut_dialog_text(text));
    m_find_edit->setText(edit_text_of(m_find_text));
}

// The find dialog keeps the text without showing it, and take_state then leaves it as set.
void SearchDialog::set_replace_text(BytesView text) {
    m_replace_text = Bytes(cut_dialog_text(text));
    if (m_replace_edit) m_replace_edit->setText(edit_text_of(m_replace_text));
}

void SearchDialog::setOptions(FindOptions options) {
    m_options = options;
    // Qt refuses to uncheck the checked button of an exclusive group. When frDown is clear, the
    // first call may therefore do nothing, and checking Up in the second is what clears Down.
    m_down_button->setChecked(has_option(options, frDown));
    m_up_button->setChecked(!has_option(options, frDown));
    m_match_case_box->setChecked(has_option(options, frMatchCase));
    m_whole_word_box->setChecked(has_option(options, frWholeWord));
    // A hidden or disabled box keeps its check mark, and take_state still reports it.
    m_match_case_box->setHidden(has_option(options, frHideMatchCase));
    m_whole_word_box->setHidden(has_option(options, frHideWholeWord));
    m_direction_box->setHidden(has_option(options, frHideUpDown));
    m_match_case_box->setEnabled(!has_option(options, frDisableMatchCase));
    m_whole_word_box->setEnabled(!has_option(options, frDisableWholeWord));
    m_direction_box->setEnabled(!has_option(options, frDisableUpDown));
}

// Also serves a dialog that is already open, which is brought to the front. The old text is
// selected so that typing replaces it.
void SearchDialog::execute() {
    show();
    raise();
    activateWindow();
    m_find_edit->setFocus();
    m_find_edit->selectAll();
}

void SearchDialog::take_state(FindOptions button) {
    m_find_text = bytes_of_edit(m_find_edit);
    if (m_replace_edit) m_replace_text = bytes_of_edit(m_replace_edit);
    // Flags outside this set, such as the hide and disable flags, pass through from m_options
    // unchanged. The three button flags are in it so that an earlier Find Next does not linger
    // beside a later Replace.
    constexpr FindOptions rebuilt =
        frDown | frMatchCase | frWholeWord | frFindNext | frReplace | frReplaceAll;
    FindOptions o = static_cast<FindOptions>(m_options & ~rebuilt);
    if (m_down_button->isChecked()) o |= frDown;
    if (m_match_case_box->isChecked()) o |= frMatchCase;
    if (m_whole_word_box->isChecked()) o |= frWholeWord;
    m_options = static_cast<FindOptions>(o | button);
}

}  // namespace kelpo
