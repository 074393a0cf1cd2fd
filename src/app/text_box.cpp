/*
 * Builds a message-box look-alike whose text sits in a scroll area, and sizes it by splitting the
 * height into the text and everything around it. The constructor gives the scroll area the text's
 * full height, so the box starts at its natural size. fit_into() then cuts the scroll area down to
 * the room the screen leaves and remembers the screen, and showEvent() centres the frame there.
 * Called after the box is shown, fit_into() resizes it but leaves centring to the next show.
 */
#include "app/text_box.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "app/window_frame.h"
#include "text/bytes/round.h"

namespace kelpo {

namespace {

QStyle::StandardPixmap standard_pixmap(QMessageBox::Icon icon) {
    switch (icon) {
        case QMessageBox::Warning: return QStyle::SP_MessageBoxWarning;
        case QMessageBox::Critical: return QStyle::SP_MessageBoxCritical;
        case QMessageBox::Question: return QStyle::SP_MessageBoxQuestion;
        default: return QStyle::SP_MessageBoxInformation;
    }
}

}  // namespace

ScrollingTextBox::ScrollingTextBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                   QWidget* parent)
    : QDialog(parent), m_text(new QLabel(text)), m_scroll(new QScrollArea(this)) {
    setWindowTitle(caption);
    auto* grid = new QGridLayout(this);
    if (icon != QMessageBox::NoIcon) {
        auto* picture = new QLabel(this);
        const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        picture->setPixmap(style()->standardIcon(standard_pixmap(icon), nullptr, this).pixmap(extent));
        grid->addWidget(picture, 0, 0, Qt::AlignTop);
    }
    // Plain text keeps anything in the message that looks like markup visible as written.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_text);
    // Wide enough for the text beside a vertical scroll bar.
    m_scroll->setMinimumWidth(m_text->sizeHint().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                              2);
    m_scroll->setFixedHeight(m_text->sizeHint().height());
    grid->addWidget(m_scroll, 0, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(buttons, 1, 0, 1, 2);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
}

// The height of all but the text. The layout's hint includes the scroll area, whose minimum is its
// fixed height, so taking that off gives the same result before and after fitting: a hint of 560
// with 500 of text and a frame of 30 and 4 gives 94.
int ScrollingTextBox::frame_chrome_height() const {
    const QMargins frame = expected_frame_margins(*this);
    return layout()->sizeHint().height() - m_scroll->minimumHeight() + frame.top() + frame.bottom();
}

int ScrollingTextBox::natural_frame_height() const {
    return frame_chrome_height() + m_text->sizeHint().height();
}

void ScrollingTextBox::fit_into(QRect screen) {
    m_screen = screen;
    const int room = screen.height() - frame_chrome_height();
    // With 94 around it, a text 500 high on a screen 480 high gets 386 and scrolls. The lower
    // bound of 0 covers a screen smaller than the surroundings, where room is negative.
    m_scroll->setFixedHeight(std::max(0, std::min(m_text->sizeHint().height(), room)));
    const QMargins frame = expected_frame_margins(*this);
    setMaximumWidth(screen.width() - frame.left() - frame.right());
    // The constructor's minimum may be wider than the screen allows. It is lowered to the maximum
    // set just above, so that line must run first.
    m_scroll->setMinimumWidth(std::min(m_scroll->minimumWidth(), maximumWidth()));
    adjustSize();
}

void ScrollingTextBox::showEvent(QShowEvent* e) {
    // The base class goes first because it places a dialog that was never moved; run later, it
    // could undo the centring below. Without fit_into() the screen is null and the base's
    // placement stands.
    QDialog::showEvent(e);
    if (m_screen.isNull()) return;
    const QSize outer = expected_frame_size(*this);
    place_frame(*this,
                {m_screen.x() + static_cast<int>(round_half_even(m_screen.width() - outer.width(), 2)),
                 m_screen.y() + static_cast<int>(round_half_even(m_screen.height() - outer.height(), 2))});
}

}  // namespace kelpo
