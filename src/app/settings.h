#pragma once
// The program's settings, kept in one place.

#include <QString>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace kelpo {

// Which editor engine the window stands on: the QPlainTextEdit-based widget or the view that
// draws the document itself.
enum class EditorKind { Widget, View };

// KELPO_EDITOR=view chooses the view, anything else the widget.
inline EditorKind editor_kind_from_environment() {
    const char* name = std::getenv("KELPO_EDITOR");
    return name && std::strcmp(name, "view") == 0 ? EditorKind::View : EditorKind::Widget;
}

struct AppSettings {
    EditorKind editor = editor_kind_from_environment();
    // The largest text the editor takes. The widget keeps about five bytes of memory per
    // byte of GBK text and lays a 100 MB file out in about ten seconds; past 256 MiB a
    // file is refused with "Text exceeds memo capacity" before anything changes.
    std::size_t max_document_bytes = std::size_t{256} << 20;
    // Print goes to this PDF file instead of the default printer when it is set.
    QString print_to_pdf;
    // The maker as the About box names it, the home page that 访问主页 opens and the address
    // that 给我Email writes to (UTF-8). The project has no public site yet: these are names
    // under a reserved domain until it has one.
    const char* maker = "Kelpo developers";
    const char* home_page = "https://kelpo.example.org/";
    const char* mail_address = "developers@kelpo.example.org";
};

}  // namespace kelpo
