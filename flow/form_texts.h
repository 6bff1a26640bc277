#pragma once

#include <string>

namespace kymora {

// The words on the game's form, for every front-end: the window's title,
// the menus with their "&" mnemonics, and the names assistive technology
// gives the controls.  Waves are numbered from 1 for the player.
namespace form_text {

inline constexpr const char* kTitle = "Kymora";

inline constexpr const char* kGameMenu = "&Game";
inline constexpr const char* kNewGameMenu = "&New Game";
inline constexpr const char* kShowSolutionMenu = "&Show Solution";
inline constexpr const char* kExitMenu = "E&xit";
inline constexpr const char* kOptionsMenu = "&Options";
inline constexpr const char* kAddWaveMenu = "&Add Wave";
inline constexpr const char* kRemoveWaveMenu = "&Remove Wave";
inline constexpr const char* kHighFidelityMenu = "&High Fidelity";
inline constexpr const char* kHelpMenu = "&Help";
inline constexpr const char* kStartHelpMenu = "&Kymora Help";
inline constexpr const char* kAboutMenu = "&About Kymora";

inline constexpr const char* kUpCaption = ">";
inline constexpr const char* kDownCaption = "<";

inline constexpr const char* kPlotName = "Difference trace";

// Every word above that a front-end looks up by name: the menus by the names
// of their items, the rest by what they are.
struct NamedText {
    const char* key;
    const char* text;
};
inline constexpr NamedText kNamedTexts[] = {
    {"title", kTitle},
    {"GAmeMenu", kGameMenu},
    {"NewGameMenu", kNewGameMenu},
    {"ShowSolutionMenu", kShowSolutionMenu},
    {"ExitMenu", kExitMenu},
    {"OptionsMenu", kOptionsMenu},
    {"AddWaveMenu", kAddWaveMenu},
    {"RemoveWaveMenu", kRemoveWaveMenu},
    {"HighFidelityMenu", kHighFidelityMenu},
    {"HelpMenu", kHelpMenu},
    {"StartHelpMenu", kStartHelpMenu},
    {"AboutMenu", kAboutMenu},
    {"upCaption", kUpCaption},
    {"downCaption", kDownCaption},
    {"plotName", kPlotName},
};

// Setting box i (0 to 11): the player's setting of wave i + 1, or the
// hidden period of wave i - 5.
inline std::string PeriodName(int i)
{
    return i < 6 ? "Wave " + std::to_string(i + 1) + " period"
                 : "Wave " + std::to_string(i - 5) + " hidden period";
}
inline std::string UpName(int i) { return "Raise wave " + std::to_string(i + 1) + " period"; }
inline std::string DownName(int i) { return "Lower wave " + std::to_string(i + 1) + " period"; }

}  // namespace form_text
}  // namespace kymora
