#pragma once

#include <string>

namespace kymora {

// The words on the game's form, for every front-end: the window's title,
// the arrows' captions, the names assistive technology gives the controls,
// and what the game says after each command.  The menus' captions stand in
// the command table (form_commands.h).  Waves are numbered from 1 for the
// player.
namespace form_text {

inline constexpr const char* kTitle = "Kymora";

inline constexpr const char* kUpCaption = ">";
inline constexpr const char* kDownCaption = "<";

inline constexpr const char* kPlotName = "Difference trace";

// Every word above that a front-end looks up by what it is.
struct NamedText {
    const char* key;
    const char* text;
};
inline constexpr NamedText kNamedTexts[] = {
    {"title", kTitle},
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

// What the player hears after a command, besides the trace in words.
// Numbers come as FormatNumber writes them, without its leading space.
inline std::string PeriodSaid(int wave, const std::string& number)
{
    return "Wave " + std::to_string(wave + 1) + " period " + number + ".";
}
inline std::string HiddenPeriodsSaid(const std::string& numbers, int count)
{
    return std::string(count == 1 ? "Hidden period " : "Hidden periods ") + numbers + ".";
}
inline std::string NewGameSaid(int waveCount, bool tenths)
{
    return "New game, " + std::to_string(waveCount) + (waveCount == 1 ? " wave" : " waves") +
           (tenths ? ", periods in tenths." : ", whole periods.");
}
inline constexpr const char* kWaveAddedSaid = "Wave added.";
inline constexpr const char* kWaveRemovedSaid = "Wave removed.";
inline constexpr const char* kTenthsOnSaid = "High Fidelity on.";
inline constexpr const char* kTenthsOffSaid = "High Fidelity off.";

}  // namespace form_text
}  // namespace kymora
