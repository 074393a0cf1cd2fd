#pragma once
// What a screen reader sees of the status bar: a status bar whose children are its panels,
// the note and the caret's place; the quick buttons are buttons it can press.

#include <QAccessibleWidget>
#include <QPointer>
#include <vector>

namespace kelpo {

class StatusPanels;

class StatusPanelsAccessible : public QAccessibleWidget {
public:
    explicit StatusPanelsAccessible(StatusPanels* bar);
    ~StatusPanelsAccessible() override;

    // The factory QAccessible asks for a StatusPanels' interface.
    static QAccessibleInterface* create(const QString& key, QObject* object);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    StatusPanels* bar() const;
    // The children, made on first use and kept by id while the bar lives.
    mutable std::vector<QAccessible::Id> m_children;
};

// One item of the bar: it has no object of its own.
class StatusItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    StatusItemAccessible(StatusPanels* bar, int item) : m_bar(bar), m_item(item) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<StatusPanels> m_bar;
    int m_item;
};

}  // namespace kelpo
