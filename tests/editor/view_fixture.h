#pragma once
// A shown view with the editor's face, its adapter, and helpers that act as the user.

#include <QTest>
#include <memory>

#include "app/fonts.h"
#include "editor/editor_adapter.h"
#include "editor/source_memo_view.h"

class ViewFixture {
protected:
    std::unique_ptr<kelpo::SourceMemoView> m_view;
    std::unique_ptr<kelpo::EditorAdapter> m_editor;

    kelpo::SourceMemoView& view() { return *m_view; }
    kelpo::EditorAdapter& editor() { return *m_editor; }

    // active: wait until the window has the focus (without a window manager an X server
    // gives none, so there only until it is shown).
    bool open_view(int width = 400, int height = 300, bool active = true) {
        m_editor.reset();
        m_view = std::make_unique<kelpo::SourceMemoView>();
        m_editor = std::make_unique<kelpo::EditorAdapter>(*m_view);
        m_view->setFont(kelpo::song_typeface(16));
        m_view->resize(width, height);
        m_view->show();
        if (!(active ? QTest::qWaitForWindowActive(m_view.get())
                     : QTest::qWaitForWindowExposed(m_view.get())))
            return false;
        m_view->setFocus();
        return true;
    }
    void close_view() {
        m_editor.reset();
        m_view.reset();
    }
    // The centre of the character at offset, in viewport coordinates.
    QPoint centre_of(std::size_t offset) {
        const QPoint p = m_view->point_of(offset);
        return p + QPoint(2, m_view->advances().line_height() / 2);
    }
};
