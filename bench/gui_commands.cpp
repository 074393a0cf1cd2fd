// Whole-text menu commands end to end in the window (offscreen) on a document loaded from
// FILE: rows out of the editor, the command, the result back in as one undoable edit, and the
// events that follow (the repaint). Each command starts from FILE's text with word wrap as
// asked and every row laid out; an item written +ITEM takes the previous command's result
// instead (an unscramble after its scramble, the restore after a command). The password
// dialog of a scramble command is answered with kPassword as soon as it shows; its own cost,
// shown and answered with no command behind it, is printed once.
// Usage: gui_commands FILE [wrap|nowrap [ITEM...]]   (default nowrap and every command that
// takes a text of short rows). Prints a line per command: ITEM, milliseconds, result bytes.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/password_dialog.h"
#include "app/vela_pad.h"
#include "editor/editor_adapter.h"
#include "editor/source_memo_view.h"
#include "silent_prompts.h"

namespace {

constexpr const char* kPassword = "271828";  // kelpo-text is given the same one

const char* const kDefaultItems[] = {
    "n_dec_empty_space", "n_add_empty_list", "n_dec_empty_line", "n_add_empty_line", "n_mirr_txt",
    "+n_undo_txt",       "N_break_list",     "+N_unbreak_list",  "N_break_array",    "+N_unbreak_array",
};

bool is_scramble_item(const char* item) { return std::strstr(item, "break_") != nullptr; }

// The dialog takes the password at the first event its modal loop handles.
void answer_password(kelpo::MainWindow& window) {
    kelpo::PasswordDialog* dialog = window.password_dialog();
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->password_edit()->setText(QString::fromLatin1(kPassword));
        dialog->accept_password();
    });
}

double ms_since(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// FILE's text back in the editor, word wrap as asked, and every row measured.
void reset(kelpo::MainWindow& window, const kelpo::Bytes& text, bool wrap) {
    window.editor().load_text(kelpo::Bytes(text));
    if (window.editor().word_wrap() != wrap) window.toggle_word_wrap();
    while (!window.memo()->layout_complete()) QApplication::processEvents();
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2 || (argc > 2 && std::strcmp(argv[2], "wrap") != 0 && std::strcmp(argv[2], "nowrap") != 0)) {
        std::fprintf(stderr, "usage: gui_commands FILE [wrap|nowrap [ITEM...]]\n");
        return 2;
    }
    const bool wrap = argc > 2 && std::strcmp(argv[2], "wrap") == 0;
    std::vector<const char*> items(argv + std::min(argc, 3), argv + argc);
    if (items.empty()) items.assign(std::begin(kDefaultItems), std::end(kDefaultItems));

    SilentPrompts prompts;
    QElapsedTimer t;
    t.start();
    kelpo::MainWindow window(prompts, {QString::fromLocal8Bit(argv[1])});
    window.show();
    QApplication::processEvents();
    std::printf("%-22s %9.1f ms\n", "start-up with the file", ms_since(t));
    const kelpo::Bytes text = window.editor().text();

    bool dialog_timed = false;
    for (const char* item : items) {
        const bool chained = item[0] == '+';
        if (chained) ++item;
        QAction* action = window.menu_item(QString::fromLatin1(item));
        if (!action) {
            std::fprintf(stderr, "gui_commands: no menu item %s\n", item);
            return 2;
        }
        if (!chained) reset(window, text, wrap);
        if (is_scramble_item(item) && !dialog_timed) {
            answer_password(window);
            t.start();
            window.password_dialog()->exec();
            std::printf("%-22s %9.1f ms\n", "password dialog alone", ms_since(t));
            dialog_timed = true;
        }
        if (is_scramble_item(item)) answer_password(window);
        t.start();
        action->trigger();
        QApplication::processEvents();
        const double ms = ms_since(t);
        std::printf("%-22s %9.1f ms  (%zu bytes)\n", item, ms, window.editor().search_text().size());
    }
    window.set_modified(false);
    return 0;
}
