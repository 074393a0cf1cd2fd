#pragma once
// Nobody is there to answer in a benchmark: boxes print their text and pass, questions answer
// No, confirmations Yes to All, dialogs are cancelled.

#include <cstdio>

#include "app/prompts.h"

struct SilentPrompts final : kelpo::Prompts {
    void message(const QString&) override {}
    void warning(const QString&, const QString& text) override { std::printf("%s\n", qPrintable(text)); }
    void error(const QString& text) override { std::printf("error: %s\n", qPrintable(text)); }
    void result(const QString&, const QString& text) override { std::printf("box: %s\n", qPrintable(text)); }
    kelpo::Answer confirm_all(const QString&, const QString&, const kelpo::BoxPlacer&) override {
        return kelpo::Answer::YesToAll;
    }
    kelpo::Answer question(const QString&, kelpo::Buttons) override { return kelpo::Answer::No; }
    std::optional<kelpo::ChosenFile> open_file(const kelpo::FileDialogSetup&) override { return {}; }
    std::optional<kelpo::ChosenFile> save_file(const kelpo::FileDialogSetup&) override { return {}; }
    std::optional<QFont> choose_font(const QFont&) override { return {}; }
    void open_with_shell(const QString&) override {}
};
