// The window shows the form the flow returns and passes every input in.
// The game's rules are the flow's, tested there; here each control is
// compared with the form's value after input that reaches it as the
// player's would: menu items found by caption, clicks, typed characters.

#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/plot_picture.h"
#include "flow/form_texts.h"
#include "model/number_text.h"
#include "flow/about_text.h"
#include "win/about_box.h"
#include "win/accessibility.h"
#include "flow/form_commands.h"
#include "win/text.h"
#include "tests/win/accessible_name.h"
#include "tests/win/win_test_support.h"

namespace kymora::win {
namespace {

using testing::PumpUntil;
using testing::ShownForm;
using testing::TextOf;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The command of the item captioned `caption` in the window's menu bar, as
// the player finds it; 0 when there is none.
UINT CommandByCaption(HMENU bar, const std::string& caption)
{
    const std::wstring wanted = Wide(caption);
    for (int m = 0; m < GetMenuItemCount(bar); ++m) {
        const HMENU popup = GetSubMenu(bar, m);
        for (int i = 0; i < GetMenuItemCount(popup); ++i) {
            wchar_t text[128] = {};
            GetMenuStringW(popup, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
            if (wanted == text) return GetMenuItemID(popup, i);
        }
    }
    return 0;
}

// The caption of the command table's item `name`.
const char* Caption(const char* name) { return form_commands::kItems[form_commands::RowOf(name)].caption; }

void Choose(Mainform& form, const char* caption)
{
    const UINT id = CommandByCaption(form.Menus(), caption);
    ASSERT_NE(id, 0u) << caption;
    SendMessageW(form.Window(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

UINT ItemState(HMENU bar, const char* caption)
{
    return GetMenuState(bar, CommandByCaption(bar, caption), MF_BYCOMMAND);
}

// Every control against the form's value: texts, visibility, enabled
// states, check marks.
void ExpectShows(const Mainform& form)
{
    const FormState& value = form.Flow().Form();
    for (int i = 0; i < kPeriodBoxes; ++i) {
        SCOPED_TRACE("period(" + std::to_string(i) + ")");
        EXPECT_EQ(Narrow(TextOf(form.Box(i))), value.period[At(i)].text);
        EXPECT_EQ(IsWindowVisible(form.Box(i)) != FALSE, value.period[At(i)].visible);
        EXPECT_EQ(IsWindowEnabled(form.Box(i)) != FALSE, value.period[At(i)].enabled);
    }
    for (int i = 0; i < kMaxWaves; ++i) {
        EXPECT_EQ(IsWindowVisible(form.UpButton(i)) != FALSE, value.arrowsVisible[At(i)]) << i;
        EXPECT_EQ(IsWindowVisible(form.DownButton(i)) != FALSE, value.arrowsVisible[At(i)]) << i;
    }
    for (std::size_t row = 0; row < form_commands::kItemCount; ++row) {
        const form_commands::ItemRow& item = form_commands::kItems[row];
        if (item.IsSeparator()) continue;
        const UINT state = ItemState(form.Menus(), item.caption);
        EXPECT_EQ((state & MF_GRAYED) == 0, value.items[row].enabled) << item.name;
        EXPECT_EQ((state & MF_CHECKED) != 0, value.items[row].checked) << item.name;
    }
}

TEST(MainformTest, StartsWithTheLoadedFormAtItsPlace)
{
    auto form = ShownForm();
    ExpectShows(*form);
    for (int i = 0; i < kPeriodBoxes; ++i) {
        EXPECT_EQ(IsWindowVisible(form->Box(i)) != FALSE, i < 3) << i;
        EXPECT_EQ(IsWindowEnabled(form->Box(i)) != FALSE, i < kFirstSolutionBox) << i;
        EXPECT_TRUE(GetWindowLongPtrW(form->Box(i), GWL_STYLE) & ES_RIGHT) << i;
    }
    EXPECT_EQ(TextOf(form->Box(0)), L" 0");
    EXPECT_EQ(TextOf(form->Window()), L"Kymora");
    EXPECT_EQ(TextOf(form->UpButton(0)), L">");
    EXPECT_EQ(TextOf(form->DownButton(0)), L"<");
    EXPECT_EQ(GetFocus(), form->Plot());

    // The form's pixels, at the window's DPI.
    const UINT dpi = form->Dpi();
    const auto scale = [dpi](int v) { return MulDiv(v, static_cast<int>(dpi), 96); };
    RECT client;
    GetClientRect(form->Window(), &client);
    EXPECT_EQ(client.right, scale(536));
    EXPECT_EQ(client.bottom, scale(311));
    POINT origin{0, 0};
    ClientToScreen(form->Window(), &origin);
    EXPECT_EQ(origin.x, scale(153));
    EXPECT_EQ(origin.y, scale(135));
    const auto placeOf = [&](HWND control) {
        RECT r;
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, form->Window(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const RECT box5 = placeOf(form->Box(5));
    EXPECT_EQ(box5.left, scale(408));
    EXPECT_EQ(box5.top, scale(224));
    EXPECT_EQ(box5.right, scale(457));
    EXPECT_EQ(box5.bottom, scale(257));
    const RECT down3 = placeOf(form->DownButton(3));
    EXPECT_EQ(down3.left, scale(296));
    EXPECT_EQ(down3.top, scale(240));
    EXPECT_EQ(down3.right - down3.left, scale(313) - scale(296));
}

// The menu bar holds the table's menus, each with the table's items in its
// order, separators where the table has them, and each item's command.
TEST(MainformTest, BuildsItsMenusFromTheCommandTable)
{
    auto form = ShownForm();
    const HMENU bar = form->Menus();
    ASSERT_EQ(GetMenuItemCount(bar), static_cast<int>(std::size(form_commands::kMenus)));
    for (std::size_t m = 0; m < std::size(form_commands::kMenus); ++m) {
        wchar_t text[64] = {};
        GetMenuStringW(bar, static_cast<UINT>(m), text, 64, MF_BYPOSITION);
        EXPECT_EQ(Narrow(text), form_commands::kMenus[m].caption);
        const HMENU popup = GetSubMenu(bar, static_cast<int>(m));
        int position = 0;
        for (std::size_t row = 0; row < form_commands::kItemCount; ++row) {
            const form_commands::ItemRow& item = form_commands::kItems[row];
            if (item.menu != form_commands::kMenus[m].menu) continue;
            SCOPED_TRACE(item.name);
            MENUITEMINFOW info{};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID;
            info.dwTypeData = text;
            info.cch = 64;
            text[0] = L'\0';
            ASSERT_TRUE(GetMenuItemInfoW(popup, static_cast<UINT>(position++), TRUE, &info));
            EXPECT_EQ((info.fType & MFT_SEPARATOR) != 0, item.IsSeparator());
            if (!item.IsSeparator()) {
                EXPECT_EQ(Narrow(text), item.caption);
                EXPECT_EQ(info.wID, Mainform::CommandOf(row));
            }
        }
        EXPECT_EQ(GetMenuItemCount(popup), position);
    }
}

// Each command chosen from its menu item; after each the window shows the
// form the flow returned.
TEST(MainformTest, EachCommandFromItsMenuItemShowsTheReturnedForm)
{
    auto form = ShownForm();
    const char* commands[] = {Caption("AddWaveMenu"),      Caption("AddWaveMenu"),    Caption("ShowSolutionMenu"),
                              Caption("HighFidelityMenu"), Caption("NewGameMenu"),    Caption("RemoveWaveMenu"),
                              Caption("RemoveWaveMenu"),   Caption("RemoveWaveMenu"), Caption("RemoveWaveMenu"),
                              Caption("HighFidelityMenu"), Caption("ShowSolutionMenu")};
    unsigned spoken = form->Spoken();
    for (const char* caption : commands) {
        SCOPED_TRACE(caption);
        Choose(*form, caption);
        ExpectShows(*form);
        EXPECT_EQ(form->Spoken(), ++spoken);
    }
    // Where that left the game, as the player sees it: one wave, its hidden
    // period shown, Remove Wave unavailable.
    EXPECT_TRUE(IsWindowVisible(form->Box(0)));
    EXPECT_FALSE(IsWindowVisible(form->Box(1)));
    EXPECT_TRUE(IsWindowVisible(form->Box(6)));
    EXPECT_EQ(Narrow(TextOf(form->Box(6))), FormatNumber(form->Flow().State().solution[0]));
    EXPECT_TRUE(ItemState(form->Menus(), Caption("RemoveWaveMenu")) & MF_GRAYED);

    Choose(*form, Caption("ExitMenu"));
    EXPECT_FALSE(IsWindow(form->Window()));
}

TEST(MainformTest, ShowSolutionShowsTheHiddenPeriodsReadably)
{
    auto form = ShownForm();
    Choose(*form, Caption("AddWaveMenu"));
    Choose(*form, Caption("ShowSolutionMenu"));
    ExpectShows(*form);
    const PuzzleState& state = form->Flow().State();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(IsWindowVisible(form->Box(6 + i)));
        EXPECT_FALSE(IsWindowEnabled(form->Box(6 + i)));
        EXPECT_EQ(Narrow(TextOf(form->Box(6 + i))), FormatNumber(state.solution[At(i)]));
    }
    EXPECT_FALSE(IsWindowVisible(form->Box(10)));
    // A disabled box draws its text in the window's text colour, not the
    // faint grey of a disabled box: read back from the screen.
    const HWND box = form->Box(6);
    InvalidateRect(box, nullptr, TRUE);
    PumpUntil([&] { return !GetUpdateRect(box, nullptr, FALSE); });
    RECT client;
    GetClientRect(box, &client);
    const HDC dc = GetDC(box);
    bool textColour = false, grey = false;
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            const COLORREF pixel = GetPixel(dc, x, y);
            textColour = textColour || pixel == GetSysColor(COLOR_WINDOWTEXT);
            grey = grey || pixel == GetSysColor(COLOR_GRAYTEXT);
        }
    }
    ReleaseDC(box, dc);
    EXPECT_TRUE(textColour);
    EXPECT_FALSE(grey);
}

// Typing reaches the flow once per character, and the window's own writes
// into a box are not taken for typing.
TEST(MainformTest, TypingIsPassedInCharacterByCharacter)
{
    auto form = ShownForm();
    SetFocus(form->Box(1));
    SendMessageW(form->Box(1), EM_SETSEL, 0, -1);
    const unsigned spoken = form->Spoken();
    for (const wchar_t c : std::wstring(L"12")) SendMessageW(form->Box(1), WM_CHAR, c, 1);
    EXPECT_EQ(TextOf(form->Box(1)), L"12");
    EXPECT_EQ(form->Flow().State().periodSetting[1], 12.0f);
    EXPECT_EQ(form->Flow().Form().period[1].text, "12");
    EXPECT_EQ(form->Spoken(), spoken + 2);  // each typed change is heard
    ExpectShows(*form);

    // An arrow rewrites the box; the write is the window's, and the setting
    // is the one stepped.
    SendMessageW(form->UpButton(1), BM_CLICK, 0, 0);
    EXPECT_EQ(TextOf(form->Box(1)), L" 13");
    EXPECT_EQ(form->Flow().State().periodSetting[1], 13.0f);
    ExpectShows(*form);

    SendMessageW(form->Box(1), EM_SETSEL, 0, -1);
    SendMessageW(form->Box(1), WM_CHAR, L'\b', 1);
    EXPECT_EQ(TextOf(form->Box(1)), L"");
    EXPECT_EQ(form->Flow().State().periodSetting[1], 0.0f);
}

TEST(MainformTest, ArrowsStepTheirWaveAndWrap)
{
    auto form = ShownForm();
    SendMessageW(form->DownButton(2), BM_CLICK, 0, 0);
    EXPECT_EQ(TextOf(form->Box(2)), L" 15");
    ExpectShows(*form);
    SendMessageW(form->UpButton(2), BM_CLICK, 0, 0);
    EXPECT_EQ(TextOf(form->Box(2)), L" 0");
    EXPECT_EQ(TextOf(form->Box(1)), L" 0");
    ExpectShows(*form);
    // A press is heard every time, even when it says what the last one did.
    const unsigned spoken = form->Spoken();
    SendMessageW(form->UpButton(0), BM_CLICK, 0, 0);
    SendMessageW(form->DownButton(0), BM_CLICK, 0, 0);
    SendMessageW(form->UpButton(0), BM_CLICK, 0, 0);
    EXPECT_EQ(form->Spoken(), spoken + 3);
}

std::vector<HWND> TabWalk(const Mainform& form)
{
    std::vector<HWND> walk{form.Plot()};
    for (HWND at = form.Plot();;) {
        at = GetNextDlgTabItem(form.Window(), at, FALSE);
        if (at == nullptr || at == form.Plot() || walk.size() > 40) break;
        walk.push_back(at);
    }
    return walk;
}

TEST(MainformTest, TabWalksTheControlsInTheirOrder)
{
    auto form = ShownForm();
    for (int i = 0; i < 3; ++i) Choose(*form, Caption("AddWaveMenu"));
    Choose(*form, Caption("ShowSolutionMenu"));
    const Mainform& f = *form;
    const std::vector<HWND> six = {f.Plot(),       f.Box(0),        f.UpButton(0),   f.DownButton(0), f.Box(1),
                                   f.UpButton(1),  f.DownButton(1), f.Box(2),        f.UpButton(2),   f.DownButton(2),
                                   f.DownButton(3), f.UpButton(3),  f.Box(3),        f.DownButton(4), f.UpButton(4),
                                   f.Box(4),       f.Box(5),        f.UpButton(5),   f.DownButton(5)};
    EXPECT_EQ(TabWalk(f), six);
    for (int i = 0; i < 5; ++i) Choose(*form, Caption("RemoveWaveMenu"));
    const std::vector<HWND> one = {f.Plot(), f.Box(0), f.UpButton(0), f.DownButton(0)};
    EXPECT_EQ(TabWalk(f), one);

    // The Tab key itself, through the window's message handling.
    SetFocus(form->Plot());
    MSG tab{form->Plot(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(form->PreTranslate(tab));
    EXPECT_EQ(GetFocus(), form->Box(0));
}

TEST(MainformTest, TheFocusLeavesAControlThatIsHidden)
{
    auto form = ShownForm();
    SetFocus(form->DownButton(2));
    Choose(*form, Caption("RemoveWaveMenu"));
    EXPECT_EQ(GetFocus(), form->Plot());
}

// What the About box showed while it was open.
struct AboutSeen {
    HWND main = nullptr;
    HWND up = nullptr;
    int ticks = 0;
    bool mainDisabled = false;
    std::vector<std::wstring> lines;
    RECT client{};
    UINT dpi = 0;
    bool closed = false;
} seen;

void CALLBACK AboutTick(HWND, UINT, UINT_PTR id, DWORD)
{
    const HWND box = OpenAboutBox();
    if (box == nullptr || !IsWindowVisible(box)) return;
    if (seen.ticks++ == 0) {
        seen.mainDisabled = !IsWindowEnabled(seen.main);
        for (int i = 0; i < 6; ++i) seen.lines.push_back(TextOf(GetDlgItem(box, 101 + i)));
        GetClientRect(box, &seen.client);
        seen.dpi = GetDpiForWindow(box);
        // The player clicks the main window's arrow while the box is up.
        RECT r;
        GetWindowRect(seen.up, &r);
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        INPUT click[2] = {};
        click[0].type = click[1].type = INPUT_MOUSE;
        click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, click, sizeof(INPUT));
        return;
    }
    if (seen.ticks < 6) return;  // the click has had its time
    KillTimer(nullptr, id);
    PostMessageW(box, WM_CLOSE, 0, 0);
    seen.closed = true;
}

// While the About box is open the main window takes no input; closed, the
// game is as it was.
TEST(MainformTest, AboutBoxIsModalAndShowsItsLines)
{
    auto form = ShownForm();
    SendMessageW(form->UpButton(0), BM_CLICK, 0, 0);
    seen = {};
    seen.main = form->Window();
    seen.up = form->UpButton(0);
    SetTimer(nullptr, 0, 50, AboutTick);
    Choose(*form, Caption("AboutMenu"));  // returns when the box is closed
    EXPECT_TRUE(seen.closed);
    EXPECT_TRUE(seen.mainDisabled);
    ASSERT_EQ(seen.lines.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(Narrow(seen.lines[i]), about_text::kLines[i]) << i;
    EXPECT_GE(seen.client.right, MulDiv(293, static_cast<int>(seen.dpi), 96));  // wider where a line is (tests/win/fit_test.cpp)
    EXPECT_EQ(seen.client.bottom, MulDiv(174, static_cast<int>(seen.dpi), 96));
    EXPECT_TRUE(IsWindowEnabled(form->Window()));
    EXPECT_EQ(TextOf(form->Box(0)), L" 1");
    EXPECT_EQ(OpenAboutBox(), nullptr);
}

// The help document opens in the player's browser (here a stand-in that
// stays open), and the command does not wait for it.
TEST(MainformTest, HelpOpensTheHelpDocumentAndReturnsAtOnce)
{
    const char* log = std::getenv("KYMORA_BROWSER_LOG_WINE");
    ASSERT_NE(log, nullptr);
    const std::string logPath = log;
    DeleteFileA(logPath.c_str());
    DeleteFileA((logPath + ".release").c_str());
    auto form = ShownForm();
    EXPECT_NE(GetFileAttributesW(form->HelpPath().c_str()), INVALID_FILE_ATTRIBUTES) << Narrow(form->HelpPath());
    Choose(*form, Caption("StartHelpMenu"));
    const auto read = [&] {
        std::ifstream in(logPath);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    };
    ASSERT_TRUE(PumpUntil([&] { return read().find("opened") != std::string::npos; }, 60)) << read();
    const std::string opened = read();
    EXPECT_EQ(opened.find("ended"), std::string::npos) << "the command waited for the viewer";
    EXPECT_NE(opened.find("kymora-help.html"), std::string::npos) << opened;
    std::ofstream(logPath + ".release") << "go\n";
    ExpectShows(*form);
}

// What the system showed of its own while a command ran: the first window
// of this thread besides the game's, closed once seen.
struct SystemMessage {
    HWND main = nullptr;
    std::wstring text;
} message;

BOOL CALLBACK FindMessage(HWND hwnd, LPARAM)
{
    if (hwnd == message.main || !IsWindowVisible(hwnd)) return TRUE;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        message.text += TextOf(child) + L"\n";
    }
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    return FALSE;
}

void CALLBACK MessageTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (message.text.empty()) EnumThreadWindows(GetCurrentThreadId(), FindMessage, 0);
}

// Without its help document the command leaves the message to the system,
// which says that the document is missing, and the game is as it was.
TEST(MainformTest, HelpWithoutItsDocumentLeavesTheMessageToTheSystem)
{
    auto form = ShownForm();
    const std::wstring path = form->HelpPath();
    const std::wstring aside = path + L".aside";
    ASSERT_TRUE(MoveFileW(path.c_str(), aside.c_str()));
    SendMessageW(form->UpButton(0), BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !form->Flow().Form().timerEnabled; }));  // the one tick is past
    const FormState before = form->Flow().Form();
    message = {};
    message.main = form->Window();
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, MessageTick);
    Choose(*form, Caption("StartHelpMenu"));
    PumpUntil([&] { return !message.text.empty(); }, 10);
    KillTimer(nullptr, timer);
    MoveFileW(aside.c_str(), path.c_str());
    // Wine says "File not found."; Windows names the file.
    EXPECT_FALSE(message.text.empty());
    EXPECT_TRUE(IsWindowEnabled(form->Window()));
    EXPECT_EQ(form->Flow().Form(), before);
    ExpectShows(*form);
}

TEST(MainformTest, ControlsAreNamedThroughMsaa)
{
    auto form = ShownForm();
    const auto nameOf = [](HWND hwnd) { return win::AccessibleName(hwnd); };
    EXPECT_EQ(nameOf(form->Box(0)), L"Wave 1 period");
    EXPECT_EQ(nameOf(form->Box(7)), L"Wave 2 hidden period");
    EXPECT_EQ(nameOf(form->UpButton(2)), L"Raise wave 3 period");
    EXPECT_EQ(nameOf(form->DownButton(5)), L"Lower wave 6 period");
    EXPECT_EQ(nameOf(form->Plot()), L"Difference trace");
}

// The plot's device pixels, read back from the screen, against the core's
// picture of the same state at the same scale.
void ExpectPlotIsTheCorePicture(Mainform& form)
{
    RECT client;
    GetClientRect(form.Plot(), &client);
    const int width = client.right;
    const int height = client.bottom;
    const UINT dpi = form.Dpi();
    // Away from the plot, which then shows no focus cue.
    if (GetFocus() == form.Plot()) SetFocus(form.Box(0));
    EXPECT_EQ(width, MulDiv(521, static_cast<int>(dpi), 96) - MulDiv(8, static_cast<int>(dpi), 96));
    EXPECT_EQ(height, MulDiv(209, static_cast<int>(dpi), 96) - MulDiv(16, static_cast<int>(dpi), 96));
    InvalidateRect(form.Plot(), nullptr, FALSE);
    PumpUntil([&] { return !GetUpdateRect(form.Plot(), nullptr, FALSE); });

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC screen = GetDC(form.Plot());
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC memory = CreateCompatibleDC(screen);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();

    PlotPicture picture(PixelOrder::Argb32);
    const auto expected = picture.Paint(width, height, dpi / 96.0, kPlotWidth, kPlotHeight, form.Flow().State());
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const auto* got = static_cast<const std::uint32_t*>(bits);
    std::size_t differ = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if ((got[i] & 0xffffffu) != (expected[i] & 0xffffffu) && differ++ == 0) first = i;
    }
    EXPECT_EQ(differ, 0u) << "first at (" << first % At(width) << ", " << first / At(width) << ") of " << width
                          << " x " << height << " at " << dpi << " dpi";
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(form.Plot(), screen);
}

TEST(PlotTest, MatchesTheCorePictureAtTheWindowsDpi)
{
    auto form = ShownForm();
    if (const char* expect = std::getenv("KYMORA_EXPECT_DPI")) {
        EXPECT_EQ(form->Dpi(), static_cast<UINT>(std::atoi(expect)));
    }
    SendMessageW(form->UpButton(0), BM_CLICK, 0, 0);
    ExpectPlotIsTheCorePicture(*form);
}

// Moved to a screen of another density, the window lays itself out anew
// and the plot is the core's picture at that scale.
TEST(PlotTest, MatchesTheCorePictureAfterTheDpiChanges)
{
    auto form = ShownForm();
    Choose(*form, Caption("ShowSolutionMenu"));
    for (const UINT dpi : {144u, 192u, 96u}) {
        SCOPED_TRACE(dpi);
        RECT rect{0, 0, MulDiv(536, static_cast<int>(dpi), 96), MulDiv(311, static_cast<int>(dpi), 96)};
        AdjustWindowRectExForDpi(&rect, WS_OVERLAPPEDWINDOW, TRUE, 0, dpi);
        OffsetRect(&rect, 100 - rect.left, 50 - rect.top);
        SendMessageW(form->Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&rect));
        EXPECT_EQ(form->Dpi(), dpi);
        RECT box;
        GetClientRect(form->Box(0), &box);
        EXPECT_GT(box.right, MulDiv(40, static_cast<int>(dpi), 96));
        ExpectPlotIsTheCorePicture(*form);
        SendMessageW(form->UpButton(1), BM_CLICK, 0, 0);
        ExpectPlotIsTheCorePicture(*form);
    }
}

// The load's words are said once the window is shown, and the timer ticks
// once and says nothing.
TEST(PlotTest, TheLoadIsSaidOnceShownAndTheTimerTicksOnce)
{
    GameFlow same;
    const std::string loaded = same.Load(testing::KnownDraws()).announce;
    ASSERT_FALSE(loaded.empty());
    Mainform form(GetModuleHandleW(nullptr), testing::KnownDraws());
    EXPECT_EQ(form.Spoken(), 0u) << "nothing is said before the window shows";
    form.Show(SW_SHOWNORMAL);
    EXPECT_EQ(form.Spoken(), 1u);
    EXPECT_EQ(form.LastSpoken(), Wide(loaded));
    ASSERT_TRUE(PumpUntil([&] { return !form.Flow().Form().timerEnabled; }, 20));
    EXPECT_EQ(form.Spoken(), 1u);
    // A second tick, had the timer stayed on, would pass again through the
    // flow; the timer is gone.
    EXPECT_FALSE(KillTimer(form.Window(), 1));
}

}  // namespace
}  // namespace kymora::win
