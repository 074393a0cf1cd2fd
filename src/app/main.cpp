#include <QApplication>

#include "app/num.h"
#include "app/prompts.h"
#include "app/vela_pad.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(kelpo::kApplicationTitle);
    kelpo::QtPrompts prompts;
    QStringList args = QApplication::arguments();
    args.removeFirst();
    kelpo::TVela_pad Vela_pad(prompts, args);
    prompts.set_parent(&Vela_pad);
    // Owned by the window as its child.
    Vela_pad.set_form_num(new kelpo::TForm_num(Vela_pad.editor(), prompts, &Vela_pad));
    Vela_pad.show();
    return app.exec();
}
