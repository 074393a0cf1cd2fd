#include "app/status_panels.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace kelpo {

StatusPanels::StatusPanels(std::vector<Panel> panels, QWidget* parent)
    : QWidget(parent), m_panels(std::move(panels)) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StatusPanels::set_panel_text(int i, const QString& text) {
    m_panels.at(static_cast<std::size_t>(i)).text = text;
    update();
}

void StatusPanels::set_note(const QString& text) {
    m_note = text;
    update();
}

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
    if (!m_note.isEmpty())
        painter.drawText(QRect(x + 4, 0, width() - x - 4, height()), Qt::AlignLeft | Qt::AlignVCenter, m_note);
}

void StatusPanels::mouseMoveEvent(QMouseEvent* e) { emit mouse_moved(e->position().toPoint().x()); }

void StatusPanels::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked(e->position().toPoint().x());
}

}  // namespace kelpo
