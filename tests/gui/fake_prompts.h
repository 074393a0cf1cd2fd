#pragma once
// Answers for the user in tests and records every box and dialog shown.

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <deque>

#include "app/prompts.h"

struct FakePrompts final : kelpo::Prompts {
    struct Shown {
        QString kind;  // "message", "warning", "error", "result", "question", "confirm",
                       // "open", "save", "font", "shell"
        QString caption;
        QString text;
    };
    QList<Shown> shown;
    QList<kelpo::FileDialogSetup> file_dialogs;

    // Scripted answers, taken in order; an empty queue answers Cancel (or No), and a dialog
    // with nothing queued is cancelled.
    std::deque<kelpo::Answer> answers;
    std::deque<std::optional<QString>> paths;
    // The entry of a file dialog's choices picked with each path; the preset when none is queued.
    std::deque<int> choices;
    std::deque<std::optional<QFont>> fonts;
    // The size a placed box has, and where each one was placed.
    QSize box_size{300, 120};
    QList<QPoint> placed;

    void message(const QString& text) override { shown.append({"message", "Kelpo", text}); }
    void warning(const QString& caption, const QString& text) override {
        shown.append({"warning", caption, text});
    }
    void error(const QString& text) override { shown.append({"error", "Kelpo", text}); }
    void result(const QString& caption, const QString& text) override {
        shown.append({"result", caption, text});
    }
    kelpo::Answer confirm_all(const QString& caption, const QString& text,
                              const kelpo::BoxPlacer& place) override {
        shown.append({"confirm", caption, text});
        placed.append(place ? place(box_size) : QPoint());
        if (answers.empty()) return kelpo::Answer::No;
        const auto a = answers.front();
        answers.pop_front();
        return a;
    }
    kelpo::Answer question(const QString& text, kelpo::Buttons buttons) override {
        shown.append({"question", "Kelpo", text});
        if (answers.empty())
            return buttons == kelpo::Buttons::YesNoCancel ? kelpo::Answer::Cancel : kelpo::Answer::No;
        const auto a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<kelpo::ChosenFile> open_file(const kelpo::FileDialogSetup& setup) override {
        return chosen_file("open", setup);
    }
    std::optional<kelpo::ChosenFile> save_file(const kelpo::FileDialogSetup& setup) override {
        return chosen_file("save", setup);
    }
    std::optional<kelpo::ChosenFile> chosen_file(const char* kind, const kelpo::FileDialogSetup& setup) {
        const auto path = file_dialog(kind, setup);
        if (!path) return std::nullopt;
        int choice = setup.choice;
        if (!choices.empty()) {
            choice = choices.front();
            choices.pop_front();
        }
        return kelpo::ChosenFile{*path, choice};
    }
    std::optional<QFont> choose_font(const QFont& initial) override {
        shown.append({"font", "", initial.toString()});
        if (fonts.empty()) return std::nullopt;
        const auto f = fonts.front();
        fonts.pop_front();
        return f;
    }
    void open_with_shell(const QString& target) override { shown.append({"shell", "", target}); }

    int count(const QString& kind) const {
        int n = 0;
        for (const auto& s : shown) n += s.kind == kind;
        return n;
    }

private:
    std::optional<QString> file_dialog(const QString& kind, const kelpo::FileDialogSetup& setup) {
        shown.append({kind, setup.title, setup.file_name});
        file_dialogs.append(setup);
        if (paths.empty()) return std::nullopt;
        const auto p = paths.front();
        paths.pop_front();
        return p;
    }
};
