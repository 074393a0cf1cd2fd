#pragma once
// A main window for each test: shown and active, with FakePrompts answering for the user.

#include <QTest>
#include <memory>

#include "app/vela_pad.h"
#include "editor/source_memo_view.h"
#include "fake_prompts.h"

class WindowFixture {
protected:
    FakePrompts m_prompts;
    std::unique_ptr<kelpo::MainWindow> m_window;

    kelpo::MainWindow& window() { return *m_window; }
    kelpo::SourceMemoView* memo() { return m_window->memo(); }

    // From init(): a fresh window with the focus in the editor; false if it never showed.
    bool open_window() {
        m_window.reset();
        m_prompts = FakePrompts{};
        m_window = std::make_unique<kelpo::MainWindow>(m_prompts, QStringList{});
        m_window->show();
        if (!QTest::qWaitForWindowActive(m_window.get())) return false;
        memo()->setFocus();
        return true;
    }
    // From cleanup(): the window goes without asking to save.
    void close_window() {
        if (!m_window) return;
        m_window->set_modified(false);
        m_window.reset();
    }
};
