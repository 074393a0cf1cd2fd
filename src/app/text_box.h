#pragma once
// A plain box for a text taller than the screen: the message box's icon, the text scrolling
// inside, one OK button; the box itself stays on the screen.

#include <QDialog>
#include <QMessageBox>

class QLabel;
class QScrollArea;

namespace kelpo {

class ScrollingTextBox final : public QDialog {
    Q_OBJECT
public:
    ScrollingTextBox(QMessageBox::Icon icon, const QString& caption, const QString& text, QWidget* parent);

    // The outer height the box needs to show the whole text at once.
    int natural_frame_height() const;
    // Fits the box's frame into screen (available screen space), the text scrolling inside.
    void fit_into(QRect screen);

    QLabel* text_label() const { return m_text; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    int frame_chrome_height() const;

    QLabel* m_text;
    QScrollArea* m_scroll;
    QRect m_screen;
};

}  // namespace kelpo
