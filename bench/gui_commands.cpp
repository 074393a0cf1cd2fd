// Each whole-text menu command end to end in the window (offscreen), on a document loaded
// from FILE with word wrap off: rows out of the editor, the command, the result back in as
// one undoable edit. Usage: gui_commands FILE [wrap]  (wrap: keep word wrap on)
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "app/vela_pad.h"
#include "editor/editor_adapter.h"
#include "silent_prompts.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: gui_commands FILE\n");
        return 2;
    }
    SilentPrompts prompts;
    QElapsedTimer t;
    t.start();
    kelpo::TVela_pad window(prompts, {QString::fromLocal8Bit(argv[1])});
    window.show();
    QApplication::processEvents();
    std::printf("%-22s %8lld ms\n", "start-up with the file", static_cast<long long>(t.restart()));
    if (argc < 3 || QByteArray(argv[2]) != "wrap") {
        window.word_wrapClick();
        QApplication::processEvents();
        std::printf("%-22s %8lld ms\n", "word wrap off", static_cast<long long>(t.restart()));
    }
    const char* items[] = {"n_dec_empty_space", "n_add_empty_list", "n_dec_empty_line",
                           "n_add_empty_line", "n_mirr_txt", "n_undo_txt"};
    for (const char* item : items) {
        window.menu_item(QString::fromLatin1(item))->trigger();
        QApplication::processEvents();
        std::printf("%-22s %8lld ms  (%zu bytes)\n", item, static_cast<long long>(t.restart()),
                    window.editor().text().size());
    }
    window.file_changed = false;
    return 0;
}
