#pragma once

// The form as a value: what the window shows after each event, and what the
// event asks the window to open.  The window renders it and keeps nothing of
// the game itself.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "flow/game_flow.h"

namespace kymora::win {

struct BoxShown {
    std::string text = "0.0";
    bool visible = false;
    bool enabled = true;
};

struct ItemShown {
    bool enabled = true;
    bool checked = false;
};

struct FormState {
    std::array<BoxShown, kPeriodBoxes> period{};  // 0-5 the settings, 6-11 the hidden periods
    std::array<bool, kMaxWaves> arrowsVisible{};
    std::vector<ItemShown> items;  // one per row of the menu table
    std::string plotDescription;
    std::string announcement;
    unsigned announcements = 0;  // changes with every announcement, even a repeated one
    bool timerEnabled = true;
    bool closed = false;
};

enum class Opens { Nothing, Help, About };

struct FormUpdate {
    FormState form;
    bool redraw = false;  // the plot shows the trace of the state afresh
    Opens open = Opens::Nothing;
};

}  // namespace kymora::win
