#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace kelpo {

// The status bar: panels of fixed widths drawn side by side from x = 0, each with its text,
// reporting mouse moves and clicks with the x they happened at; after them the note (the
// encoding) and the caret's place. A screen reader sees each as a child of its own
// (status_panels_accessible.cpp).
class StatusPanels : public QWidget {
    Q_OBJECT
public:
    struct Panel {
        QString text;
        int width;
        Qt::Alignment alignment;
    };

    explicit StatusPanels(std::vector<Panel> panels, QWidget* parent = nullptr);

    int panel_count() const { return static_cast<int>(m_panels.size()); }
    QString panel_text(int i) const { return m_panels.at(static_cast<std::size_t>(i)).text; }
    void set_panel_text(int i, const QString& text);
    int panel_width(int i) const { return m_panels.at(static_cast<std::size_t>(i)).width; }
    // A text drawn after the last panel, outside the numbered panels (the document's encoding).
    QString note() const { return m_note; }
    void set_note(const QString& text);
    // The caret's place, drawn after the note; description is what a screen reader hears
    // beyond the text.
    QString position() const { return m_position; }
    QString position_description() const { return m_position_description; }
    void set_position(const QString& text, const QString& description);

    // The items a screen reader sees: the panels, then the note, then the position.
    int item_count() const { return panel_count() + 2; }
    int note_item() const { return panel_count(); }
    int position_item() const { return panel_count() + 1; }
    QRect item_rect(int item) const;
    // The names screen readers give the panels and the note (the quick buttons say the
    // command a click runs now); the position is named by its text.
    using ItemNamer = std::function<QString(int item)>;
    void set_item_namer(ItemNamer namer) { m_namer = std::move(namer); }
    QString item_name(int item) const;
    // What a screen reader hears of an item beyond its name.
    QString item_description(int item) const;
    // The first count panels are buttons a screen reader may press; the rest are labels.
    void set_pressable_panels(int count) { m_pressable = count; }
    bool pressable(int item) const { return item < m_pressable; }
    // A press: the mouse moves to the middle of the panel and clicks there.
    void press(int item);

    QSize sizeHint() const override;

signals:
    void clicked(int x);
    void mouse_moved(int x);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // Where the note starts and how wide it is drawn.
    int note_x() const;
    int note_width() const;
    void announce(int item) const;

    std::vector<Panel> m_panels;
    QString m_note;
    QString m_position;
    QString m_position_description;
    ItemNamer m_namer;
    int m_pressable = 0;
};

}  // namespace kelpo
