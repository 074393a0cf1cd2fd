#include <QApplication>
#include <sys/stat.h>

#include "app/app_setup.h"
#include "app/early_read.h"
#include "app/prompts.h"
#include "app/settings.h"
#include "app/vela_pad.h"

namespace {

// The first argument that names a regular file is read while Qt starts; the window takes the
// bytes when it opens that same path (a pipe or a device is left to it, it might never end).
void read_named_file_early(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        struct stat st {};
        if (::stat(argv[i], &st) == 0 && S_ISREG(st.st_mode))
            kelpo::start_early_read(argv[i], kelpo::AppSettings{}.max_document_bytes);
        return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    read_named_file_early(argc, argv);
    QApplication app(argc, argv);
    kelpo::set_up_application(app);
    kelpo::QtPrompts prompts;
    QStringList args = QApplication::arguments();
    args.removeFirst();
    kelpo::MainWindow Vela_pad(prompts, args);
    prompts.set_parent(&Vela_pad);
    Vela_pad.show();
    return app.exec();
}
