#include "win/mainform.h"

#include <windowsx.h>
#include <commctrl.h>
#include <oleacc.h>
#include <shellapi.h>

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

std::size_t At(int i) { return static_cast<std::size_t>(i); }

Mainform* FormOf(HWND hwnd) { return reinterpret_cast<Mainform*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// The system's message font at `dpi`, at a height in form pixels.
HFONT SystemFont(UINT dpi, int pixelHeight, LONG weight)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    LOGFONTW font{};
    if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)) {
        font = metrics.lfMessageFont;
    } else {
        lstrcpynW(font.lfFaceName, L"MS Shell Dlg 2", LF_FACESIZE);
    }
    font.lfHeight = -MulDiv(pixelHeight, static_cast<int>(dpi), 96);
    font.lfWidth = 0;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    return CreateFontIndirectW(&font);
}

// A box that shows a hidden period is disabled, out of the tab order and
// out of reach of typing, but it draws its text in the window's text colour
// rather than the faint grey of a disabled box, so that the period can be
// read.
LRESULT CALLBACK SolutionBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_PAINT && !IsWindowEnabled(hwnd)) {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        const auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
        const HGDIOBJ old = SelectObject(dc, font);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkMode(dc, TRANSPARENT);
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
        // Where the edit control puts its own text: inside its margins.
        const LRESULT margins = SendMessageW(hwnd, EM_GETMARGINS, 0, 0);
        client.left += LOWORD(margins);
        client.right -= HIWORD(margins);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client,
                  DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX | DT_TOP);
        SelectObject(dc, old);
        EndPaint(hwnd, &paint);
        return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, SolutionBoxProc, 1);
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// Shows or hides a control unless it already is so.  Its own visible style
// is what counts: before the window is shown, no child of it is visible.
void ShowControl(HWND control, bool shown)
{
    const bool now = (GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0;
    if (now != shown) ShowWindow(control, shown ? SW_SHOWNA : SW_HIDE);
}

}  // namespace

bool Mainform::RegisterClasses(HINSTANCE instance)
{
    WNDCLASSEXW window{};
    window.cbSize = sizeof(window);
    window.lpfnWndProc = WindowProc;
    window.hInstance = instance;
    window.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_KYMORA), IMAGE_ICON, 32, 32, 0));
    window.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_KYMORA), IMAGE_ICON, 16, 16, 0));
    window.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window.lpszClassName = kWindowClass;
    WNDCLASSEXW plot{};
    plot.cbSize = sizeof(plot);
    plot.lpfnWndProc = PlotProc;
    plot.hInstance = instance;
    plot.hCursor = window.hCursor;
    plot.lpszClassName = kPlotClass;
    static const bool registered = RegisterClassExW(&window) != 0 && RegisterClassExW(&plot) != 0;
    return registered;
}

Mainform::Mainform(HINSTANCE instance, std::function<float()> draw) : instance_(instance), draw_(std::move(draw))
{
    RegisterClasses(instance);
    // Made at its place, with its menus, at the system's DPI: the window is
    // placed again only where its own DPI turns out to be another
    // (OnCreate).
    BuildMenus();
    const RECT at = WindowRect(GetDpiForSystem(), kStyle, 0);
    CreateWindowExW(0, kWindowClass, Wide(form_text::kTitle).c_str(), kStyle, at.left, at.top, at.right - at.left,
                    at.bottom - at.top, nullptr, menu_, instance, this);
    // A window that was made and then failed took its menu with it.
    if (hwnd_ == nullptr && menu_ != nullptr) {
        if (IsMenu(menu_)) DestroyMenu(menu_);
        menu_ = nullptr;
    }
}

Mainform::~Mainform()
{
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    if (boxFont_ != nullptr) DeleteObject(boxFont_);
    if (arrowFont_ != nullptr) DeleteObject(arrowFont_);
}

void Mainform::Show(int how)
{
    ShowWindow(hwnd_, how);
    UpdateWindow(hwnd_);
    SetFocus(plot_);
}

bool Mainform::PreTranslate(MSG& msg)
{
    return hwnd_ != nullptr && IsDialogMessageW(hwnd_, &msg);
}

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
    case WM_COMMAND: OnCommand(GET_WM_COMMAND_ID(wParam, lParam), GET_WM_COMMAND_HWND(wParam, lParam),
                               GET_WM_COMMAND_CMD(wParam, lParam)); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_DPICHANGED: OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_ACTIVATE: OnActivate(LOWORD(wParam) != WA_INACTIVE); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_NCDESTROY: SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0); hwnd_ = nullptr; return 0;
    default: break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

