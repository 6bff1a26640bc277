#pragma once

// The About box's words, for every front-end: its title and its six lines
// from top to bottom, in three pairs (version and author, where comments
// go, where more games are found).  The author, e-mail address and web
// address are build settings (kymora_build_settings).

#ifndef KYMORA_AUTHOR
#error "KYMORA_AUTHOR must be defined by the build"
#endif
#ifndef KYMORA_EMAIL
#error "KYMORA_EMAIL must be defined by the build"
#endif
#ifndef KYMORA_WEBSITE
#error "KYMORA_WEBSITE must be defined by the build"
#endif

namespace kymora::about_text {

inline constexpr const char* kTitle = "About Kymora";

// The version is part of the fixed text; nothing reads the program's
// version record for it.
inline constexpr const char* kVersionLine = "Kymora version 1.1";                     // Label2
inline constexpr const char* kAuthorLine = "a freeware game written by " KYMORA_AUTHOR ".";  // Label1
inline constexpr const char* kCommentsLine = "Any comments or bug reports can be sent";  // Label4
inline constexpr const char* kEmailLine = "to " KYMORA_EMAIL;                            // Label3
inline constexpr const char* kWebsiteLine = "Check out " KYMORA_WEBSITE;                 // Label6
inline constexpr const char* kGamesLine = "for other games, short stories and merchandise.";  // Label5

// The six lines in the order they stand, top to bottom.
inline constexpr const char* kLines[] = {kVersionLine, kAuthorLine,   kCommentsLine,
                                         kEmailLine,   kWebsiteLine, kGamesLine};

}  // namespace kymora::about_text
