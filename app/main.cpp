#include <QApplication>

#include "app/application.h"
#include "ui/mainform.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kymora::SetUpApplication();

    kymora::Mainform form;
    form.show();
    return QApplication::exec();
}
