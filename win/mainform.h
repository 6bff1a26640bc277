#pragma once

// The game's window: the menus, the plot, the setting boxes with their
// arrows and the solution boxes, laid out in form pixels scaled to the
// window's DPI.  It passes every input to the flow and shows the form the
// flow returns; it decides nothing about the game.

#include <windows.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "display/plot_picture.h"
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

    // Creates the window and runs the load sequence; `draw`, when given,
    // stands in for the clock-seeded generator.  Shown by Show().
    explicit Mainform(HINSTANCE instance, std::function<float()> draw = nullptr);
    ~Mainform();
    Mainform(const Mainform&) = delete;
    Mainform& operator=(const Mainform&) = delete;

    void Show(int how);
    // Lets the window handle a queued message (Tab between controls).
    bool PreTranslate(MSG& msg);

    HWND Window() const { return hwnd_; }
    HWND Plot() const { return plot_; }
    HWND Box(int i) const { return boxes_[static_cast<std::size_t>(i)]; }
    HWND UpButton(int i) const { return ups_[static_cast<std::size_t>(i)]; }
    HWND DownButton(int i) const { return downs_[static_cast<std::size_t>(i)]; }
    HMENU Menus() const { return menu_; }
    // The command of row `row` of the command table.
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
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void OnActivate(bool active);
    void OnDestroy();
    void PaintPlot(HDC dc);

    void BuildMenus();
    void MakeFonts();
    RECT PlaceOf(const form_commands::Control& control) const;
    void Layout();
    static RECT WindowRect(UINT dpi, DWORD style, DWORD exStyle);
    void PlaceWindow();
    int Scale(int formPixels) const;
    void Render(const FormUpdate& update);
    void Speak(const std::string& text);
    void OpenHelp();
    void ShowAbout();

    HINSTANCE instance_;
    HWND hwnd_ = nullptr;
    HWND plot_ = nullptr;
    std::array<HWND, 12> boxes_{};
    std::array<HWND, 6> ups_{};
    std::array<HWND, 6> downs_{};
    HMENU menu_ = nullptr;
    HFONT boxFont_ = nullptr;
    HFONT arrowFont_ = nullptr;
    UINT dpi_ = 96;
    GameFlow flow_;
    std::function<float()> draw_;
    PlotPicture picture_{PixelOrder::Argb32};
    std::array<std::wstring, 12> shownText_{};
    // The menu items' states as last set; a new menu's items are enabled
    // and unchecked.
    std::array<ItemShown, form_commands::kItemCount> shownItems_{};
    unsigned announcements_ = 0;
    std::wstring lastSpoken_;
    unsigned spoken_ = 0;
    bool timerRunning_ = false;
    // Set while the window writes a box's text to show the form: the box's
    // change notification is then the window's own, not the player's.
    bool showing_ = false;
    // Set from the load sequence until the timer's tick or the player's
    // first input: what the load says is not spoken before the window is up.
    bool holdingLoad_ = true;
    HWND focusKept_ = nullptr;
};

}  // namespace kymora::win
