#pragma once
// The go-to-line dialog: the row number typed in its edit moves the editor's caret to the
// start of that row. Created once, hidden between showings; the edit keeps its text.

#include <QDialog>

class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace kelpo {

class EditorAdapter;
class Prompts;

class GoToLineDialog : public QDialog {
    Q_OBJECT
public:
    // parent is the main window, which owns the dialog.
    GoToLineDialog(EditorAdapter& editor, Prompts& prompts, QWidget* parent);

    // A row number in range puts the caret at the start of that row (rows as the editor
    // shows them) and closes the dialog; anything else is refused with "行数超过范围",
    // and the dialog stays open with "1" in the edit.
    void turn_to_line();

    // The widgets, for tests that type and click as the user does.
    QLineEdit* line_edit() const { return m_line_edit; }
    QPushButton* ok_button() const { return m_ok_button; }
    QPushButton* cancel_button() const { return m_cancel_button; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter runs turn_to_line; every other key is left to the edit. True when it was used.
    bool line_key_pressed(const QKeyEvent& key);

    QLineEdit* const m_line_edit;
    QPushButton* const m_ok_button;
    QPushButton* const m_cancel_button;
    EditorAdapter& m_editor;
    Prompts& m_prompts;
};

}  // namespace kelpo
