#include <QApplication>

#include "app/app_setup.h"
#include "app/prompts.h"
#include "app/vela_pad.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kelpo::set_up_application(app);
    kelpo::QtPrompts prompts;
    QStringList args = QApplication::arguments();
    args.removeFirst();
    kelpo::TVela_pad Vela_pad(prompts, args);
    prompts.set_parent(&Vela_pad);
    Vela_pad.show();
    return app.exec();
}
