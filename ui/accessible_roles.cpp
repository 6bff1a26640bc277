#include "ui/accessible_roles.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "ui/plot_area.h"
#include "ui/help_viewer.h"
#include "ui/trace_notice.h"

namespace kymora {
namespace {

QAccessibleInterface* GameInterface(const QString& className, QObject* object)
{
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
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
