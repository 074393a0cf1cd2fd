// A large document saved by the window with little memory to spare: the file is opened in
// the window (offscreen or on the X server), one key typed, then saved, either as the window
// saves (pieces: the document streamed into the file) or as it used to (whole: the whole
// file built in memory first). Prints the process's address space after the load (what
// ulimit -v limits) and whether the save succeeded.
// Usage: save_under_limit FILE pieces|whole
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/vela_pad.h"
#include "editor/editor_adapter.h"
#include "silent_prompts.h"
#include "text/encodings/encoding.h"
#include "text/files/text_file.h"

namespace {

long vm_size_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: save_under_limit FILE pieces|whole\n");
        return 2;
    }
    QApplication app(argc, argv);
    SilentPrompts prompts;
    kelpo::MainWindow window(prompts, {QString::fromLocal8Bit(argv[1])});
    window.show();
    QApplication::processEvents();
    window.editor().replace_range(kelpo::ByteRange::at(0, 0), "x");
    std::printf("loaded: VmSize %ld kB\n", vm_size_kb());
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    try {
        if (std::strcmp(argv[2], "whole") == 0)
            kelpo::save_file_atomic(argv[1], kelpo::encode_text(window.editor().text(), window.encoding()));
        else window.save();
    } catch (const std::exception& e) {
        std::printf("%s: failed after %lld ms: %s\n", argv[2], static_cast<long long>(t.elapsed()), e.what());
        window.set_modified(false);
        return 1;
    }
    std::printf("%s: saved in %lld ms\n", argv[2], static_cast<long long>(t.elapsed()));
    window.set_modified(false);
    return 0;
}
