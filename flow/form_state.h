#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/puzzle_state.h"

namespace kymora {

// Setting boxes: period(0) to period(5) hold the player's settings,
// period(6) to period(11) the hidden periods once Show Solution reveals them.
inline constexpr int kPeriodBoxes = 12;
inline constexpr int kFirstSolutionBox = 6;

// One setting box as the form shows it.
struct BoxShown {
    std::string text = "0.0";  // what a box holds before the load sequence writes it
    bool visible = false;
    bool enabled = true;
    friend bool operator==(const BoxShown&, const BoxShown&) = default;
};

// One menu item as the form shows it.
struct ItemShown {
    bool enabled = true;
    bool checked = false;
    friend bool operator==(const ItemShown&, const ItemShown&) = default;
};

// Everything the game's form shows, as the flow last left it.  A front-end
// shows this and nothing else; it never reads its controls back.
struct FormState {
    std::array<BoxShown, kPeriodBoxes> period{};
    // Wave i's arrows, Up(i) and Down(i), shown together.
    std::array<bool, kMaxWaves> arrowsVisible{};
    // Each row of the command table (flow/form_commands.h), in its order.
    std::vector<ItemShown> items;
    // The trace in words: the plot's description, read when the player
    // comes to the plot, never spoken by itself.
    std::string plotDescription;
    // What the last command said, to be spoken once wherever the focus is;
    // `announcements` counts them, so that a front-end speaks each new one,
    // even one whose words equal the last.
    std::string announcement;
    unsigned announcements = 0;
    bool timerEnabled = true;
    bool closed = false;
    friend bool operator==(const FormState&, const FormState&) = default;
};

// A window that an event asks the front-end to open; both return at once
// or run modally on the front-end's own.
enum class Opens { Nothing, Help, About };

// What a front-end gets back from each event: the form as it now is,
// whether the plot must be drawn again, and what to open.
struct FormUpdate {
    FormState form;
    bool redraw = false;
    Opens open = Opens::Nothing;
};

}  // namespace kymora
