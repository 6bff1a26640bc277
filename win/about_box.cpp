#include "win/about_box.h"

#include <array>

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

void Arrange(HWND box)
{
    const int dpi = static_cast<int>(GetDpiForWindow(box));
    const auto scale = [dpi](int v) { return MulDiv(v, dpi, 96); };
    for (std::size_t i = 0; i < kLabels.size(); ++i) {
        const Label& label = kLabels[i];
        const HWND control = GetDlgItem(box, IDC_ABOUT_LINE0 + static_cast<int>(i));
        MoveWindow(control, scale(label.left), scale(label.top), scale(label.left + label.width) - scale(label.left),
                   scale(label.top + label.height) - scale(label.top), TRUE);
    }
}

// The box's client area of its size, centred on its owner.
void Place(HWND box)
{
    const UINT dpi = GetDpiForWindow(box);
    RECT rect{0, 0, MulDiv(kClientWidth, static_cast<int>(dpi), 96), MulDiv(kClientHeight, static_cast<int>(dpi), 96)};
    AdjustWindowRectExForDpi(&rect, static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(box, GWL_EXSTYLE)), dpi);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    RECT owner{};
    const HWND parent = GetWindow(box, GW_OWNER);
    if (parent == nullptr || !GetWindowRect(parent, &owner)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &owner, 0);
    const int left = owner.left + (owner.right - owner.left - width) / 2;
    const int top = owner.top + (owner.bottom - owner.top - height) / 2;
    SetWindowPos(box, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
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
        Place(box);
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
