#include <QApplication>

#include "app/first_paint_probe.h"
#include "data/kymora_icon.h"
#include "ui/mainform.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kymora"));
    QApplication::setApplicationVersion(QStringLiteral("1.01"));
    QApplication::setWindowIcon(kymora::KymoraIcon());
    kymora::ExitAfterFirstPaintIfAsked();

    kymora::Mainform form;
    form.show();
    return QApplication::exec();
}
