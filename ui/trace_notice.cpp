#include "ui/trace_notice.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace kymora {
namespace {

QAccessibleInterface* NoticeInterface(const QString& className, QObject* object)
{
    if (className != QLatin1String(TraceNotice::staticMetaObject.className()) || object == nullptr ||
        !object->isWidgetType()) {
        return nullptr;
    }
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
}

}  // namespace

TraceNotice::TraceNotice(QWidget* parent) : QWidget(parent)
{
    // Qt asks the newest factory first, and its widgets' own factory comes
    // with the application object, so this one must be installed after it:
    // here, once, before the first notice raises an event.
    static const bool installed = [] {
        QAccessible::installFactory(NoticeInterface);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
}

void TraceNotice::Announce(const QString& text)
{
    // The text is the notice's name, so that it is spoken as one phrase.
    setAccessibleName(text);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

}  // namespace kymora
