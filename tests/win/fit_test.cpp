// Every number readable and the About box's every line whole, at 96, 144
// and 192 dpi, in each font the system may give the window: the one this
// system gives, and those Windows 10 and 11 and Wine give dialogs (Segoe UI,
// Tahoma), with Liberation Sans and the wider DejaVu Sans beside them where
// they are installed.  Proved with the controls' own positions: the edit
// control's EM_POSFROMCHAR against its client area and margins, a label's
// text extent against its client area.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "flow/about_text.h"
#include "flow/form_commands.h"
#include "win/about_box.h"
#include "win/text.h"
#include "tests/win/win_test_support.h"

namespace kymora::win {
namespace {

using testing::PumpUntil;
using testing::ShownForm;
using testing::TextOf;

// The system's message font for this process, with another face, while
// the object lives; "" keeps the system's own.
class MessageFace {
public:
    explicit MessageFace(const wchar_t* face)
    {
        saved_.cbSize = sizeof(saved_);
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(saved_), &saved_, 0);
        if (*face == L'\0') return;
        NONCLIENTMETRICSW changed = saved_;
        lstrcpynW(changed.lfMessageFont.lfFaceName, face, LF_FACESIZE);
        SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(changed), &changed, 0);
    }
    ~MessageFace() { SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(saved_), &saved_, 0); }
    MessageFace(const MessageFace&) = delete;
    MessageFace& operator=(const MessageFace&) = delete;

private:
    NONCLIENTMETRICSW saved_{};
};

const wchar_t* const kFaces[] = {L"", L"Segoe UI", L"Tahoma", L"Liberation Sans", L"DejaVu Sans"};

// The face a control's font turned out to be.
std::wstring FaceOf(HWND control)
{
    const HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return face;
}

struct Shown {
    int first, end, left, right;  // where the text starts and ends; where it may
    int pixels;                   // the font's height
};

// Where box `box` shows its text, by its own positions: its first
// character's, and its last character's with that character's width (the
// edit control gives none past the last character).
Shown Where(HWND box)
{
    RECT client;
    GetClientRect(box, &client);
    const LRESULT margins = SendMessageW(box, EM_GETMARGINS, 0, 0);
    const std::wstring text = TextOf(box);
    const auto x = [box](std::size_t at) {
        return static_cast<int>(static_cast<short>(LOWORD(SendMessageW(box, EM_POSFROMCHAR, at, 0))));
    };
    const auto font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
    const HDC dc = GetDC(box);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE last{};
    GetTextExtentPoint32W(dc, &text.back(), 1, &last);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    LOGFONTW shape{};
    GetObjectW(font, sizeof(shape), &shape);
    return {x(0), x(text.size() - 1) + last.cx, LOWORD(margins), client.right - HIWORD(margins), -shape.lfHeight};
}

void SetDpi(Mainform& form, UINT dpi)
{
    RECT rect{0, 0, MulDiv(536, static_cast<int>(dpi), 96), MulDiv(311, static_cast<int>(dpi), 96)};
    AdjustWindowRectExForDpi(&rect, WS_OVERLAPPEDWINDOW, TRUE, 0, dpi);
    OffsetRect(&rect, 60 - rect.left, 40 - rect.top);
    SendMessageW(form.Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&rect));
}

