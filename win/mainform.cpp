#include "win/mainform.h"

#include <windowsx.h>
#include <commctrl.h>
#include <oleacc.h>
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "flow/form_commands.h"
#include "flow/form_layout.h"
#include "flow/form_texts.h"
#include "win/about_box.h"
#include "win/accessibility.h"
#include "win/resource.h"
#include "win/text.h"

namespace kymora::win {
namespace {

using namespace form_layout;
using form_commands::Control;
using form_commands::ControlKind;
using form_commands::kItemCount;
using form_commands::kItems;
using form_commands::kMenus;
using form_commands::kTabOrder;

constexpr wchar_t kWindowClass[] = L"KymoraMainform";
constexpr wchar_t kPlotClass[] = L"KymoraPlot";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr UINT_PTR kTimer1 = 1;
constexpr wchar_t kHelpDocument[] = L"kymora-help.html";
// The room each box leaves between its border and its text, in form pixels.
constexpr int kBoxMargin = 1;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

Mainform* FormOf(HWND hwnd) { return reinterpret_cast<Mainform*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// What every setting box adds to the edit control: a character beyond the
// Basic Multilingual Plane, typed as two UTF-16 halves or as one WM_UNICHAR,
// goes in whole, as one change; and a box that shows a hidden period,
// disabled and out of reach of typing, draws its text in the window's text
// colour rather than the faint grey of a disabled box, so that it can be
// read.  The subclass's data holds a first half until its second comes.
LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR half)
{
    const auto insert = [hwnd](char32_t c) {
        c -= 0x10000;
        const wchar_t pair[] = {static_cast<wchar_t>(0xD800 + (c >> 10)), static_cast<wchar_t>(0xDC00 + (c & 0x3FF)), 0};
        SendMessageW(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pair));
    };
    switch (message) {
    case WM_CHAR:
        if (IS_HIGH_SURROGATE(wParam)) {
            SetWindowSubclass(hwnd, BoxProc, id, wParam);
            return 0;
        }
        if (half != 0) SetWindowSubclass(hwnd, BoxProc, id, 0);
        if (IS_LOW_SURROGATE(wParam) && half != 0) {
            insert(static_cast<char32_t>(0x10000 + ((half - 0xD800) << 10) + (wParam - 0xDC00)));
            return 0;
        }
        break;
    case WM_UNICHAR:
        if (wParam == UNICODE_NOCHAR) return TRUE;
        if (wParam > 0x10FFFF || IS_HIGH_SURROGATE(wParam) || IS_LOW_SURROGATE(wParam)) return FALSE;  // no character
        if (wParam > 0xFFFF) insert(static_cast<char32_t>(wParam));
        else SendMessageW(hwnd, WM_CHAR, wParam, lParam);
        return FALSE;
    case WM_PAINT: {
        if (IsWindowEnabled(hwnd)) break;
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkMode(dc, TRANSPARENT);
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
        // Where the edit control puts its own text: inside its margins.
        const LRESULT margins = SendMessageW(hwnd, EM_GETMARGINS, 0, 0);
        client.left += LOWORD(margins);
        client.right -= HIWORD(margins);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, BoxProc, id); break;
    default: break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// The control's child id.
int IdOf(const Control& control)
{
    switch (control.kind) {
    case ControlKind::Box: return IDC_BOX0 + control.index;
    case ControlKind::Up: return IDC_UP0 + control.index;
    case ControlKind::Down: return IDC_DOWN0 + control.index;
    case ControlKind::Plot: break;
    }
    return IDC_PLOT;
}

// The form's control that the window's child `id` is.
std::optional<Control> ControlFor(int id)
{
    for (const Control& control : kTabOrder) {
        if (IdOf(control) == id) return control;
    }
    return std::nullopt;
}

// The control's place in the tab order.
std::size_t StopOf(const Control& control)
{
    return static_cast<std::size_t>(std::ranges::find(kTabOrder, control) - std::begin(kTabOrder));
}

// Whether the form shows the control.
bool Shown(const FormState& form, const Control& control)
{
    switch (control.kind) {
    case ControlKind::Box: return form.period[At(control.index)].visible;
    case ControlKind::Up:
    case ControlKind::Down: return form.arrowsVisible[At(control.index)];
    case ControlKind::Plot: break;
    }
    return true;
}

}  // namespace

bool Mainform::RegisterClasses(HINSTANCE instance)
{
    WNDCLASSEXW window{};
    window.cbSize = sizeof(window);
    window.lpfnWndProc = WindowProc;
    window.hInstance = instance;
    window.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window.lpszClassName = kWindowClass;
    WNDCLASSEXW plot = window;
    plot.lpfnWndProc = PlotProc;
    plot.hbrBackground = nullptr;
    plot.lpszClassName = kPlotClass;
    static const bool registered = RegisterClassExW(&window) != 0 && RegisterClassExW(&plot) != 0;
    return registered;
}

Mainform::Mainform(HINSTANCE instance, std::function<float()> draw) : instance_(instance), draw_(std::move(draw))
{
    RegisterClasses(instance);
    // Made at its place at the system's DPI: the window is placed again
    // only where its own DPI turns out to be another (OnCreate).
    // The load sequence first, so that each control is made as the form
    // shows it rather than made and then changed: each change costs the
    // window system a round of messages.
    load_ = draw_ ? flow_.Load(draw_) : flow_.Load();
    BuildMenus(load_.form);
    dpi_ = GetDpiForSystem();
    const RECT at = WindowRect(kStyle);
    CreateWindowExW(0, kWindowClass, Wide(form_text::kTitle).c_str(), kStyle, at.left, at.top, at.right - at.left,
                    at.bottom - at.top, nullptr, menu_, instance, this);
    // A window that was made and then failed took its menu with it.
    if (hwnd_ == nullptr && IsMenu(menu_)) DestroyMenu(menu_);
}

Mainform::~Mainform()
{
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    for (const HFONT font : boxFonts_) DeleteObject(font);
    DeleteObject(arrowFont_);
    for (const HICON icon : icons_) DestroyIcon(icon);
}

void Mainform::Show(int how)
{
    ShowWindow(hwnd_, how);
    UpdateWindow(hwnd_);
    if (load_.focus) SetFocus(ControlOf(*load_.focus));
    if (!load_.announce.empty()) Speak(load_.announce);
    load_ = {};
}

bool Mainform::PreTranslate(MSG& msg) { return hwnd_ != nullptr && IsDialogMessageW(hwnd_, &msg); }

std::wstring Mainform::HelpPath() const
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return kHelpDocument;
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    path.erase(path.find_last_of(L"\\/") + 1);
    return path + kHelpDocument;
}

int Mainform::Scale(int formPixels) const { return MulDiv(formPixels, static_cast<int>(dpi_), 96); }

LRESULT CALLBACK Mainform::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Mainform*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->hwnd_ = hwnd;
    }
    Mainform* self = FormOf(hwnd);
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT Mainform::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: return OnCreate(hwnd_) ? 0 : -1;
    case WM_COMMAND:
        OnCommand(GET_WM_COMMAND_ID(wParam, lParam), GET_WM_COMMAND_HWND(wParam, lParam),
                  GET_WM_COMMAND_CMD(wParam, lParam));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd_, &paint);
        EndPaint(hwnd_, &paint);
        Render(flow_.Repaint());
        return 0;
    }
    case WM_TIMER:
        if (wParam == kTimer1) Render(flow_.Timer());
        return 0;
    case WM_DPICHANGED: OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_ACTIVATE:
        // The focus comes back where it was when the window was left.
        if (LOWORD(wParam) == WA_INACTIVE) focusKept_ = GetFocus();
        else SetFocus(focusKept_ != nullptr && IsWindowVisible(focusKept_) ? focusKept_ : plot_);
        return 0;
    case WM_DESTROY: KillTimer(hwnd_, kTimer1); PostQuitMessage(0); return 0;
    case WM_NCDESTROY: SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0); hwnd_ = nullptr; return 0;
    default: break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

