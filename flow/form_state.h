#pragma once

#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <vector>

#include "flow/tab_order.h"
#include "model/puzzle_state.h"

namespace kymora {

// Setting boxes: period(0) to period(5) hold the player's settings,
// period(6) to period(11) the hidden periods once Show Solution reveals them.
inline constexpr int kPeriodBoxes = 12;
inline constexpr int kFirstSolutionBox = 6;
// Room for the rows of the command table (form_commands.h).
inline constexpr std::size_t kMaxItems = 32;

// One setting box as the form shows it.
struct BoxShown {
    std::string text;
    bool visible = false;
    bool enabled = true;
    // A setting box's value: the period the game holds for it, which need
    // not be finite.  A hidden period's box has none (0).
    float value = 0.0f;
    friend bool operator==(const BoxShown&, const BoxShown&) = default;
};

// One menu item as the form shows it.
struct ItemShown {
    bool enabled = true;
    bool checked = false;
    friend bool operator==(const ItemShown&, const ItemShown&) = default;
};

// Everything the game's form shows.  The flow derives it from the game's
// state; a front-end shows it and nothing else, and never reads its
// controls back.
struct FormState {
    std::array<BoxShown, kPeriodBoxes> period{};
    // Wave i's arrows, Up(i) and Down(i), shown together.
    std::array<bool, kMaxWaves> arrowsVisible{};
    // Each row of the command table (flow/form_commands.h), in its order.
    std::vector<ItemShown> items;
    // The trace in words: the plot's description, read when the player
    // comes to the plot, never spoken by itself.
    std::string plotDescription;
    bool timerEnabled = true;
    bool closed = false;
    friend bool operator==(const FormState&, const FormState&) = default;

    // Whether `control` is shown and enabled, so that it can have the focus.
    bool TakesFocus(const form_commands::Control& control) const;
};

// What differs between two forms, part by part: what a front-end must
// touch to show the second where it showed the first.
struct FormChanges {
    std::bitset<kPeriodBoxes> boxText, boxVisible, boxEnabled, boxValue;
    std::bitset<kMaxWaves> arrows;
    std::bitset<kMaxItems> items;
    bool description = false;
    bool timer = false;
    bool closed = false;

    // Every part, for a front-end that shows the form for the first time.
    static FormChanges All();
    bool Any() const;
    friend bool operator==(const FormChanges&, const FormChanges&) = default;
};
FormChanges Changes(const FormState& before, const FormState& after);

// A window that an event asks the front-end to open; both return at once
// or run modally on the front-end's own.
enum class Opens { Nothing, Help, About };

// What a front-end gets back from each event: the form as it now is, what
// changed since the last update, and what to do besides showing it.
struct FormUpdate {
    FormState form;
    FormChanges changed;
    // The plot's picture changed: put GameFlow::Picture on the screen again.
    bool redraw = false;
    // Words to speak to the player at once, wherever the focus is; none
    // when empty.  Words equal to the last ones are spoken again.
    std::string announce;
    Opens open = Opens::Nothing;
    // Where the focus goes: the control that had it was hidden or disabled,
    // or the form was just loaded.
    std::optional<form_commands::Control> focus;
};

}  // namespace kymora