bool Mainform::OnCreate(HWND hwnd)
{
    dpi_ = GetDpiForWindow(hwnd);
    if (dpi_ == 0) dpi_ = 96;
    MakeFonts();
    // The load sequence first, so that each control is made as the form
    // shows it (its text, whether it is shown and enabled) rather than made
    // and then changed: each change costs the window system a round of
    // messages.
    const FormUpdate first = draw_ ? flow_.Load(draw_) : flow_.Load();
    const FormState& form = first.form;
    // Created in tab order: the window's Tab walks its children in the order
    // they were made.
    // Each control made at its place, with its font, before anything is
    // drawn.
    const auto child = [&](const form_commands::Control& stop, const wchar_t* cls, const wchar_t* text, DWORD style,
                           DWORD exStyle, int id, HFONT font) {
        const RECT at = PlaceOf(stop);
        // Each control a group of its own: the arrow keys do not move the
        // focus, only Tab does.
        HWND control = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_GROUP | style, at.left, at.top, at.right - at.left,
                                       at.bottom - at.top, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       instance_, nullptr);
        if (font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return control;
    };
    for (const form_commands::Control& stop : kTabOrder) {
        const std::size_t i = At(stop.index);
        switch (stop.kind) {
        case ControlKind::Plot:
            plot_ = child(stop, kPlotClass, L"", WS_VISIBLE | WS_TABSTOP, 0, IDC_PLOT, nullptr);
            SetWindowLongPtrW(plot_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            break;
        case ControlKind::Box: {
            const BoxShown& box = form.period[i];
            shownText_[i] = Wide(box.text);
            boxes_[i] = child(stop, WC_EDITW, shownText_[i].c_str(),
                              WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL | (box.visible ? WS_VISIBLE : 0U) |
                                  (box.enabled ? 0U : WS_DISABLED),
                              WS_EX_CLIENTEDGE, IDC_BOX0 + stop.index, boxFont_);
            if (stop.index >= kFirstSolutionBox) SetWindowSubclass(boxes_[i], SolutionBoxProc, 1, 0);
            NameControl(boxes_[i], Wide(form_text::PeriodName(stop.index)));
            break;
        }
        case ControlKind::Up:
            ups_[i] = child(stop, WC_BUTTONW, Wide(form_text::kUpCaption).c_str(),
                            WS_TABSTOP | BS_PUSHBUTTON | (form.arrowsVisible[i] ? WS_VISIBLE : 0U), 0,
                            IDC_UP0 + stop.index, arrowFont_);
            NameControl(ups_[i], Wide(form_text::UpName(stop.index)));
            break;
        case ControlKind::Down:
            downs_[i] = child(stop, WC_BUTTONW, Wide(form_text::kDownCaption).c_str(),
                              WS_TABSTOP | BS_PUSHBUTTON | (form.arrowsVisible[i] ? WS_VISIBLE : 0U), 0,
                              IDC_DOWN0 + stop.index, arrowFont_);
            NameControl(downs_[i], Wide(form_text::DownName(stop.index)));
            break;
        }
    }
    if (plot_ == nullptr) return false;
    RECT now{};
    GetWindowRect(hwnd, &now);
    const RECT wanted = WindowRect(dpi_, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)),
                                   static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
    if (!EqualRect(&now, &wanted)) PlaceWindow();
    // The timer starts with the window; the rest of the load's form (its
    // menus) is shown before the window is.
    timerRunning_ = SetTimer(hwnd, kTimer1, static_cast<UINT>(kTimer1IntervalMs), nullptr) != 0;
    Render(first);
    return true;
}

void Mainform::BuildMenus()
{
    menu_ = CreateMenu();
    std::array<HMENU, std::size(kMenus)> popups{};
    for (std::size_t m = 0; m < popups.size(); ++m) {
        popups[m] = CreatePopupMenu();
        AppendMenuW(menu_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popups[m]),
                    Wide(kMenus[m].caption).c_str());
    }
    for (std::size_t row = 0; row < kItemCount; ++row) {
        const form_commands::ItemRow& item = kItems[row];
        const HMENU popup = popups[static_cast<std::size_t>(item.menu)];
        if (item.IsSeparator()) {
            AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(popup, MF_STRING, CommandOf(row), Wide(item.caption).c_str());
        }
    }
}

void Mainform::MakeFonts()
{
    if (boxFont_ != nullptr) DeleteObject(boxFont_);
    if (arrowFont_ != nullptr) DeleteObject(arrowFont_);
    boxFont_ = SystemFont(dpi_, 18, FW_NORMAL);
    arrowFont_ = SystemFont(dpi_, 13, FW_BOLD);
}