bool Mainform::OnCreate(HWND hwnd)
{
    dpi_ = GetDpiForWindow(hwnd);
    if (dpi_ == 0) dpi_ = 96;
    arrowFont_ = SystemFont(dpi_, 13, FW_BOLD);
    // The controls that the load shows; the others are made when first
    // shown.
    for (std::size_t stop = 0; stop < std::size(kTabOrder); ++stop) {
        if (Shown(load_.form, kTabOrder[stop])) Make(stop, load_.form);
    }
    plot_ = controls_[0];
    if (plot_ == nullptr) return false;
    LoadIcons();
    // Placed again where the window's DPI is not the system's.
    RECT now{};
    GetWindowRect(hwnd, &now);
    const RECT wanted = WindowRect(static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)));
    if (!EqualRect(&now, &wanted)) OnDpiChanged(dpi_, wanted);
    SetTimer(hwnd, kTimer1, static_cast<UINT>(kTimer1IntervalMs), nullptr);
    return true;
}

// The menus from the command table, each item in the state the form gives
// it.
void Mainform::BuildMenus(const FormState& form)
{
    menu_ = CreateMenu();
    std::array<HMENU, std::size(kMenus)> popups{};
    for (std::size_t m = 0; m < popups.size(); ++m) {
        popups[m] = CreatePopupMenu();
        AppendMenuW(menu_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popups[m]), Wide(kMenus[m].caption).c_str());
    }
    for (std::size_t row = 0; row < kItemCount; ++row) {
        const HMENU popup = popups[static_cast<std::size_t>(kItems[row].menu)];
        if (kItems[row].IsSeparator()) {
            AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const UINT state = (form.items[row].enabled ? 0U : MF_GRAYED) | (form.items[row].checked ? MF_CHECKED : 0U);
        AppendMenuW(popup, MF_STRING | state, CommandOf(row), Wide(kItems[row].caption).c_str());
    }
}

