#pragma once
// Every box and dialog that waits for the user goes through this interface, so that tests
// can answer where a person would.

#include <QString>

class QWidget;

namespace kelpo {

class Prompts {
public:
    virtual ~Prompts() = default;
    // A plain box: no icon, one OK button, the caption "Kelpo".
    virtual void message(const QString& text) = 0;
    // A warning box with its own caption and an OK button.
    virtual void warning(const QString& caption, const QString& text) = 0;
    // The application's error box: error icon, caption "Kelpo".
    virtual void error(const QString& text) = 0;
};

// The real boxes, owned by a parent window.
class QtPrompts final : public Prompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    void set_parent(QWidget* parent) { m_parent = parent; }

    void message(const QString& text) override;
    void warning(const QString& caption, const QString& text) override;
    void error(const QString& text) override;

private:
    QWidget* m_parent;
};

inline const QString kApplicationTitle = QStringLiteral("Kelpo");

}  // namespace kelpo
