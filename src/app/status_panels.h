#pragma once

#include <QString>
#include <QWidget>
#include <vector>

namespace kelpo {

// The status bar: panels of fixed widths drawn side by side from x = 0, each with its text,
// reporting mouse moves and clicks with the x they happened at.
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

    QSize sizeHint() const override;

signals:
    void clicked(int x);
    void mouse_moved(int x);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::vector<Panel> m_panels;
    QString m_note;
};

}  // namespace kelpo
