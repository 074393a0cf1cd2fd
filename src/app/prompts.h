#pragma once
// Every box and dialog that waits for the user, and every hand-over to the desktop, goes
// through this interface, so that tests can answer where a person would.

#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace kelpo {

enum class Answer { Yes, No, Cancel, YesToAll };
enum class Buttons { YesNo, YesNoCancel };

// How a file dialog opens. filter is in the "文本文件|*.txt|所有文件|*.*" form: pairs of a
// description and its patterns; filter_index counts from 1. default_suffix, when not empty,
// is added to a chosen name that has none.
struct FileDialogSetup {
    QString title;
    QString filter;
    int filter_index = 1;
    QString file_name;
    QString default_suffix;
    // A choice shown below the file name (Open and Save As: the encoding): its label, its entries and
    // the one preset, from 0. None when choices is empty.
    QString choice_label;
    QStringList choices;
    int choice = 0;
};

// A file dialog's answer: the path and the entry of setup.choices picked.
struct ChosenFile {
    QString path;
    int choice = 0;
};

// Where a box goes: the top-left corner of its outer frame on the screen, given its outer
// size once built.
using BoxPlacer = std::function<QPoint(QSize box)>;

class Prompts {
public:
    virtual ~Prompts() = default;
    // A plain box: no icon, one OK button, the caption "Kelpo".
    virtual void message(const QString& text) = 0;
    // A warning box with its own caption and an OK button.
    virtual void warning(const QString& caption, const QString& text) = 0;
    // The application's error box: error icon, caption "Kelpo".
    virtual void error(const QString& text) = 0;
    // A plain box with its own caption: no icon, one OK button.
    virtual void result(const QString& caption, const QString& text) = 0;
    // A question box with the buttons Yes, No and Yes to All, placed by place; Yes is the
    // default, Escape or closing it answers No.
    virtual Answer confirm_all(const QString& caption, const QString& text, const BoxPlacer& place) = 0;
    // A confirmation box with a question icon and the caption "Kelpo"; closing it any other
    // way answers Cancel (or No when there is no Cancel).
    virtual Answer question(const QString& text, Buttons buttons) = 0;
    // The chosen path, or nothing when the user cancels. The save dialog opens on the folder
    // and name of setup.file_name, a relative path taken from the current folder.
    virtual std::optional<ChosenFile> open_file(const FileDialogSetup& setup) = 0;
    virtual std::optional<ChosenFile> save_file(const FileDialogSetup& setup) = 0;
    // The chosen font, or nothing when the user cancels.
    virtual std::optional<QFont> choose_font(const QFont& initial) = 0;
    // Hands a file name, web address or mailto: address to the desktop; failures are silent.
    virtual void open_with_shell(const QString& target) = 0;
};

// The real boxes and dialogs, owned by a parent window.
class QtPrompts final : public Prompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    void set_parent(QWidget* parent) { m_parent = parent; }

    void message(const QString& text) override;
    void warning(const QString& caption, const QString& text) override;
    void error(const QString& text) override;
    void result(const QString& caption, const QString& text) override;
    Answer confirm_all(const QString& caption, const QString& text, const BoxPlacer& place) override;
    Answer question(const QString& text, Buttons buttons) override;
    std::optional<ChosenFile> open_file(const FileDialogSetup& setup) override;
    std::optional<ChosenFile> save_file(const FileDialogSetup& setup) override;
    std::optional<QFont> choose_font(const QFont& initial) override;
    void open_with_shell(const QString& target) override;

private:
    QWidget* m_parent;
};

inline const QString kApplicationTitle = QStringLiteral("Kelpo");

}  // namespace kelpo