HWND Mainform::ControlOf(const Control& control) const
{
    const std::size_t stop = StopOf(control);
    return controls_[stop] != nullptr || hwnd_ == nullptr ? controls_[stop] : Make(stop, flow_.Form());
}

// Makes the control at tab stop `stop` as `form` shows it, in its place in
// the tab order, which the Tab key walks, and a group of its own, so that
// the arrow keys do not move the focus.
HWND Mainform::Make(std::size_t stop, const FormState& form) const
{
    const Control& control = kTabOrder[stop];
    const int index = control.index;
    const bool box = control.kind == ControlKind::Box;
    const wchar_t* cls = box ? WC_EDITW : control.kind == ControlKind::Plot ? kPlotClass : WC_BUTTONW;
    const std::string text = box ? form.period[At(index)].text
                             : control.kind == ControlKind::Up   ? form_text::kUpCaption
                             : control.kind == ControlKind::Down ? form_text::kDownCaption
                                                                 : "";
    DWORD style = WS_CHILD | WS_GROUP | WS_TABSTOP | (Shown(form, control) ? WS_VISIBLE : 0U);
    if (box) style |= ES_RIGHT | ES_AUTOHSCROLL | (form.period[At(index)].enabled ? 0U : WS_DISABLED);
    if (control.kind == ControlKind::Up || control.kind == ControlKind::Down) style |= BS_PUSHBUTTON | BS_NOTIFY;
    const RECT at = PlaceOf(control);
    const HWND made = CreateWindowExW(box ? WS_EX_CLIENTEDGE : 0, cls, Wide(text).c_str(), style, at.left, at.top,
                                      at.right - at.left, at.bottom - at.top, hwnd_,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(control))), instance_, nullptr);
    if (made == nullptr) return nullptr;
    controls_[stop] = made;
    // A new control comes last in the tab order: one made after a control
    // that follows it goes after the nearest made control before it.
    const auto later = controls_.begin() + static_cast<std::ptrdiff_t>(stop) + 1;
    if (std::any_of(later, controls_.end(), [](HWND c) { return c != nullptr; })) {
        HWND after = HWND_TOP;
        for (std::size_t before = stop; before-- > 0 && after == HWND_TOP;) {
            if (controls_[before] != nullptr) after = controls_[before];
        }
        SetWindowPos(made, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    switch (control.kind) {
    case ControlKind::Plot: SetWindowLongPtrW(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this)); break;
    case ControlKind::Box:
        SendMessageW(made, EM_SETLIMITTEXT, 0, 0);  // no limit on a box's text
        SetWindowSubclass(made, BoxProc, 1, 0);
        FitText(made, index, Wide(text));
        NameControl(made, Wide(form_text::PeriodName(index)));
        break;
    case ControlKind::Up:
    case ControlKind::Down:
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(arrowFont_), FALSE);
        NameControl(made, Wide(control.kind == ControlKind::Up ? form_text::UpName(index) : form_text::DownName(index)));
        break;
    }
    return made;
}

