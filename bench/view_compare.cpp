// The editor's figures for the former widget (QPlainTextEdit) and for the view in the same
// run: open a file to first paint, a keystroke to repaint at the start, middle and end,
// Select All + Delete and its undo. Run it once per widget under `/usr/bin/time` for the
// peak memory.
// Usage: view_compare old|new FILE [wrap|nowrap]
// The file's read and line-break normalisation is timed apart: it is the same for both.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <cstdio>
#include <cstring>
#include <functional>

#include "app/fonts.h"
#include "editor/editor_adapter.h"
#include "editor/source_memo_view.h"
#include "text/files/text_file.h"
#include "widget_editor.h"

namespace {

constexpr int kKeys = 10;

double ms_of(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Both editors answer the same calls; the steps below use only these.
// Until the view has measured every line in the background; nothing for the old widget.
void settle(QWidget& widget) {
    if (auto* view = qobject_cast<kelpo::SourceMemoView*>(&widget))
        while (!view->layout_complete()) QApplication::processEvents();
}

template <class Editor>
void run(const char* name, QWidget& widget, QWidget& canvas, Editor& editor, kelpo::Bytes&& file, bool wrap) {
    const std::size_t size = file.size();
    widget.setFont(kelpo::song_typeface(16));
    widget.resize(688, 400);
    widget.show();
    editor.set_word_wrap(wrap);
    QApplication::processEvents();
    std::printf("%s, %s, %zu bytes\n", name, wrap ? "word wrap on" : "word wrap off", size);
    std::printf("  open to first paint      %9.1f ms\n", ms_of([&] {
                    editor.load_text(std::move(file));
                    canvas.repaint();
                    QApplication::processEvents();
                }));
    std::printf("  then rows laid out       %9.1f ms\n", ms_of([&] { settle(widget); }));
    const std::size_t places[] = {0, size / 2, size};
    const char* names[] = {"start", "middle", "end"};
    for (int i = 0; i < 3; ++i) {
        editor.set_caret(places[i]);
        editor.ensure_caret_visible();
        canvas.repaint();
        double worst = 0, sum = 0;
        for (int k = 0; k < kKeys; ++k) {
            const double t = ms_of([&] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QApplication::sendEvent(&widget, &press);
                canvas.repaint();
            });
            worst = std::max(worst, t);
            sum += t;
        }
        std::printf("  keystroke to repaint, %-6s %6.2f ms mean, %6.2f ms worst\n", names[i], sum / kKeys,
                    worst);
    }
    std::printf("  Select All + Delete      %9.1f ms\n", ms_of([&] {
                    editor.select_all();
                    editor.replace_selection({});
                    canvas.repaint();
                }));
    std::printf("  its undo                 %9.1f ms\n", ms_of([&] {
                    editor.undo();
                    canvas.repaint();
                }));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3 || (std::strcmp(argv[1], "old") != 0 && std::strcmp(argv[1], "new") != 0)) {
        std::fprintf(stderr, "usage: view_compare old|new FILE [wrap|nowrap]\n");
        return 2;
    }
    const bool wrap = argc < 4 || std::strcmp(argv[3], "nowrap") != 0;
    QElapsedTimer read;
    read.start();
    kelpo::Bytes bytes = kelpo::load_text_file(argv[2]);
    std::printf("read and normalise the file %6lld ms\n", static_cast<long long>(read.elapsed()));
    if (std::strcmp(argv[1], "old") == 0) {
        QPlainTextEdit widget;
        kelpo::WidgetEditor editor(widget);
        run("QPlainTextEdit", widget, *widget.viewport(), editor, std::move(bytes), wrap);
    } else {
        kelpo::SourceMemoView widget;
        kelpo::EditorAdapter editor(widget);
        run("SourceMemoView", widget, *widget.viewport(), editor, std::move(bytes), wrap);
    }
    return 0;
}
