#include "app/prompts.h"

#include <QDesktopServices>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "app/text_box.h"
#include "app/window_frame.h"

namespace kelpo {

namespace {

QRect available_screen(const QWidget* parent) {
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void show_box(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    // Texts break their lines with LF CR, which the label would show as two breaks.
    const QString shown = QString(text).replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    // A message box grows with its text; a text near the screen's height or taller scrolls.
    constexpr int kRoomToSpare = 40;
    const QRect screen = available_screen(parent);
    ScrollingTextBox tall(icon, caption, shown, parent);
    if (!screen.isEmpty() && tall.natural_frame_height() + kRoomToSpare > screen.height()) {
        tall.fit_into(screen);
        tall.exec();
        return;
    }
    QMessageBox box(icon, caption, shown, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);  // texts may quote what the user typed
    box.exec();
}

// A box that moves itself once it has its final size, just before it appears.
class PlacedBox : public QMessageBox {
public:
    PlacedBox(const QString& caption, const QString& text, QWidget* parent, BoxPlacer place)
        : QMessageBox(QMessageBox::Question, caption, text,
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll, parent),
          m_place(std::move(place)) {}

protected:
    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e);
        if (m_place) place_frame(*this, m_place(expected_frame_size(*this)));
    }

private:
    BoxPlacer m_place;
};

// "文本文件|*.txt|所有文件|*.*" -> {"文本文件 (*.txt)", "所有文件 (*.*)"}
QStringList name_filters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out.append(parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(';', ' ') +
                   QStringLiteral(")"));
    return out;
}

std::optional<ChosenFile> run_file_dialog(QWidget* parent, const FileDialogSetup& setup,
                                          QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, setup.title);
    QComboBox* choice = nullptr;
    if (!setup.choices.isEmpty()) {
        // Qt's own dialog, whose grid takes one more row: the desktop's has no room for it.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            choice = new QComboBox(&dialog);
            choice->setObjectName(QStringLiteral("choice"));
            choice->addItems(setup.choices);
            choice->setCurrentIndex(setup.choice);
            const int row = grid->rowCount();
            grid->addWidget(new QLabel(setup.choice_label, &dialog), row, 0);
            grid->addWidget(choice, row, 1);
        }
    }
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Overwriting is asked by the command itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(setup.default_suffix);
    const QStringList filters = name_filters(setup.filter);
    dialog.setNameFilters(filters);
    if (setup.filter_index >= 1 && setup.filter_index <= filters.size())
        dialog.selectNameFilter(filters[setup.filter_index - 1]);
    if (!setup.file_name.isEmpty()) dialog.selectFile(setup.file_name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return ChosenFile{dialog.selectedFiles().first(), choice ? choice->currentIndex() : setup.choice};
}

}  // namespace

void QtPrompts::message(const QString& text) {
    show_box(m_parent, QMessageBox::NoIcon, kApplicationTitle, text);
}

void QtPrompts::warning(const QString& caption, const QString& text) {
    show_box(m_parent, QMessageBox::Warning, caption, text);
}

void QtPrompts::error(const QString& text) {
    show_box(m_parent, QMessageBox::Critical, kApplicationTitle, text);
}

void QtPrompts::result(const QString& caption, const QString& text) {
    show_box(m_parent, QMessageBox::NoIcon, caption, text);
}

Answer QtPrompts::confirm_all(const QString& caption, const QString& text, const BoxPlacer& place) {
    PlacedBox box(caption, text, m_parent, place);
    box.setTextFormat(Qt::PlainText);
    // The buttons keep their English words whatever translation is loaded.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    box.button(QMessageBox::YesToAll)->setText(QStringLiteral("Yes to &All"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::YesToAll: return Answer::YesToAll;
        default: return Answer::No;
    }
}

Answer QtPrompts::question(const QString& text, Buttons buttons) {
    const bool cancel = buttons == Buttons::YesNoCancel;
    QMessageBox box(
        QMessageBox::Question, kApplicationTitle, text,
        QMessageBox::Yes | QMessageBox::No | (cancel ? QMessageBox::Cancel : QMessageBox::NoButton),
        m_parent);
    box.setEscapeButton(cancel ? QMessageBox::Cancel : QMessageBox::No);
    switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return cancel ? Answer::Cancel : Answer::No;
    }
}

std::optional<ChosenFile> QtPrompts::open_file(const FileDialogSetup& setup) {
    return run_file_dialog(m_parent, setup, QFileDialog::AcceptOpen);
}

std::optional<ChosenFile> QtPrompts::save_file(const FileDialogSetup& setup) {
    // Handed a relative path, the dialog would keep its name only and open elsewhere.
    FileDialogSetup absolute = setup;
    if (!setup.file_name.isEmpty()) absolute.file_name = QFileInfo(setup.file_name).absoluteFilePath();
    return run_file_dialog(m_parent, absolute, QFileDialog::AcceptSave);
}

std::optional<QFont> QtPrompts::choose_font(const QFont& initial) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, m_parent);
    if (!ok) return std::nullopt;
    return font;
}

void QtPrompts::open_with_shell(const QString& target) {
    // A relative file name is looked for in the current folder; handed over relative, as
    // "file:Readme.txt", the desktop's opener would not take it for a file.
    const QUrl url = target.contains(QLatin1Char(':'))
                         ? QUrl(target)
                         : QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    QDesktopServices::openUrl(url);
}

}  // namespace kelpo
