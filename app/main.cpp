#include <QApplication>

#include "app/application.h"
#include "ui/mainform.h"

int main(int argc, char** argv)
{
    // The game takes no command line: Qt sees the program's name alone, so
    // none of its own options (-reverse, -geometry, -style, ...) can change
    // the window.  The platform still comes from Qt's environment variables.
    static char fallbackName[] = "kymora";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
    QApplication app(qtArgc, qtArgv);
    kymora::SetUpApplication();

    kymora::Mainform form;
    form.show();
    return QApplication::exec();
}