// Where a control stands in device pixels: its place in form pixels scaled
// to the window's DPI, each edge rounded on its own.
RECT Mainform::PlaceOf(const form_commands::Control& control) const
{
    const int column = kColumnPitch * (control.index % kMaxWaves);
    int left = 0, top = 0, width = 0, height = 0;
    switch (control.kind) {
    case ControlKind::Plot: left = kPlotLeft, top = kPlotTop, width = kPlotWidth, height = kPlotHeight; break;
    case ControlKind::Box:
        left = kBoxLeft + column, width = kBoxWidth, height = kBoxHeight;
        top = control.index < kFirstSolutionBox ? kSettingTop : kSolutionTop;
        break;
    case ControlKind::Up: left = kArrowLeft + column, top = kUpTop, width = height = kArrowSize; break;
    case ControlKind::Down: left = kArrowLeft + column, top = kDownTop, width = height = kArrowSize; break;
    }
    return RECT{Scale(left), Scale(top), Scale(left + width), Scale(top + height)};
}

// Every control at its place and with its font at the window's DPI.
void Mainform::Layout()
{
    for (const form_commands::Control& stop : kTabOrder) {
        const std::size_t i = At(stop.index);
        HWND control = plot_;
        HFONT font = nullptr;
        switch (stop.kind) {
        case ControlKind::Plot: break;
        case ControlKind::Box: control = boxes_[i], font = boxFont_; break;
        case ControlKind::Up: control = ups_[i], font = arrowFont_; break;
        case ControlKind::Down: control = downs_[i], font = arrowFont_; break;
        }
        const RECT at = PlaceOf(stop);
        MoveWindow(control, at.left, at.top, at.right - at.left, at.bottom - at.top, TRUE);
        if (font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

// The window's place on the screen at `dpi`: its client area of the form's
// size, with the menu bar.
RECT Mainform::WindowRect(UINT dpi, DWORD style, DWORD exStyle)
{
    const auto scale = [dpi](int formPixels) { return MulDiv(formPixels, static_cast<int>(dpi), 96); };
    RECT rect{0, 0, scale(kClientWidth), scale(kClientHeight)};
    AdjustWindowRectExForDpi(&rect, style, TRUE, exStyle, dpi);
    OffsetRect(&rect, scale(kClientLeft), scale(kClientTop));
    return rect;
}

// The window at its place on the screen at its DPI.
void Mainform::PlaceWindow()
{
    const RECT rect = WindowRect(dpi_, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)),
                                 static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
    SetWindowPos(hwnd_, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Mainform::OnCommand(int id, HWND control, UINT code)
{
    if (!showing_) holdingLoad_ = false;
    if (control == nullptr && id >= IDM_ROW0 && id < IDM_ROW0 + static_cast<int>(kItemCount)) {
        Render(flow_.Menu(static_cast<std::size_t>(id - IDM_ROW0)));
        return;
    }
    if (id >= IDC_UP0 && id < IDC_UP0 + kMaxWaves && code == BN_CLICKED) {
        Render(flow_.Up(id - IDC_UP0));
    } else if (id >= IDC_DOWN0 && id < IDC_DOWN0 + kMaxWaves && code == BN_CLICKED) {
        Render(flow_.Down(id - IDC_DOWN0));
    } else if (id >= IDC_BOX0 && id < IDC_BOX0 + kPeriodBoxes && code == EN_CHANGE && !showing_) {
        const int box = id - IDC_BOX0;
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
        shownText_[At(box)] = text;
        Render(flow_.Typed(box, Narrow(text)));
    }
}

void Mainform::OnPaint()
{
    PAINTSTRUCT paint;
    BeginPaint(hwnd_, &paint);
    EndPaint(hwnd_, &paint);
    Render(flow_.Repaint());
}

void Mainform::OnTimer(UINT_PTR id)
{
    if (id != kTimer1) return;
    holdingLoad_ = false;
    Render(flow_.Timer());
}

void Mainform::OnDpiChanged(UINT dpi, const RECT& suggested)
{
    dpi_ = dpi;
    MakeFonts();
    Layout();
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(plot_, nullptr, FALSE);
}

void Mainform::OnActivate(bool active)
{
    if (active) {
        if (focusKept_ != nullptr && IsWindowVisible(focusKept_) && IsWindowEnabled(focusKept_)) {
            SetFocus(focusKept_);
        } else {
            SetFocus(plot_);
        }
    } else {
        focusKept_ = GetFocus();
    }
}

void Mainform::OnDestroy()
{
    if (timerRunning_) KillTimer(hwnd_, kTimer1);
    timerRunning_ = false;
    PostQuitMessage(0);
}

// Shows the form the flow returned.
void Mainform::Render(const FormUpdate& update)
{
    if (hwnd_ == nullptr) return;
    const FormState& form = update.form;
    const HWND focus = GetFocus();
    for (int i = 0; i < kPeriodBoxes; ++i) {
        const BoxShown& box = form.period[At(i)];
        const HWND control = boxes_[At(i)];
        std::wstring text = Wide(box.text);
        if (text != shownText_[At(i)]) {
            showing_ = true;
            SetWindowTextW(control, text.c_str());
            showing_ = false;
            shownText_[At(i)] = std::move(text);
        }
        if ((IsWindowEnabled(control) != FALSE) != box.enabled) EnableWindow(control, box.enabled);
        ShowControl(control, box.visible);
    }
    for (int i = 0; i < kMaxWaves; ++i) {
        ShowControl(ups_[At(i)], form.arrowsVisible[At(i)]);
        ShowControl(downs_[At(i)], form.arrowsVisible[At(i)]);
    }
    // Only the items whose state changed: the menu is rebuilt by the window
    // system on each change.
    for (std::size_t row = 0; row < form.items.size() && row < kItemCount; ++row) {
        if (kItems[row].IsSeparator()) continue;
        const ItemShown& item = form.items[row];
        if (item.enabled != shownItems_[row].enabled) {
            EnableMenuItem(menu_, CommandOf(row), static_cast<UINT>(MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED)));
        }
        if (item.checked != shownItems_[row].checked) {
            CheckMenuItem(menu_, CommandOf(row), static_cast<UINT>(MF_BYCOMMAND | (item.checked ? MF_CHECKED : MF_UNCHECKED)));
        }
        shownItems_[row] = item;
    }
    // A control that the form hid cannot keep the focus: it goes to the plot
    // (hiding it may have handed the focus to the window itself).
    if (const HWND now = GetFocus();
        focus != nullptr && (now == hwnd_ || (now != nullptr && IsChild(hwnd_, now) && !IsWindowVisible(now)))) {
        SetFocus(plot_);
    }
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, plot_, OBJID_CLIENT, CHILDID_SELF);
    // What the game says is spoken at once, but for what the load sequence
    // says: that waits for the window to be up, until the timer's tick or
    // the player's first input.
    if (form.announcements != announcements_ && !holdingLoad_) {
        announcements_ = form.announcements;
        Speak(form.announcement);
    }
    if (!form.timerEnabled && timerRunning_) {
        KillTimer(hwnd_, kTimer1);
        timerRunning_ = false;
    }
    if (update.redraw) InvalidateRect(plot_, nullptr, FALSE);
    if (form.closed) {
        DestroyWindow(hwnd_);
        return;
    }
    if (update.open == Opens::Help) OpenHelp();
    if (update.open == Opens::About) ShowAbout();
}

void Mainform::Speak(const std::string& text)
{
    lastSpoken_ = Wide(text);
    ++spoken_;
    AnnounceToScreenReader(hwnd_, lastSpoken_);
}

// The help document in the player's web browser; the command returns at
// once and looks at no result.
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
    // The browser's own window says what it has to say; the shell shows no
    // message box of its own over the game.
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.hwnd = hwnd_;
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    shellExecute(&info);
}

void Mainform::ShowAbout() { ShowAboutBox(instance_, hwnd_); }

LRESULT CALLBACK Mainform::PlotProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Mainform* self = FormOf(hwnd);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(hwnd, &paint);
        if (self != nullptr) self->PaintPlot(dc);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_GETDLGCODE: return 0;
    case WM_GETOBJECT:
        if (self != nullptr) {
            AccessibleText text;
            text.name = [] { return Wide(form_text::kPlotName); };
            text.description = [self] { return Wide(self->flow_.Form().plotDescription); };
            text.role = ROLE_SYSTEM_CHART;
            if (const LRESULT answer = AccessibleObject(hwnd, wParam, lParam, text); answer != 0) return answer;
        }
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The core's picture of the plot, one device pixel for each of its pixels.
void Mainform::PaintPlot(HDC dc)
{
    RECT client;
    GetClientRect(plot_, &client);
    const int width = client.right;
    const int height = client.bottom;
    const auto pixels =
        picture_.Paint(width, height, static_cast<double>(dpi_) / 96.0, kPlotWidth, kPlotHeight, flow_.State());
    if (pixels.empty()) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as the picture's rows lie
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
}

}  // namespace kymora::win
