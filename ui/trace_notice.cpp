#include "ui/trace_notice.h"

#include <QAccessible>

#include "ui/accessible_roles.h"

namespace kymora {

TraceNotice::TraceNotice(QWidget* parent) : QWidget(parent)
{
    InstallAccessibleRoles();
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
}

void TraceNotice::Announce(const QString& text)
{
    // The text is the notice's name, so that it is spoken as one phrase.
    setAccessibleName(text);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    emit announced(text);
}

}  // namespace kymora
