#pragma once

// The form's controls that take the focus, and the order the Tab key takes
// them in: the same on every front-end.

namespace kymora::form_commands {

enum class ControlKind { Plot, Box, Up, Down };
struct Control {
    ControlKind kind;
    int index = 0;  // the box (0 to 11) or the wave (0 to 5)
    friend bool operator==(const Control&, const Control&) = default;
};

// Not quite left to right: waves 3 and 4 take their arrows before their
// box, and wave 5's arrows come after the row of hidden periods.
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
