#pragma once
// The find and replace dialogs of the search component. Modeless: execute shows the dialog and
// returns at once. The find text (and the replacement text) holds at most 255 GBK bytes.
// Whenever the dialog reports to its owner, by a button or by its window closing, it takes its
// texts from the edits and rebuilds Options from its direction and check boxes and the button
// just pressed (frFindNext, frReplace or frReplaceAll; none on closing), then emits the event.

#include <QDialog>
#include <cstdint>

#include "search/find_options.h"
#include "text/bytes/bytes.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kelpo {

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    // replace: the replace dialog, with the replacement text and the two Replace buttons.
    SearchDialog(bool replace, QWidget* parent);

    bool is_replace() const { return m_replace_edit != nullptr; }

    // The texts as last reported or set; a text set is cut to 255 bytes without splitting a
    // character.
    const Bytes& find_text() const { return m_find_text; }
    void set_find_text(BytesView text);
    const Bytes& replace_text() const { return m_replace_text; }
    void set_replace_text(BytesView text);
    // All 13 flags; setting them also sets the direction and the check boxes and hides or
    // disables them as the frHide... and frDisable... flags say.
    FindOptions Options() const { return m_options; }
    void setOptions(FindOptions options);
    std::int32_t HelpContext() const { return m_help_context; }
    void setHelpContext(std::int32_t context) { m_help_context = context; }

    void execute();

    // The widgets, for tests that type and click as the user does; the replace edit and
    // the two Replace buttons are nullptr in the find dialog.
    QLineEdit* find_edit() const { return m_find_edit; }
    QLineEdit* replace_edit() const { return m_replace_edit; }
    QGroupBox* direction_box() const { return m_direction_box; }
    QRadioButton* up_button() const { return m_up_button; }
    QRadioButton* down_button() const { return m_down_button; }
    QCheckBox* whole_word_box() const { return m_whole_word_box; }
    QCheckBox* match_case_box() const { return m_match_case_box; }
    QPushButton* find_next_button() const { return m_find_next_button; }
    QPushButton* replace_button() const { return m_replace_button; }
    QPushButton* replace_all_button() const { return m_replace_all_button; }
    QPushButton* cancel_button() const { return m_cancel_button; }

signals:
    void find_requested();     // Find Next
    void replace_requested();  // Replace or Replace All
    void window_closed();      // the window closed

private:
    // Takes the texts and rebuilds Options with the given button flag (0 when closing).
    void take_state(FindOptions button);

    Bytes m_find_text;
    Bytes m_replace_text;
    FindOptions m_options = frDown;
    std::int32_t m_help_context = 0;
    QLineEdit* m_find_edit;
    QLineEdit* m_replace_edit = nullptr;
    QGroupBox* m_direction_box;
    QRadioButton* m_up_button;
    QRadioButton* m_down_button;
    QCheckBox* m_whole_word_box;
    QCheckBox* m_match_case_box;
    QPushButton* m_find_next_button;
    QPushButton* m_replace_button = nullptr;
    QPushButton* m_replace_all_button = nullptr;
    QPushButton* m_cancel_button;
};

}  // namespace kelpo
