#pragma once
// The go-to-line dialog: the row number typed in Edit_num moves the editor's caret to the
// start of that row. Created once, hidden between showings; Edit_num keeps its text.

#include <QDialog>

class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace kelpo {

class EditorAdapter;
class Prompts;

class TForm_num : public QDialog {
    Q_OBJECT
public:
    // parent is the main window, which owns the dialog.
    TForm_num(EditorAdapter& editor, Prompts& prompts, QWidget* parent);

    // A row number in range puts the caret at the start of that row (rows as the editor
    // shows them) and closes the dialog; anything else is refused with "行数超过范围",
    // and the dialog stays open with "1" in the edit.
    void turn_to_line();
    void B_okClick() { turn_to_line(); }
    void B_cancleClick() { reject(); }
    // Enter runs turn_to_line; every other key is left to the edit. True when it was used.
    bool Edit_numKeyDown(const QKeyEvent& key);

    QLineEdit* const Edit_num;
    QPushButton* const B_ok;
    QPushButton* const B_cancle;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EditorAdapter& m_editor;
    Prompts& m_prompts;
};

}  // namespace kelpo
