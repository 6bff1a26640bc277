#pragma once

#include "flow/game_flow.h"

// The commands of the game's menus, by the name of their menu item, and the
// menu items whose state the game sets.  A front-end that finds its menu
// items by name (the web page's markup names each item's command) looks
// them up here, so a new command is added to the flow, its words and the
// markup, and nowhere else.
namespace kymora::form_commands {

struct MenuCommand {
    const char* name;
    void (GameFlow::*handler)();
};

inline constexpr MenuCommand kMenuCommands[] = {
    {"NewGameMenu", &GameFlow::NewGameMenu_Click},
    {"ShowSolutionMenu", &GameFlow::ShowSolutionMenu_Click},
    {"ExitMenu", &GameFlow::ExitMenu_Click},
    {"AddWaveMenu", &GameFlow::AddWaveMenu_Click},
    {"RemoveWaveMenu", &GameFlow::RemoveWaveMenu_Click},
    {"HighFidelityMenu", &GameFlow::HighFidelityMenu_Click},
};

struct StatefulItem {
    const char* name;  // the item's short name
    const char* menuItem;  // the name of its menu item, as in kMenuCommands
    MenuItem item;
};

inline constexpr StatefulItem kStatefulItems[] = {
    {"AddWave", "AddWaveMenu", MenuItem::AddWave},
    {"RemoveWave", "RemoveWaveMenu", MenuItem::RemoveWave},
    {"HighFidelity", "HighFidelityMenu", MenuItem::HighFidelity},
};

}  // namespace kymora::form_commands
