#pragma once

#include <cstddef>
#include <string_view>

#include "flow/game_flow.h"

// The game's menus, in one table that every front-end builds its menus
// from: each menu on the menu bar, and each item in it, in order, with its
// caption and its "&" mnemonic, the name of its control, the handler it
// runs and the state the game sets on it.  A new command is a row here, its
// handler in GameFlow, and its words in form_texts.h.
//
// The tab order of the form's controls is written here once too.
namespace kymora::form_commands {

enum class MenuId { Game, Options, Help };

struct MenuRow {
    MenuId menu;
    const char* name;     // the control's name, "GAmeMenu"
    const char* caption;  // with its mnemonic, "&Game"
};

// Which of an item's states the game sets; the others stay as they start,
// enabled and unchecked.
enum class ItemState { Fixed, Enabled, Checked };

struct ItemRow {
    MenuId menu;
    const char* name;           // the control's name, "NewGameMenu" or "dash1"
    const char* caption;        // with its mnemonic; nullptr for a separator
    void (GameFlow::*handler)();  // nullptr for a separator
    ItemState state = ItemState::Fixed;

    constexpr bool IsSeparator() const { return handler == nullptr; }
};

inline constexpr MenuRow kMenus[] = {
    {MenuId::Game, "GAmeMenu", "&Game"},
    {MenuId::Options, "OptionsMenu", "&Options"},
    {MenuId::Help, "HelpMenu", "&Help"},
};

inline constexpr ItemRow kItems[] = {
    {MenuId::Game, "NewGameMenu", "&New Game", &GameFlow::NewGameMenu_Click},
    {MenuId::Game, "ShowSolutionMenu", "&Show Solution", &GameFlow::ShowSolutionMenu_Click},
    {MenuId::Game, "dash1", nullptr, nullptr},
    {MenuId::Game, "ExitMenu", "E&xit", &GameFlow::ExitMenu_Click},
    {MenuId::Options, "AddWaveMenu", "&Add Wave", &GameFlow::AddWaveMenu_Click, ItemState::Enabled},
    {MenuId::Options, "RemoveWaveMenu", "&Remove Wave", &GameFlow::RemoveWaveMenu_Click, ItemState::Enabled},
    {MenuId::Options, "dash2", nullptr, nullptr},
    {MenuId::Options, "HighFidelityMenu", "&High Fidelity", &GameFlow::HighFidelityMenu_Click, ItemState::Checked},
    {MenuId::Help, "StartHelpMenu", "&Kymora Help", &GameFlow::StartHelpMenu_Click},
    {MenuId::Help, "dash3", nullptr, nullptr},
    {MenuId::Help, "AboutMenu", "&About Kymora", &GameFlow::AboutMenu_Click},
};
inline constexpr std::size_t kItemCount = std::size(kItems);

// The row of the item named `name`, or kItemCount when there is none.
constexpr std::size_t RowOf(std::string_view name)
{
    for (std::size_t row = 0; row < kItemCount; ++row) {
        if (name == kItems[row].name) return row;
    }
    return kItemCount;
}

// Named by Row() for a name the table lacks, which stops the compiler: it
// is not constexpr, and never defined.
void TheCommandTableHasNoItemOfThatName();

// The row of the item named `name`, checked when the program is compiled.
consteval std::size_t Row(std::string_view name)
{
    const std::size_t row = RowOf(name);
    if (row == kItemCount) TheCommandTableHasNoItemOfThatName();
    return row;
}

// The form's controls in the order the Tab key takes them, which is not
// quite left to right: waves 3 and 4 take their arrows before their box,
// and wave 5's arrows come after the row of hidden periods.
enum class ControlKind { Plot, Box, Up, Down };
struct Control {
    ControlKind kind;
    int index = 0;  // the box (0 to 11) or the wave (0 to 5)
    friend bool operator==(const Control&, const Control&) = default;
};

inline constexpr Control kTabOrder[] = {
    {ControlKind::Plot},
    {ControlKind::Box, 0}, {ControlKind::Up, 0}, {ControlKind::Down, 0},
    {ControlKind::Box, 1}, {ControlKind::Up, 1}, {ControlKind::Down, 1},
    {ControlKind::Box, 2}, {ControlKind::Up, 2}, {ControlKind::Down, 2},
    {ControlKind::Down, 3}, {ControlKind::Up, 3}, {ControlKind::Box, 3},
    {ControlKind::Down, 4}, {ControlKind::Up, 4}, {ControlKind::Box, 4},
    {ControlKind::Box, 5},
    {ControlKind::Box, 6}, {ControlKind::Box, 7}, {ControlKind::Box, 8},
    {ControlKind::Box, 9}, {ControlKind::Box, 10}, {ControlKind::Box, 11},
    {ControlKind::Up, 5}, {ControlKind::Down, 5},
};

}  // namespace kymora::form_commands
