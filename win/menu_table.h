#pragma once

// The window's menus, built at run time from this table: three menus with
// their items in order, each item by the name of its menu item, its caption
// with its "&" mnemonic, and what choosing it does.

#include <cstddef>

#include "flow/form_texts.h"
#include "flow/game_flow.h"

namespace kymora::win {

enum class MenuAction { Command, Separator, Help, About };

struct MenuRow {
    int menu;             // index into kMenus
    const char* name;     // the item's name (separators: dash1 to dash3)
    const char* caption;  // nullptr for a separator
    MenuAction action;
    void (GameFlow::*handler)();  // for MenuAction::Command
};

struct MenuTitle {
    const char* name;
    const char* caption;
};

inline constexpr MenuTitle kMenus[] = {
    {"GAmeMenu", form_text::kGameMenu},
    {"OptionsMenu", form_text::kOptionsMenu},
    {"HelpMenu", form_text::kHelpMenu},
};

inline constexpr MenuRow kMenuRows[] = {
    {0, "NewGameMenu", form_text::kNewGameMenu, MenuAction::Command, &GameFlow::NewGameMenu_Click},
    {0, "ShowSolutionMenu", form_text::kShowSolutionMenu, MenuAction::Command, &GameFlow::ShowSolutionMenu_Click},
    {0, "dash1", nullptr, MenuAction::Separator, nullptr},
    {0, "ExitMenu", form_text::kExitMenu, MenuAction::Command, &GameFlow::ExitMenu_Click},
    {1, "AddWaveMenu", form_text::kAddWaveMenu, MenuAction::Command, &GameFlow::AddWaveMenu_Click},
    {1, "RemoveWaveMenu", form_text::kRemoveWaveMenu, MenuAction::Command, &GameFlow::RemoveWaveMenu_Click},
    {1, "dash2", nullptr, MenuAction::Separator, nullptr},
    {1, "HighFidelityMenu", form_text::kHighFidelityMenu, MenuAction::Command, &GameFlow::HighFidelityMenu_Click},
    {2, "StartHelpMenu", form_text::kStartHelpMenu, MenuAction::Help, nullptr},
    {2, "dash3", nullptr, MenuAction::Separator, nullptr},
    {2, "AboutMenu", form_text::kAboutMenu, MenuAction::About, nullptr},
};
inline constexpr std::size_t kMenuRowCount = sizeof(kMenuRows) / sizeof(kMenuRows[0]);

// The row of a named menu item, or kMenuRowCount.
constexpr std::size_t MenuRowOf(const char* name)
{
    for (std::size_t row = 0; row < kMenuRowCount; ++row) {
        const char* a = kMenuRows[row].name;
        const char* b = name;
        while (*a != '\0' && *a == *b) ++a, ++b;
        if (*a == *b) return row;
    }
    return kMenuRowCount;
}

// The tab order over the form's controls.
enum class ControlKind { Plot, Box, Up, Down };
struct TabStop {
    ControlKind kind;
    int index;
};
inline constexpr TabStop kTabOrder[] = {
    {ControlKind::Plot, 0}, {ControlKind::Box, 0},   {ControlKind::Up, 0},    {ControlKind::Down, 0},
    {ControlKind::Box, 1},  {ControlKind::Up, 1},    {ControlKind::Down, 1},  {ControlKind::Box, 2},
    {ControlKind::Up, 2},   {ControlKind::Down, 2},  {ControlKind::Down, 3},  {ControlKind::Up, 3},
    {ControlKind::Box, 3},  {ControlKind::Down, 4},  {ControlKind::Up, 4},    {ControlKind::Box, 4},
    {ControlKind::Box, 5},  {ControlKind::Box, 6},   {ControlKind::Box, 7},   {ControlKind::Box, 8},
    {ControlKind::Box, 9},  {ControlKind::Box, 10},  {ControlKind::Box, 11},  {ControlKind::Up, 5},
    {ControlKind::Down, 5},
};

}  // namespace kymora::win
