// Every way in reaches the flow once: the keys that press an arrow or the
// plot, quick clicks, texts put into a box by anything but the game
// (another program, undo, a paste, MSAA), characters beyond the Basic
// Multilingual Plane, a paste of any length; and what the window shows of
// the focus and of its icons at its DPI.

#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>

#include "flow/form_commands.h"
#include "win/accessibility.h"
#include "win/text.h"
#include "tests/win/win_test_support.h"

namespace kymora::win {
namespace {

using testing::PumpUntil;
using testing::ShownForm;
using testing::TextOf;

// A key as the message loop gets it, through the window's dialog keys.
void Key(Mainform& form, HWND to, WPARAM key, bool extended = false)
{
    const LPARAM flags = 1 | (extended ? 1 << 24 : 0);
    for (const UINT message : {UINT{WM_KEYDOWN}, UINT{WM_KEYUP}}) {
        MSG msg{to, message, key, flags | (message == WM_KEYUP ? LPARAM(0xC0000000) : 0), 0, {}};
        if (!form.PreTranslate(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    testing::Pump();
}

float Setting(const Mainform& form, int wave) { return form.Flow().State().periodSetting[static_cast<std::size_t>(wave)]; }

TEST(InputTest, EveryPressOfAnArrowIsOneStep)
{
    auto form = ShownForm();
    const HWND up = form->UpButton(0);
    SetFocus(up);
    Key(*form, up, VK_SPACE);
    EXPECT_EQ(Setting(*form, 0), 1.0f) << "Space";
    Key(*form, up, VK_RETURN);
    EXPECT_EQ(Setting(*form, 0), 2.0f) << "Return";
    Key(*form, up, VK_RETURN, true);
    EXPECT_EQ(Setting(*form, 0), 3.0f) << "Enter on the number pad";
    EXPECT_EQ(TextOf(form->Box(0)), L" 3");

    // Quick clicks, the second of each pair a double click to the button.
    const LPARAM inside = MAKELPARAM(3, 3);
    for (int i = 0; i < 10; ++i) {
        SendMessageW(up, i % 2 == 0 ? WM_LBUTTONDOWN : WM_LBUTTONDBLCLK, MK_LBUTTON, inside);
        SendMessageW(up, WM_LBUTTONUP, 0, inside);
    }
    EXPECT_EQ(Setting(*form, 0), 13.0f) << "ten quick clicks";

    // The accessibility action, five times in a row.
    IAccessible* object = nullptr;
    ASSERT_HRESULT_SUCCEEDED(AccessibleObjectFromWindow(form->DownButton(0), static_cast<DWORD>(OBJID_CLIENT),
                                                        kIidAccessible, reinterpret_cast<void**>(&object)));
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    for (int i = 0; i < 5; ++i) EXPECT_HRESULT_SUCCEEDED(object->accDoDefaultAction(self));
    object->Release();
    PumpUntil([&] { return Setting(*form, 0) == 8.0f; });
    testing::Pump();
    EXPECT_EQ(Setting(*form, 0), 8.0f) << "MSAA's default action";
}

TEST(InputTest, APressOfThePlotSaysTheTraceAgain)
{
    auto form = ShownForm();
    const std::wstring trace = Wide(form->Flow().Form().plotDescription);
    unsigned spoken = form->Spoken();
    SendMessageW(form->Plot(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    SendMessageW(form->Plot(), WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(form->Spoken(), ++spoken);
    EXPECT_EQ(form->LastSpoken(), trace);
    EXPECT_EQ(GetFocus(), form->Plot());
    for (const WPARAM key : {WPARAM{VK_SPACE}, WPARAM{VK_RETURN}}) {
        Key(*form, form->Plot(), key);
        EXPECT_EQ(form->Spoken(), ++spoken) << key;
        EXPECT_EQ(form->LastSpoken(), trace);
    }
    Key(*form, form->Plot(), 'A');
    EXPECT_EQ(form->Spoken(), spoken) << "another key does nothing";
    EXPECT_EQ(Setting(*form, 0), 0.0f);
}

// Whatever puts a text into a box but the game is the player's typing.
TEST(InputTest, EveryTextChangeButTheGamesOwnIsTyped)
{
    auto form = ShownForm();
    const HWND box = form->Box(1);
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"5"));  // as another program would
    EXPECT_EQ(Setting(*form, 1), 5.0f);
    EXPECT_EQ(form->Flow().Form().period[1].text, "5");
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, WM_CHAR, L'9', 1);
    EXPECT_EQ(Setting(*form, 1), 9.0f);
    SendMessageW(box, EM_UNDO, 0, 0);
    EXPECT_EQ(TextOf(box), L"5");
    EXPECT_EQ(Setting(*form, 1), 5.0f) << "undo";

    IAccessible* object = nullptr;
    ASSERT_HRESULT_SUCCEEDED(AccessibleObjectFromWindow(box, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                                        reinterpret_cast<void**>(&object)));
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR seven = SysAllocString(L"7");
    EXPECT_HRESULT_SUCCEEDED(object->put_accValue(self, seven));
    SysFreeString(seven);
    object->Release();
    PumpUntil([&] { return Setting(*form, 1) != 5.0f; });
    EXPECT_EQ(Setting(*form, 1), 7.0f) << "MSAA's value";
}

void Paste(Mainform& form, HWND box, const std::wstring& text)
{
    ASSERT_TRUE(OpenClipboard(form.Window()));
    EmptyClipboard();
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* copy = static_cast<wchar_t*>(GlobalLock(memory));
    text.copy(copy, text.size());
    copy[text.size()] = L'\0';
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, WM_PASTE, 0, 0);
}

TEST(InputTest, APasteOfAnyLengthStaysWhole)
{
    auto form = ShownForm();
    const std::wstring longText = L"3" + std::wstring(39999, L'0');
    Paste(*form, form->Box(0), longText);
    EXPECT_EQ(TextOf(form->Box(0)).size(), 40000u);
    EXPECT_EQ(form->Flow().Form().period[0].text.size(), 40000u);
}

// "7" and U+1F600, typed as the keyboard sends it (two UTF-16 halves), as one
// WM_UNICHAR, and pasted: the box keeps them whole, and the game reads 7.
TEST(InputTest, CharactersBeyondTheBasicPlaneStayWhole)
{
    auto form = ShownForm();
    const std::wstring typed = L"7\U0001F600";
    const HWND box = form->Box(0);
    SendMessageW(box, EM_SETSEL, 0, -1);
    for (const wchar_t c : typed) SendMessageW(box, WM_CHAR, c, 1);
    EXPECT_EQ(TextOf(box), typed);
    EXPECT_EQ(form->Flow().Form().period[0].text, "7\xF0\x9F\x98\x80");
    EXPECT_EQ(Setting(*form, 0), 7.0f);

    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, WM_CHAR, L'8', 1);
    EXPECT_TRUE(SendMessageW(box, WM_UNICHAR, UNICODE_NOCHAR, 0));
    SendMessageW(box, WM_UNICHAR, 0x1F600, 1);
    SendMessageW(box, WM_UNICHAR, 0x110000, 1);  // beyond Unicode: nothing
    EXPECT_EQ(TextOf(box), L"8\U0001F600");
    EXPECT_EQ(form->Flow().Form().period[0].text, "8\xF0\x9F\x98\x80");

    Paste(*form, form->Box(1), typed);
    EXPECT_EQ(TextOf(form->Box(1)), typed);
    EXPECT_EQ(form->Flow().Form().period[1].text, "7\xF0\x9F\x98\x80");
    EXPECT_EQ(Setting(*form, 1), 7.0f);
}

// The plot's device pixels that differ from what the window painted
// without the focus.
std::size_t CuePixels(Mainform& form)
{
    const auto grab = [&] {
        InvalidateRect(form.Plot(), nullptr, FALSE);
        PumpUntil([&] { return !GetUpdateRect(form.Plot(), nullptr, FALSE); });
        RECT client;
        GetClientRect(form.Plot(), &client);
        std::vector<COLORREF> pixels;
        const HDC dc = GetDC(form.Plot());
        for (int y = 0; y < client.bottom; y += 1) {
            for (int x = 0; x < client.right; x += 1) pixels.push_back(GetPixel(dc, x, y));
        }
        ReleaseDC(form.Plot(), dc);
        return pixels;
    };
    const auto focused = grab();
    SetFocus(form.Box(0));
    const auto unfocused = grab();
    SetFocus(form.Plot());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < focused.size(); ++i) differ += focused[i] != unfocused[i];
    return differ;
}

TEST(InputTest, ThePlotShowsTheFocusFromTheStart)
{
    auto form = ShownForm();
    ASSERT_EQ(GetFocus(), form->Plot());
    RECT client;
    GetClientRect(form->Plot(), &client);
    // A dotted rectangle inside the border: about half of its outline.
    const std::size_t outline = 2 * static_cast<std::size_t>(client.right + client.bottom);
    const std::size_t cue = CuePixels(*form);
    EXPECT_GT(cue, outline / 4);
    EXPECT_LT(cue, outline);
}

// The title bar's and the task bar's icons, each of the size the window's
// DPI asks for.
TEST(InputTest, TheWindowsIconsAreOfItsDpi)
{
    auto form = ShownForm();
    for (const UINT dpi : {144u, 192u, 96u}) {
        SCOPED_TRACE(dpi);
        RECT rect{0, 0, 600, 400};
        SendMessageW(form->Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&rect));
        for (const auto& [which, metric] : {std::pair{ICON_SMALL, SM_CXSMICON}, std::pair{ICON_BIG, SM_CXICON}}) {
            const auto icon = reinterpret_cast<HICON>(SendMessageW(form->Window(), WM_GETICON, static_cast<WPARAM>(which), 0));
            ASSERT_NE(icon, nullptr);
            ICONINFO info{};
            ASSERT_TRUE(GetIconInfo(icon, &info));
            BITMAP bitmap{};
            GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
            EXPECT_EQ(bitmap.bmWidth, GetSystemMetricsForDpi(metric, dpi));
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
    }
}

}  // namespace
}  // namespace kymora::win
