// End to end through the editor view: load a file (normalise, convert from UTF-8 when it is
// UTF-8, show, lay the rows out), then save it again (convert back, atomic save). Prints the
// time of each step; run it under
// `/usr/bin/time -v` for the peak memory. Usage: editor_load_save IN OUT
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "editor/editor_adapter.h"
#include "editor/source_memo_view.h"
#include "text/encodings/encoding.h"
#include "text/files/text_file.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: editor_load_save IN OUT\n");
        return 2;
    }
    kelpo::SourceMemoView widget;
    widget.resize(688, 400);
    widget.show();
    kelpo::EditorAdapter editor(widget);
    QElapsedTimer t;
    t.start();
    kelpo::DecodedText read =
        kelpo::decode_text(kelpo::load_text_file(argv[1]), kelpo::EncodingChoice::detect, argv[1]);
    const std::size_t size = read.text.size();
    kelpo::Bytes bytes = std::move(read.text);
    const auto read_ms = t.restart();
    editor.load_text(std::move(bytes));
    QApplication::processEvents();
    while (!widget.layout_complete()) QApplication::processEvents();
    const auto show_ms = t.restart();
    kelpo::save_file_atomic(argv[2], kelpo::encode_text(editor.text(), read.encoding));
    const auto save_ms = t.restart();
    std::printf("read+normalise %lld ms, show+lay out %lld ms, save %lld ms, %zu bytes\n",
                static_cast<long long>(read_ms), static_cast<long long>(show_ms),
                static_cast<long long>(save_ms), size);
    return 0;
}
