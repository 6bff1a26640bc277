#pragma once

#include <cstddef>
#include <string_view>

#include "flow/game_flow.h"
#include "flow/tab_order.h"
#include "model/puzzle_state.h"

// The game's menus, in one table that every front-end builds its menus
// from: each menu on the menu bar, and each item in it, in order, with its
// caption and its "&" mnemonic, the name of its control, the handler it
// runs and the state the game gives it.  A new command is a row here, its
// handler in GameFlow, its words in form_texts.h and its line in the help.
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
    const char* name;             // the control's name, "NewGameMenu" or "dash1"
    const char* caption;          // with its mnemonic; nullptr for a separator
    void (GameFlow::*handler)();  // nullptr for a separator
    ItemState state = ItemState::Fixed;
    // For an item whose state the game sets: whether the game as it stands
    // makes the item enabled, or checked.
    bool (*on)(const PuzzleState&) = nullptr;

    constexpr bool IsSeparator() const { return handler == nullptr; }
};

inline constexpr MenuRow kMenus[] = {
    {MenuId::Game, "GAmeMenu", "&Game"},
    {MenuId::Options, "OptionsMenu", "&Options"},
    {MenuId::Help, "HelpMenu", "&Help"},
};

// The flow's handlers are its own; this table alone may name them.
struct CommandTable {
    static constexpr ItemRow kItems[] = {
        {MenuId::Game, "NewGameMenu", "&New Game", &GameFlow::NewGameMenu_Click},
        {MenuId::Game, "ShowSolutionMenu", "&Show Solution", &GameFlow::ShowSolutionMenu_Click},
        {MenuId::Game, "dash1", nullptr, nullptr},
        {MenuId::Game, "ExitMenu", "E&xit", &GameFlow::ExitMenu_Click},
        {MenuId::Options, "AddWaveMenu", "&Add Wave", &GameFlow::AddWaveMenu_Click, ItemState::Enabled,
         [](const PuzzleState& s) { return s.waveCount < kMaxWaves; }},
        {MenuId::Options, "RemoveWaveMenu", "&Remove Wave", &GameFlow::RemoveWaveMenu_Click, ItemState::Enabled,
         [](const PuzzleState& s) { return s.waveCount > 1; }},
        {MenuId::Options, "dash2", nullptr, nullptr},
        {MenuId::Options, "HighFidelityMenu", "&High Fidelity", &GameFlow::HighFidelityMenu_Click, ItemState::Checked,
         [](const PuzzleState& s) { return s.highFidelity; }},
        {MenuId::Help, "StartHelpMenu", "&Kymora Help", &GameFlow::StartHelpMenu_Click},
        {MenuId::Help, "dash3", nullptr, nullptr},
        {MenuId::Help, "AboutMenu", "&About Kymora", &GameFlow::AboutMenu_Click},
    };
};
inline constexpr auto& kItems = CommandTable::kItems;
inline constexpr std::size_t kItemCount = std::size(kItems);
static_assert(kItemCount <= kMaxItems);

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

}  // namespace kymora::form_commands
