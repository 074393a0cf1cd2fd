#pragma once
// Answers for the user in tests and records every box shown.

#include <QString>
#include <QStringList>

#include "app/prompts.h"

struct FakePrompts final : kelpo::Prompts {
    struct Shown {
        QString kind;  // "message", "warning", "error"
        QString caption;
        QString text;
    };
    QList<Shown> shown;

    void message(const QString& text) override { shown.append({"message", "Kelpo", text}); }
    void warning(const QString& caption, const QString& text) override {
        shown.append({"warning", caption, text});
    }
    void error(const QString& text) override { shown.append({"error", "Kelpo", text}); }
};