// Where a control stands in device pixels: its place in form pixels scaled
// to the window's DPI, each edge rounded on its own.
RECT Mainform::PlaceOf(const Control& control) const
{
    const int column = kColumnPitch * (control.index % kMaxWaves);
    int left = kPlotLeft, top = kPlotTop, width = kPlotWidth, height = kPlotHeight;
    switch (control.kind) {
    case ControlKind::Plot: break;
    case ControlKind::Box:
        left = kBoxLeft + column, width = kBoxWidth, height = kBoxHeight;
        top = control.index < kFirstSolutionBox ? kSettingTop : kSolutionTop;
        break;
    case ControlKind::Up: left = kArrowLeft + column, top = kUpTop, width = height = kArrowSize; break;
    case ControlKind::Down: left = kArrowLeft + column, top = kDownTop, width = height = kArrowSize; break;
    }
    return RECT{Scale(left), Scale(top), Scale(left + width), Scale(top + height)};
}

// The window's place on the screen at its DPI: its client area of the
// form's size, with the menu bar.
RECT Mainform::WindowRect(DWORD style) const
{
    RECT rect{0, 0, Scale(kClientWidth), Scale(kClientHeight)};
    AdjustWindowRectExForDpi(&rect, style, TRUE, 0, dpi_);
    OffsetRect(&rect, Scale(kClientLeft), Scale(kClientTop));
    return rect;
}

HFONT Mainform::BoxFont(int pixels) const
{
    HFONT& font = boxFonts_[At(kBoxFontPixels - pixels)];
    if (font == nullptr) font = SystemFont(dpi_, pixels, FW_NORMAL);
    return font;
}

// The box shows `text` in the largest of its sizes that fits it whole
// between its margins, with a pixel either side for the edit control's own
// rounding of its glyphs' places.
void Mainform::FitText(HWND control, int box, const std::wstring& text) const
{
    RECT client;
    GetClientRect(control, &client);
    const int room = client.right - 2 * Scale(kBoxMargin + 1);
    const HDC dc = GetDC(control);
    const HGDIOBJ old = GetCurrentObject(dc, OBJ_FONT);
    int pixels = kBoxFontPixels;
    for (SIZE size{}; pixels > kSmallestBoxFontPixels; --pixels) {
        SelectObject(dc, BoxFont(pixels));
        if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) && size.cx <= room) break;
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    if (boxPixels_[At(box)] == pixels) return;
    boxPixels_[At(box)] = pixels;
    // A new font sets the edit control's margins anew.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(BoxFont(pixels)), TRUE);
    SendMessageW(control, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(Scale(kBoxMargin), Scale(kBoxMargin)));
}