TEST(FitTest, EveryNumberIsShownWholeInItsBox)
{
    // The game's texts up to eight characters, the most its steps write
    // but after a typed number of ten million or more.
    const wchar_t* const texts[] = {L" 14.9", L"-14.9", L" 10.1", L" 1234567", L" 0.1", L" .5", L" 15", L"-1234567"};
    for (const wchar_t* face : kFaces) {
        MessageFace system(face);
        auto form = ShownForm();
        // The game's own write: High Fidelity, and two steps down from 0.
        SendMessageW(form->Window(), WM_COMMAND,
                     Mainform::CommandOf(form_commands::RowOf("HighFidelityMenu")), 0);
        SendMessageW(form->DownButton(2), BM_CLICK, 0, 0);
        SendMessageW(form->DownButton(2), BM_CLICK, 0, 0);
        ASSERT_EQ(TextOf(form->Box(2)), L" 14.9");
        for (const UINT dpi : {96u, 144u, 192u}) {
            SetDpi(*form, dpi);
            const std::wstring got = FaceOf(form->Box(0));
            SCOPED_TRACE(Narrow(std::wstring(*face ? face : L"(the system's)") + L" as " + got + L" at " +
                                std::to_wstring(dpi) + L" dpi"));
            const Shown written = Where(form->Box(2));
            EXPECT_GT(written.end, written.first);
            EXPECT_GE(written.first, written.left);
            EXPECT_LE(written.end, written.right);
            for (const wchar_t* text : texts) {
                SCOPED_TRACE(Narrow(text));
                // Typed, as the player or another program puts it there.
                SendMessageW(form->Box(0), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
                const Shown at = Where(form->Box(0));
                EXPECT_GT(at.end, at.first);
                EXPECT_GE(at.first, at.left);
                EXPECT_LE(at.end, at.right);
                EXPECT_GE(at.pixels, MulDiv(Mainform::kSmallestBoxFontPixels, static_cast<int>(dpi), 96));
                std::printf("%-16ls %-16ls %3u dpi %-15ls text %3d..%3d of %3d..%3d, font %2d px\n",
                            *face ? face : L"(system)", got.c_str(), dpi, text, at.first, at.end, at.left, at.right,
                            at.pixels);
            }
        }
        // The form's 18 pixels where the number fits.
        SendMessageW(form->Box(0), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L" 7"));
        EXPECT_EQ(Where(form->Box(0)).pixels, MulDiv(Mainform::kBoxFontPixels, static_cast<int>(form->Dpi()), 96));
    }
}

// What the About box showed while it was open: each label's client area
// and the extent of its line in its font, and the box's client area.
struct Label {
    RECT client{}, inBox{};
    SIZE line{};
    std::wstring text;
};
struct Seen {
    std::vector<Label> labels;
    RECT box{};
    UINT dpi = 0;
} seen;

void CALLBACK LookAtAbout(HWND, UINT, UINT_PTR id, DWORD)
{
    const HWND box = OpenAboutBox();
    if (box == nullptr || !IsWindowVisible(box)) return;
    KillTimer(nullptr, id);
    seen.dpi = GetDpiForWindow(box);
    GetClientRect(box, &seen.box);
    for (int i = 0; i < 6; ++i) {
        const HWND control = GetDlgItem(box, 101 + i);
        Label label;
        label.text = TextOf(control);
        GetClientRect(control, &label.client);
        label.inBox = label.client;
        MapWindowPoints(control, box, reinterpret_cast<POINT*>(&label.inBox), 2);
        const HDC dc = GetDC(control);
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        GetTextExtentPoint32W(dc, label.text.c_str(), static_cast<int>(label.text.size()), &label.line);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        seen.labels.push_back(label);
    }
    PostMessageW(box, WM_CLOSE, 0, 0);
}

// Each line on one line of its label, inside the box; where a line is
// wider than the label the form gives it, the label (and the box) grew.
TEST(FitTest, TheAboutBoxShowsEveryLineWhole)
{
    for (const wchar_t* face : kFaces) {
        SCOPED_TRACE(Narrow(*face ? face : L"(the system's)"));
        MessageFace system(face);
        auto form = ShownForm();
        seen = {};
        SetTimer(nullptr, 0, 50, LookAtAbout);
        SendMessageW(form->Window(), WM_COMMAND, Mainform::CommandOf(form_commands::RowOf("AboutMenu")), 0);
        ASSERT_EQ(seen.labels.size(), 6u);
        const auto scale = [](int v) { return MulDiv(v, static_cast<int>(seen.dpi), 96); };
        EXPECT_GE(seen.box.right, scale(293));
        EXPECT_EQ(seen.box.bottom, scale(174));
        for (std::size_t i = 0; i < 6; ++i) {
            const Label& label = seen.labels[i];
            SCOPED_TRACE(Narrow(label.text));
            EXPECT_EQ(Narrow(label.text), about_text::kLines[i]);
            EXPECT_LE(label.line.cx, label.client.right);
            EXPECT_LE(label.line.cy, label.client.bottom);
            EXPECT_LE(label.inBox.right, seen.box.right);
            EXPECT_LE(label.inBox.bottom, seen.box.bottom);
            std::printf("%-16ls %3u dpi line %3ld x %2ld in a label of %3ld x %2ld: %ls\n", *face ? face : L"(system)",
                        seen.dpi, label.line.cx, label.line.cy, label.client.right, label.client.bottom,
                        label.text.c_str());
        }
    }
}

}  // namespace
}  // namespace kymora::win
