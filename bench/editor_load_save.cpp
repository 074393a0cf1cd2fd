// End to end through the editor widget: load a file (normalise, decode, lay out), then save
// it again (encode, atomic save). Prints the time of each step; run it under
// `/usr/bin/time -v` for the peak memory. Usage: editor_load_save IN OUT
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <cstdio>

#include "app/plain_text_editor_adapter.h"
#include "text/text_file.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: editor_load_save IN OUT\n");
        return 2;
    }
    QPlainTextEdit widget;
    widget.resize(688, 400);
    widget.show();
    kelpo::PlainTextEditorAdapter editor(widget);
    QElapsedTimer t;
    t.start();
    const kelpo::Bytes bytes = kelpo::load_text_file(argv[1]);
    const auto read_ms = t.restart();
    editor.load_text(bytes);
    QApplication::processEvents();
    const auto show_ms = t.restart();
    kelpo::save_file_atomic(argv[2], editor.text());
    const auto save_ms = t.restart();
    std::printf("read+normalise %lld ms, decode+show %lld ms, encode+save %lld ms, %zu bytes\n",
                static_cast<long long>(read_ms), static_cast<long long>(show_ms),
                static_cast<long long>(save_ms), bytes.size());
    return 0;
}
