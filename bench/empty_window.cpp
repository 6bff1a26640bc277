// The yardstick for the game's start-up time, memory and idle cost: an
// empty Qt main window of the game's size with the same three menus, built
// with the same compiler and flags.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include "bench/first_paint_probe.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kymora::ExitAfterFirstPaintIfAsked();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Empty"));
    window.menuBar()->addMenu(QStringLiteral("&Game"));
    window.menuBar()->addMenu(QStringLiteral("&Options"));
    window.menuBar()->addMenu(QStringLiteral("&Help"));
    window.setGeometry(153, 135 - window.menuBar()->sizeHint().height(), 536,
                       311 + window.menuBar()->sizeHint().height());
    window.show();
    return QApplication::exec();
}
