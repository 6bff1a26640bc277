#pragma once

// The game's window: the menus, the plot, the setting boxes with their
// arrows and the solution boxes, laid out in form pixels scaled to the
// window's DPI.  It passes every input to the flow and shows what changed
// in each update the flow returns; it decides nothing about the game.

#include <windows.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "flow/form_commands.h"
#include "flow/form_state.h"
#include "flow/game_flow.h"

namespace kymora::win {

class Mainform {
public:
    // Where the client area's top-left corner stands on the screen, in
    // form pixels.
    static constexpr int kClientLeft = 153;
    static constexpr int kClientTop = 135;
    // A box's text is shown in the form's 18 pixels where it fits, else in
    // the largest size down to 8 pixels that fits it whole.
    static constexpr int kBoxFontPixels = 18;
    static constexpr int kSmallestBoxFontPixels = 8;

    // Creates the window and runs the load sequence; `draw`, when given,
    // stands in for the clock-seeded generator.  Shown by Show().
    explicit Mainform(HINSTANCE instance, std::function<float()> draw = nullptr);
    ~Mainform();
    Mainform(const Mainform&) = delete;
    Mainform& operator=(const Mainform&) = delete;

    // Shows the window, puts the focus where the load put it and says the
    // load's words.
    void Show(int how);
    // Lets the window handle a queued message (Tab between controls).
    bool PreTranslate(MSG& msg);

    HWND Window() const { return hwnd_; }
    // The form's controls.  Each is made when the form first shows it, or
    // when it is first asked for here.
    HWND Plot() const { return ControlOf({form_commands::ControlKind::Plot}); }
    HWND Box(int i) const { return ControlOf({form_commands::ControlKind::Box, i}); }
    HWND UpButton(int i) const { return ControlOf({form_commands::ControlKind::Up, i}); }
    HWND DownButton(int i) const { return ControlOf({form_commands::ControlKind::Down, i}); }
    HMENU Menus() const { return menu_; }
    static UINT CommandOf(std::size_t row) { return static_cast<UINT>(1000 + row); }

    const GameFlow& Flow() const { return flow_; }
    UINT Dpi() const { return dpi_; }
    // What was last spoken to a screen reader, and how many times.
    const std::wstring& LastSpoken() const { return lastSpoken_; }
    unsigned Spoken() const { return spoken_; }
    // The help document the Help command opens.
    std::wstring HelpPath() const;

    static bool RegisterClasses(HINSTANCE instance);

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PlotProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    bool OnCreate(HWND hwnd);
    void OnCommand(int id, HWND control, UINT code);
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void LoadIcons();
    void PaintPlot(HDC dc);

    void BuildMenus(const FormState& form);
    HWND ControlOf(const form_commands::Control& control) const;
    HWND Make(std::size_t stop, const FormState& form) const;
    RECT PlaceOf(const form_commands::Control& control) const;
    RECT WindowRect(DWORD style) const;
    int Scale(int formPixels) const;
    HFONT BoxFont(int pixels) const;
    void FitText(HWND box, int index, const std::wstring& text) const;
    void Render(const FormUpdate& update);
    void Speak(const std::string& text);
    void OpenHelp();

    HINSTANCE instance_;
    HWND hwnd_ = nullptr;
    // The controls in tab order, each made when first needed.
    mutable std::array<HWND, std::size(form_commands::kTabOrder)> controls_{};
    HWND plot_ = nullptr;
    HMENU menu_ = nullptr;
    UINT dpi_ = 96;
    // The box fonts at this DPI, by size, made when first needed; the size
    // each box now shows.
    mutable std::array<HFONT, kBoxFontPixels - kSmallestBoxFontPixels + 1> boxFonts_{};
    mutable std::array<int, kPeriodBoxes> boxPixels_{};
    HFONT arrowFont_ = nullptr;
    std::array<HICON, 2> icons_{};
    GameFlow flow_;
    std::function<float()> draw_;
    // The load's update, whose focus and words wait for the window to show.
    FormUpdate load_;
    std::wstring lastSpoken_;
    unsigned spoken_ = 0;
    // Set while the window writes a box's text: that change is the game's,
    // not the player's.
    bool writing_ = false;
    HWND focusKept_ = nullptr;
};

}  // namespace kymora::win
