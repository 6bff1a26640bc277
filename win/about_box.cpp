#include "win/about_box.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "flow/about_text.h"
#include "win/resource.h"
#include "win/text.h"

namespace kymora::win {
namespace {

// The six labels in form pixels, top to bottom, each with its line.
struct Label {
    int left, top, width, height;
};
constexpr std::array<Label, 6> kLabels = {{
    {64, 16, 177, 17},   // Label2
    {40, 32, 217, 17},   // Label1
    {32, 64, 201, 17},   // Label4
    {64, 80, 145, 17},   // Label3
    {40, 112, 169, 17},  // Label6
    {24, 128, 233, 25},  // Label5
}};
constexpr int kClientWidth = 293;
constexpr int kClientHeight = 174;

HWND g_open = nullptr;
HFONT g_font = nullptr;

// Each label at its place in the system's message font at the box's DPI,
// as wide as its line where the line is wider than the label: its text is
// never cut.  The box's client area is of its size, or wider by as much
// as its labels grew, centred on its owner.
void Arrange(HWND box)
{
    const UINT dpi = GetDpiForWindow(box);
    const auto scale = [dpi](int v) { return MulDiv(v, static_cast<int>(dpi), 96); };
    DeleteObject(g_font);
    g_font = SystemFont(dpi, 0);
    const HDC dc = GetDC(box);
    const HGDIOBJ old = SelectObject(dc, g_font);
    int right = scale(kClientWidth);
    for (std::size_t i = 0; i < kLabels.size(); ++i) {
        const Label& label = kLabels[i];
        const HWND control = GetDlgItem(box, IDC_ABOUT_LINE0 + static_cast<int>(i));
        const std::wstring text = Wide(about_text::kLines[i]);
        RECT line{};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &line, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        const int width = std::max(scale(label.left + label.width) - scale(label.left), static_cast<int>(line.right));
        const int height = std::max(scale(label.top + label.height) - scale(label.top), static_cast<int>(line.bottom));
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), FALSE);
        MoveWindow(control, scale(label.left), scale(label.top), width, height, TRUE);
        right = std::max(right, scale(label.left) + width + scale(kLabels[5].left));
    }
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    RECT rect{0, 0, right, scale(kClientHeight)};
    AdjustWindowRectExForDpi(&rect, static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(box, GWL_EXSTYLE)), dpi);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    RECT owner{};
    const HWND parent = GetWindow(box, GW_OWNER);
    if (parent == nullptr || !GetWindowRect(parent, &owner)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &owner, 0);
    SetWindowPos(box, nullptr, owner.left + (owner.right - owner.left - width) / 2,
                 owner.top + (owner.bottom - owner.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK AboutProc(HWND box, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        g_open = box;
        SetWindowTextW(box, Wide(about_text::kTitle).c_str());
        for (std::size_t i = 0; i < std::size(about_text::kLines); ++i) {
            SetDlgItemTextW(box, IDC_ABOUT_LINE0 + static_cast<int>(i), Wide(about_text::kLines[i]).c_str());
        }
        Arrange(box);
        return FALSE;  // no control takes the focus
    case WM_DPICHANGED:
        Arrange(box);
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) EndDialog(box, 0);
        return TRUE;
    case WM_CLOSE:
        EndDialog(box, 0);
        return TRUE;
    case WM_DESTROY:
        g_open = nullptr;
        DeleteObject(std::exchange(g_font, nullptr));
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

void ShowAboutBox(HINSTANCE instance, HWND owner)
{
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_ABOUT), owner, AboutProc, 0);
}

HWND OpenAboutBox() { return g_open; }

}  // namespace kymora::win
