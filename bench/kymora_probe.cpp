// The game as it starts, built for start-up measurements: the same start as
// the program's, plus the first-frame probe, which the program itself does
// not carry (it reads no environment).
#include <QApplication>

#include "app/application.h"
#include "bench/first_paint_probe.h"
#include "ui/mainform.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kymora::SetUpApplication();
    kymora::ExitAfterFirstPaintIfAsked();

    kymora::Mainform form;
    form.show();
    return QApplication::exec();
}