void Mainform::OnCommand(int id, HWND control, UINT code)
{
    if (control == nullptr && id >= IDM_ROW0 && id < IDM_ROW0 + static_cast<int>(kItemCount)) {
        Render(flow_.Menu(static_cast<std::size_t>(id - IDM_ROW0)));
        return;
    }
    // Return and Enter, which the dialog keys send as IDOK, press the arrow
    // that has the focus.
    if (id == IDOK && control == nullptr) {
        const auto focused = ControlFor(GetDlgCtrlID(GetFocus()));
        if (focused && focused->kind != ControlKind::Box && focused->kind != ControlKind::Plot) {
            SendMessageW(GetFocus(), BM_CLICK, 0, 0);
        }
        return;
    }
    const auto from = ControlFor(id);
    if (!from) return;
    if (code == EN_SETFOCUS || code == BN_SETFOCUS) flow_.Focused(*from);
    // A quick second click is a double click to the button, and a press too.
    const bool pressed = code == BN_CLICKED || code == BN_DOUBLECLICKED;
    if (from->kind == ControlKind::Up && pressed) Render(flow_.Up(from->index));
    if (from->kind == ControlKind::Down && pressed) Render(flow_.Down(from->index));
    if (from->kind == ControlKind::Box && code == EN_CHANGE && !writing_) {
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
        FitText(control, from->index, text);
        Render(flow_.Typed(from->index, Narrow(text)));
    }
}

// Every control at its place, with its font and the icons, at the window's
// DPI, and the window at the place `suggested`.
void Mainform::OnDpiChanged(UINT dpi, const RECT& suggested)
{
    dpi_ = dpi;
    for (HFONT& font : boxFonts_) {
        DeleteObject(font);
        font = nullptr;
    }
    boxPixels_ = {};
    DeleteObject(arrowFont_);
    arrowFont_ = SystemFont(dpi_, 13, FW_BOLD);
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const Control& stop = kTabOrder[i];
        const HWND control = controls_[i];
        if (control == nullptr) continue;
        const RECT at = PlaceOf(stop);
        MoveWindow(control, at.left, at.top, at.right - at.left, at.bottom - at.top, TRUE);
        if (stop.kind == ControlKind::Box) FitText(control, stop.index, Wide(flow_.Form().period[At(stop.index)].text));
        if (stop.kind == ControlKind::Up || stop.kind == ControlKind::Down) {
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(arrowFont_), TRUE);
        }
    }
    LoadIcons();
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(plot_, nullptr, FALSE);
}

// The icons of the title bar and the task bar, in the sizes of this DPI.
void Mainform::LoadIcons()
{
    for (const int big : {0, 1}) {
        const int size = GetSystemMetricsForDpi(big ? SM_CXICON : SM_CXSMICON, dpi_);
        const HICON icon = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_KYMORA), IMAGE_ICON, size, size, 0));
        SendMessageW(hwnd_, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        DestroyIcon(std::exchange(icons_[At(big)], icon));
    }
}

// Shows what changed in the update, and does what it asks.
void Mainform::Render(const FormUpdate& update)
{
    if (hwnd_ == nullptr) return;
    const FormState& form = update.form;
    const FormChanges& changed = update.changed;
    for (std::size_t stop = 0; stop < controls_.size(); ++stop) {
        const Control& control = kTabOrder[stop];
        const HWND made = controls_[stop];
        const std::size_t i = At(control.index);
        // A control not yet made is made as the form shows it, once shown.
        if (made == nullptr && Shown(form, control)) Make(stop, form);
        if (made == nullptr || control.kind == ControlKind::Plot) continue;
        if (control.kind != ControlKind::Box) {
            if (changed.arrows[i]) ShowWindow(made, form.arrowsVisible[i] ? SW_SHOWNA : SW_HIDE);
            continue;
        }
        const BoxShown& box = form.period[i];
        if (changed.boxText[i]) {
            const std::wstring text = Wide(box.text);
            writing_ = true;
            SetWindowTextW(made, text.c_str());
            writing_ = false;
            FitText(made, control.index, text);
        }
        if (changed.boxEnabled[i]) EnableWindow(made, box.enabled);
        if (changed.boxVisible[i]) ShowWindow(made, box.visible ? SW_SHOWNA : SW_HIDE);
    }
    for (std::size_t row = 0; row < kItemCount; ++row) {
        if (!changed.items[row] || kItems[row].IsSeparator()) continue;
        const ItemShown& item = form.items[row];
        EnableMenuItem(menu_, CommandOf(row), static_cast<UINT>(MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED)));
        CheckMenuItem(menu_, CommandOf(row), static_cast<UINT>(MF_BYCOMMAND | (item.checked ? MF_CHECKED : MF_UNCHECKED)));
    }
    if (changed.description) NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, plot_, OBJID_CLIENT, CHILDID_SELF);
    if (changed.timer && !form.timerEnabled) KillTimer(hwnd_, kTimer1);
    if (update.focus) SetFocus(ControlOf(*update.focus));
    if (!update.announce.empty()) Speak(update.announce);
    if (update.redraw) InvalidateRect(plot_, nullptr, FALSE);
    if (form.closed) {
        DestroyWindow(hwnd_);
        return;
    }
    if (update.open == Opens::Help) OpenHelp();
    if (update.open == Opens::About) ShowAboutBox(instance_, hwnd_);
}

