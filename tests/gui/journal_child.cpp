// A Kelpo for the kill tests: the real window with the program's signal handling, opening
// FILE and editing it by the script of SEED, one edit each INTERVAL ms, writing each edit's
// number to standard output once it is made. Never installed.
// Usage: journal_child FILE SEED WHOLE_EVERY INTERVAL_MS

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/app_setup.h"
#include "app/exit_signals.h"
#include "app/vela_pad.h"
#include "edit_script.h"
#include "editor/editor_adapter.h"
#include "fake_prompts.h"

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    QApplication app(argc, argv);
    kelpo::set_up_application(app);
    FakePrompts prompts;
    kelpo::MainWindow window(prompts, {QString::fromLocal8Bit(argv[1])});
    kelpo::end_on_signals(app, window);
    window.show();
    EditScript script(static_cast<unsigned>(std::atoi(argv[2])), static_cast<unsigned>(std::atoi(argv[3])));
    std::size_t k = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++k;
        kelpo::EditorAdapter& editor = window.editor();
        const ScriptEdit e = script.next(k, editor.search_text().size());
        if (e.whole) editor.replace_text(whole_text_command(editor.text(), k));
        else editor.replace_range(kelpo::ByteRange::at(e.offset, 0), kelpo::Bytes(1, e.letter));
        std::printf("%zu\n", k);
        std::fflush(stdout);
    });
    timer.start(std::atoi(argv[4]));
    return app.exec();
}
