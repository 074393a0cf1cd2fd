/*
 * Turns one painted widget into a small tree for assistive technology: the bar on top and one
 * child for each item, although the items are no objects of their own. The bar makes children on
 * request in item order and remembers their ids; a lookup by screen point finds the item first and
 * then goes through the same child(). A child holds just a guarded pointer and its item number, so
 * it asks the bar for text, place and role at each call, and gives empty or neutral answers once
 * the bar is gone.
 */
#include "app/status_panels_accessible.h"

#include <QWidget>
#include <QWindow>

#include "app/status_panels.h"

namespace kelpo {

StatusPanelsAccessible::StatusPanelsAccessible(StatusPanels* bar)
    : QAccessibleWidget(bar, QAccessible::StatusBar) {}

StatusPanelsAccessible::~StatusPanelsAccessible() {
    // QAccessible owns what was registered with it. With no object whose end would remove an
    // item's interface, each one stays registered until its id is deleted here.
    for (const QAccessible::Id id : m_children) QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* StatusPanelsAccessible::create(const QString&, QObject* object) {
    if (auto* bar = qobject_cast<StatusPanels*>(object)) return new StatusPanelsAccessible(bar);
    return nullptr;
}

StatusPanels* StatusPanelsAccessible::bar() const { return static_cast<StatusPanels*>(widget()); }

int StatusPanelsAccessible::childCount() const { return bar()->item_count(); }

QAccessibleInterface* StatusPanelsAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    // A child's place in m_children is its item number, so gaps are filled in order: with two
    // children made, asking for index 4 makes items 2, 3 and 4.
    while (static_cast<int>(m_children.size()) <= index) {
        const int item = static_cast<int>(m_children.size());
        m_children.push_back(QAccessible::registerAccessibleInterface(new StatusItemAccessible(bar(), item)));
    }
    return QAccessible::accessibleInterface(m_children[static_cast<std::size_t>(index)]);
}

// Compares with the children made so far and makes none; an interface that is not among them gives
// -1.
int StatusPanelsAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (QAccessible::accessibleInterface(m_children[i]) == child) return static_cast<int>(i);
    return -1;
}

QAccessibleInterface* StatusPanelsAccessible::childAt(int x, int y) const {
    const QPoint p = bar()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < childCount(); ++i)
        if (bar()->item_rect(i).contains(p)) return child(i);
    return nullptr;
}

bool StatusItemAccessible::isValid() const { return m_bar && m_item < m_bar->item_count(); }

QWindow* StatusItemAccessible::window() const { return m_bar ? m_bar->window()->windowHandle() : nullptr; }

QAccessibleInterface* StatusItemAccessible::parent() const {
    return m_bar ? QAccessible::queryAccessibleInterface(m_bar.data()) : nullptr;
}

QString StatusItemAccessible::text(QAccessible::Text t) const {
    if (!m_bar) return {};
    switch (t) {
        case QAccessible::Name: return m_bar->item_name(m_item);
        case QAccessible::Description: return m_bar->item_description(m_item);
        case QAccessible::Value:
            // The note and the position lie past the last panel, so they are caught before
            // panel_text(), whose at() would throw for them: with 6 panels they are items 6 and 7.
            if (m_item == m_bar->note_item()) return m_bar->note();
            if (m_item == m_bar->position_item()) return m_bar->position();
            return m_bar->panel_text(m_item);
        default: return {};
    }
}

QRect StatusItemAccessible::rect() const {
    if (!m_bar) return {};
    const QRect r = m_bar->item_rect(m_item);
    return {m_bar->mapToGlobal(r.topLeft()), r.size()};
}

QAccessible::Role StatusItemAccessible::role() const {
    return m_bar && m_bar->pressable(m_item) ? QAccessible::Button : QAccessible::StaticText;
}

QAccessible::State StatusItemAccessible::state() const {
    QAccessible::State s;
    if (!m_bar || !m_bar->isVisible()) s.invisible = true;
    return s;
}

void* StatusItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Callers get at the actions through this pointer. The cast is needed because the action
    // interface is the second base, at another address than the object itself; a label gets
    // nullptr and so offers no press.
    if (type == QAccessible::ActionInterface && m_bar && m_bar->pressable(m_item))
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList StatusItemAccessible::actionNames() const {
    if (!m_bar || !m_bar->pressable(m_item)) return {};
    return {pressAction()};
}

void StatusItemAccessible::doAction(const QString& name) {
    if (m_bar && name == pressAction()) m_bar->press(m_item);
}

}  // namespace kelpo