void Mainform::Speak(const std::string& text)
{
    lastSpoken_ = Wide(text);
    ++spoken_;
    AnnounceToScreenReader(hwnd_, lastSpoken_);
}

// The help document in the player's web browser; the command returns at
// once and looks at no result.  Where the document is missing, the shell
// says so in its own message.
void Mainform::OpenHelp()
{
    // The shell is loaded the first time help is asked for.
    static const auto shellExecute = [] {
        const HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return shell == nullptr ? nullptr
                                : reinterpret_cast<decltype(&ShellExecuteExW)>(
                                      reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteExW")));
    }();
    if (shellExecute == nullptr) return;
    EnsureCom();  // the shell's file associations need it
    const std::wstring path = HelpPath();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = hwnd_;
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    shellExecute(&info);
}

LRESULT CALLBACK Mainform::PlotProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Mainform* self = FormOf(hwnd);
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(hwnd, &paint);
        self->PaintPlot(dc);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
        self->flow_.Focused(Control{ControlKind::Plot});
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    // A press of the plot: a click, or Space or Return while it has the
    // focus, which the dialog keys would otherwise take.
    case WM_LBUTTONDOWN: SetFocus(hwnd); self->Render(self->flow_.PlotPressed()); return 0;
    case WM_GETDLGCODE: {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        return msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN ? DLGC_WANTMESSAGE : 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE || wParam == VK_RETURN) self->Render(self->flow_.PlotPressed());
        return 0;
    case WM_GETOBJECT: {
        AccessibleText text;
        text.name = [] { return Wide(form_text::kPlotName); };
        text.description = [self] { return Wide(self->flow_.Form().plotDescription); };
        text.role = ROLE_SYSTEM_CHART;
        if (const LRESULT answer = AccessibleObject(hwnd, wParam, lParam, text); answer != 0) return answer;
        break;
    }
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The flow's picture of the plot, one device pixel for each of its pixels,
// with a focus cue inside its border while the plot has the focus.
void Mainform::PaintPlot(HDC dc)
{
    RECT client;
    GetClientRect(plot_, &client);
    const auto pixels = flow_.Picture(client.right, client.bottom, static_cast<double>(dpi_) / 96.0);
    if (pixels.empty()) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;  // top-down, as the picture's rows lie
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(client.right), static_cast<DWORD>(client.bottom), 0, 0, 0,
                      static_cast<UINT>(client.bottom), pixels.data(), &info, DIB_RGB_COLORS);
    // The system's dotted focus rectangle, as thick as two form pixels.
    InflateRect(&client, -Scale(kPlotBorder + 1), -Scale(kPlotBorder + 1));
    for (int line = 0; GetFocus() == plot_ && line < Scale(2); ++line) {
        InflateRect(&client, -1, -1);
        DrawFocusRect(dc, &client);
    }
}

}  // namespace kymora::win
