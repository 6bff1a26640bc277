#pragma once

namespace kymora {

// Gives the game's own widgets the roles they play for assistive
// technology: the plot is a chart, the trace notice a notification, the help
// viewer a window; and a push button's press action clicks it at once.
// Call once the application object exists and before any of those widgets
// is made; calling it again does nothing.
void InstallAccessibleRoles();

}  // namespace kymora
