/*
 * Draws a row of fixed-width panels followed by a note and the caret's place, and reports mouse
 * moves and clicks by their x alone. Items are numbered from left to right, and painting, partial
 * updates and presses rely on the same geometry. The setters store the text, schedule a repaint
 * and then announce the item to a screen reader, whose presses come out through the same signals
 * as the mouse's.
 */
#include "app/status_panels.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include "app/status_panels_accessible.h"

namespace kelpo {

StatusPanels::StatusPanels(std::vector<Panel> panels, QWidget* parent)
    : QWidget(parent), m_panels(std::move(panels)) {
    // A static initialiser runs once, so further bars do not install the factory again.
    static const bool factory = (QAccessible::installFactory(&StatusPanelsAccessible::create), true);  // once
    (void)factory;
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

namespace {

constexpr int kNoteGap = 4;       // between the last panel and the note
constexpr int kPositionGap = 16;  // between the note and the caret's place

}  // namespace

void StatusPanels::set_panel_text(int i, const QString& text) {
    // at() throws for an index out of range; a negative one becomes a huge unsigned value and
    // throws too.
    m_panels.at(static_cast<std::size_t>(i)).text = text;
    update();
    announce(i);
}

void StatusPanels::set_note(const QString& text) {
    m_note = text;
    // Repaints the whole bar, because the width of the note also shifts the caret's place.
    update();
    announce(note_item());
}

void StatusPanels::set_position(const QString& text, const QString& description) {
    // Unchanged values cause neither a repaint nor an announcement.
    if (text == m_position && description == m_position_description) return;
    m_position = text;
    m_position_description = description;
    // The rectangle runs to the right edge whatever the text's length, so it covers the old text
    // as well as the new.
    update(item_rect(position_item()));
    announce(position_item());
}

int StatusPanels::note_x() const {
    int x = 0;
    for (const auto& p : m_panels) x += p.width;
    return x + kNoteGap;
}

int StatusPanels::note_width() const { return fontMetrics().horizontalAdvance(m_note); }

QRect StatusPanels::item_rect(int item) const {
    if (item < panel_count()) {
        int x = 0;
        for (int i = 0; i < item; ++i) x += panel_width(i);
        return {x, 0, panel_width(item), height()};
    }
    if (item == note_item()) return {note_x(), 0, note_width(), height()};
    // With panels 50 pixels wide in total and a note of 40, the place starts at 54 + 40 + 16 =
    // 110. An empty note still leaves both gaps, and a bar too narrow gives width 0.
    const int x = note_x() + note_width() + kPositionGap;
    return {x, 0, std::max(0, width() - x), height()};
}

QString StatusPanels::item_name(int item) const {
    if (item == position_item()) return m_position;
    return m_namer ? m_namer(item) : QString();
}

// A pressable item has no description; a plain panel gives its text, since its name comes from the
// namer.
QString StatusPanels::item_description(int item) const {
    if (item == position_item()) return m_position_description;
    if (item == note_item()) return m_note;
    return pressable(item) ? QString() : panel_text(item);
}

void StatusPanels::press(int item) {
    if (!pressable(item)) return;
    const int x = item_rect(item).center().x();
    // The move comes first, as with a real mouse, which is over a spot before it clicks there.
    emit mouse_moved(x);
    emit clicked(x);
}

// A screen reader hears of a changed panel as of a changed name.
void StatusPanels::announce(int item) const {
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(const_cast<StatusPanels*>(this));
    // There may be no accessible interface, and then nobody is told.
    if (!bar) return;
    if (QAccessibleInterface* child = bar->child(item)) {
        QAccessibleEvent e(child, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&e);
    }
}

// Counts the panels alone; the note and the caret's place use whatever extra width the layout
// gives.
QSize StatusPanels::sizeHint() const {
    int w = 0;
    for (const auto& p : m_panels) w += p.width;
    return {w, fontMetrics().height() + 6};
}

void StatusPanels::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    int x = 0;
    for (const auto& p : m_panels) {
        const QRect cell(x, 0, p.width, height());
        qDrawShadePanel(&painter, cell.adjusted(0, 1, -2, -1), palette(), true, 1);
        painter.drawText(cell.adjusted(3, 0, -4, 0), static_cast<int>(p.alignment | Qt::AlignVCenter),
                         p.text);
        x += p.width;
    }
    // After the loop x is the sum of the panel widths, so x + kNoteGap equals note_x().
    if (!m_note.isEmpty())
        painter.drawText(QRect(x + kNoteGap, 0, width() - x - kNoteGap, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_note);
    if (!m_position.isEmpty())
        painter.drawText(item_rect(position_item()), Qt::AlignLeft | Qt::AlignVCenter, m_position);
}

void StatusPanels::mouseMoveEvent(QMouseEvent* e) { emit mouse_moved(e->position().toPoint().x()); }

void StatusPanels::mouseReleaseEvent(QMouseEvent* e) {
    // A click counts on release, and sliding off the bar before letting go cancels it.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked(e->position().toPoint().x());
}

}  // namespace kelpo
