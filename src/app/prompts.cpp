#include "app/prompts.h"

#include <QMessageBox>

namespace kelpo {

namespace {

void show_box(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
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

}  // namespace kelpo
