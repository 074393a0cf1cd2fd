// End to end in the offscreen window: a file opened at start-up, then Find Next and Replace
// All through the replace dialog's buttons, and the undo of the run, each until the editor has
// laid the result out. The find text is given new to each dialog. Usage: search_window FILE PATTERN
// REPLACEMENT (raw bytes)
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

#include "app/gbk_codec.h"
#include "app/memo_search.h"
#include "app/search_dialog.h"
#include "app/vela_pad.h"
#include "editor/editor_adapter.h"
#include "silent_prompts.h"

namespace {

long long lap(QElapsedTimer& t) {
    QApplication::processEvents();
    return static_cast<long long>(t.restart());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: search_window FILE PATTERN REPLACEMENT\n");
        return 2;
    }
    SilentPrompts prompts;
    QElapsedTimer t;
    t.start();
    kelpo::MainWindow window(prompts, {QString::fromLocal8Bit(argv[1])});
    window.show();
    const auto open_ms = lap(t);
    kelpo::EditorAdapter& editor = window.editor();
    const std::size_t before = editor.text().size();
    t.restart();

    const kelpo::GbkCodec& codec = kelpo::GbkCodec::instance();
    window.menu_item(QStringLiteral("N_search"))->trigger();
    kelpo::SearchDialog* dlg = window.memo_search()->dialog();
    dlg->find_edit()->setText(codec.decode(argv[2]));
    dlg->find_next_button()->click();
    const auto find_ms = lap(t);
    // Find Next again and again; then after a typed edit, when the document is no longer
    // one piece: the first Find Next, and the ones after it.
    constexpr int kAgain = 20;
    QElapsedTimer again;
    const auto mean_of_finds = [&] {
        again.restart();
        for (int i = 0; i < kAgain; ++i) dlg->find_next_button()->click();
        return static_cast<double>(again.nsecsElapsed()) / 1e6 / kAgain;
    };
    again.start();
    const double again_ms = mean_of_finds();
    editor.replace_range(kelpo::ByteRange::at(editor.caret(), 0), "x");
    again.restart();
    dlg->find_next_button()->click();
    const double edited_ms = static_cast<double>(again.nsecsElapsed()) / 1e6;
    const double after_ms = mean_of_finds();
    editor.undo();
    std::printf("find next again %.2f ms each; after an edit %.2f ms, then %.2f ms each\n", again_ms,
                edited_ms, after_ms);
    // A new dialog: Replace All of a new search text replaces every match.
    window.menu_item(QStringLiteral("N_replace"))->trigger();
    dlg = window.memo_search()->dialog();
    dlg->find_edit()->setText(codec.decode(argv[2]));
    dlg->replace_edit()->setText(codec.decode(argv[3]));
    t.restart();
    dlg->replace_all_button()->click();
    const auto replace_ms = lap(t);
    const std::size_t after = editor.text().size();
    const auto count = window.memo_search()->replace_count();
    t.restart();
    editor.undo();
    const auto undo_ms = lap(t);
    const bool restored = editor.text().size() == before;
    std::printf("open %lld ms, find next %lld ms, replace all %lld ms (%lld replaced, %zu -> %zu "
                "bytes), undo %lld ms%s\n",
                open_ms, find_ms, replace_ms, static_cast<long long>(count), before, after, undo_ms,
                restored ? "" : " (NOT restored)");
    window.set_modified(false);
    return 0;
}
