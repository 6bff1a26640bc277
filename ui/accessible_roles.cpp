#include "ui/accessible_roles.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

#include "ui/plot_area.h"
#include "ui/help_viewer.h"
#include "ui/trace_notice.h"

namespace kymora {
namespace {

// A push button (the game's arrows) whose press action clicks it at once.
// Qt's own button animates a click for a moment, and presses that come
// within that moment make a single click: here every press is one.
class PressedAtOnce : public QAccessibleWidget {
public:
    explicit PressedAtOnce(QWidget* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QStringList actionNames() const override { return QStringList(pressAction()) + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override
    {
        if (action != pressAction()) return QAccessibleWidget::doAction(action);
        if (widget()->isVisible()) static_cast<QAbstractButton*>(widget())->click();
    }
};

QAccessibleInterface* GameInterface(const QString& className, QObject* object)
{
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("QPushButton")) return new PressedAtOnce(widget);
    if (className == QLatin1String(PlotArea::staticMetaObject.className())) {
        return new QAccessibleWidget(widget, QAccessible::Chart);
    }
    if (className == QLatin1String(TraceNotice::staticMetaObject.className())) {
        return new QAccessibleWidget(widget, QAccessible::Notification);
    }
    if (className == QLatin1String(HelpViewer::staticMetaObject.className())) {
        // A plain widget is a filler to assistive technology, not a window.
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

void InstallAccessibleRoles()
{
    // Qt asks the newest factory first, and its widgets' own factory comes
    // with the application object, so this one must be installed after it.
    // A widget keeps the interface it first got, so also before the widgets
    // it serves raise their first event.
    static const bool installed = [] {
        QAccessible::installFactory(GameInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace kymora
