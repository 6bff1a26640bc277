// The program file as Windows reads it: its version record and its icon,
// read from the built Kymora.exe, and the icon against the images it is
// drawn from.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "win/text.h"

namespace kymora::win {
namespace {

// Checks two resources of the built program without running it. One test queries the version
// record, comparing its binary numbers and its named strings with fixed values. The other walks
// the icon group, makes an icon from each entry and turns it into a list of pixels with Drawn; the
// 4-bit ones must equal the lists ReadXpm makes from the XPM drawings, so both helpers share one
// pixel form. Paths come from the environment variables KYMORA_EXE and KYMORA_ICONS, and an unset
// one fails the test at an assertion.
std::wstring BuiltProgram()
{
    const char* path = std::getenv("KYMORA_EXE");
    return path != nullptr ? Wide(path) : std::wstring();
}

TEST(ResourceTest, VersionRecordOfTheProgramFile)
{
    const std::wstring exe = BuiltProgram();
    ASSERT_FALSE(exe.empty());
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> data(size);
    // The later queries return pointers into this buffer and copy nothing, so it has to outlive
    // each use of them.
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, data.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The high word is the major number and the low word the minor, so 0x00010001 is 1.1; the
    // string form below is written 1.01, and a version change touches both.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010001u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010001u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // Looks up one string in the block for language 0409 and code page 04B0. A missing name gives
    // "(none)", so the comparison fails with a readable value instead of reading through a null
    // pointer.
    const auto value = [&](const wchar_t* name) {
        wchar_t* text = nullptr;
        UINT n = 0;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&text), &n) || text == nullptr) {
            return std::string("(none)");
        }
        return Narrow(text);
    };
    EXPECT_EQ(value(L"FileVersion"), "1.01");
    EXPECT_EQ(value(L"ProductVersion"), "1.01");
    EXPECT_EQ(value(L"ProductName"), "Kymora");
    EXPECT_EQ(value(L"InternalName"), "Kymora");
    EXPECT_EQ(value(L"OriginalFilename"), "Diduru.vad");
    EXPECT_EQ(value(L"CompanyName"), KYMORA_COMPANY_NAME);
    EXPECT_EQ(value(L"FileDescription"), "Kymora");
    EXPECT_EQ(value(L"LegalCopyright"), KYMORA_LEGAL_COPYRIGHT);
}

// An XPM image's pixels as 0xRRGGBB, -1 where it is transparent.
std::vector<long> ReadXpm(const std::string& path, int& size)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::vector<std::string> strings;
    // Takes the quoted strings in file order and ignores the C code around them: first the header,
    // then one string per colour, then one per pixel row. Escaped quotes are not handled.
    const std::regex quoted("\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator(); ++it) {
        strings.push_back((*it)[1]);
    }
    std::istringstream header(strings.at(0));
    int width = 0, height = 0, colours = 0, cpp = 0;
    header >> width >> height >> colours >> cpp;
    std::map<std::string, long> table;
    for (int i = 1; i <= colours; ++i) {
        const std::string& line = strings.at(static_cast<std::size_t>(i));
        // The colour is what follows the last space, with its first character skipped: "#FF8000"
        // is read from "FF8000" as 0xFF8000. Named colours other than None are not understood.
        const std::string value = line.substr(line.rfind(' ') + 1);
        table[line.substr(0, static_cast<std::size_t>(cpp))] =
            value == "None" ? -1 : std::strtol(value.c_str() + 1, nullptr, 16);
    }
    std::vector<long> pixels;
    for (int y = 0; y < height; ++y) {
        const std::string& row = strings.at(static_cast<std::size_t>(1 + colours + y));
        for (int x = 0; x < width; ++x) {
            // Each pixel is a key of cpp characters, so with cpp 2 pixel 3 starts at character 6.
            // A key missing from the table throws instead of passing as some colour.
            pixels.push_back(table.at(row.substr(static_cast<std::size_t>(x * cpp), static_cast<std::size_t>(cpp))));
        }
    }
    size = width;
    return pixels;
}

// The icon drawn on two backgrounds: where both show the background it is
// transparent, elsewhere its colour.
std::vector<long> Drawn(HICON icon, int size)
{
    std::vector<long> result(static_cast<std::size_t>(size * size));
    std::vector<std::uint32_t> onBlack, onWhite;
    // One background is not enough: an opaque black pixel on black looks like a transparent one.
    // On white it stays 0 while a transparent pixel turns 0xffffff, which tells them apart.
    for (const COLORREF background : {RGB(0, 0, 0), RGB(255, 255, 255)}) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = size;
        // A negative height puts the top row first in memory, the same order in which ReadXpm
        // lists its rows.
        info.bmiHeader.biHeight = -size;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        const HDC dc = CreateCompatibleDC(nullptr);
        const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, size, size};
        const HBRUSH brush = CreateSolidBrush(background);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
        // GDI may batch its drawing, so it is flushed before the pixels are read straight from
        // memory.
        GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits);
        (background == 0 ? onBlack : onWhite).assign(p, p + size * size);
        // The bitmap must be out of the DC before it can be deleted, and its pixels go with it,
        // which is why they were copied first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    for (std::size_t i = 0; i < result.size(); ++i) {
        // The top byte of each pixel is masked off because it is no part of the colour; what
        // remains is 0xRRGGBB, as in ReadXpm.
        const bool transparent = (onBlack[i] & 0xffffffu) == 0 && (onWhite[i] & 0xffffffu) == 0xffffffu;
        result[i] = transparent ? -1 : static_cast<long>(onBlack[i] & 0xffffffu);
    }
    return result;
}

#pragma pack(push, 2)
// One entry of the icon group as stored, 14 bytes long. With default packing the DWORD would round
// the size up to 16, and entries[1] would be read two bytes too late.
struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// The icon holds the two 16-colour drawings, each as drawn, and the SVG's
// images in 32-bit colour at every size from 16 to 256 px.
TEST(ResourceTest, IconOfTheProgramFileForEveryDpi)
{
    const std::wstring exe = BuiltProgram();
    const char* icons = std::getenv("KYMORA_ICONS");
    ASSERT_NE(icons, nullptr);
    // Maps the file for its resources without running its code. The resource pointers below stay
    // valid until FreeLibrary.
    const HMODULE file = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(file, nullptr);
    const HRSRC group = FindResourceW(file, MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON));
    ASSERT_NE(group, nullptr);
    const auto* header = static_cast<const WORD*>(LockResource(LoadResource(file, group)));
    // The group starts with three WORDs, the third being the number of entries, so the entries
    // begin at byte 6.
    const auto* entries = reinterpret_cast<const GroupEntry*>(header + 3);
    std::map<int, std::vector<int>> sizesByBits;
    for (int i = 0; i < header[2]; ++i) {
        const GroupEntry& entry = entries[i];
        // A byte cannot hold 256, so the format stores that width as 0.
        const int size = entry.width == 0 ? 256 : entry.width;
        SCOPED_TRACE(std::to_string(size) + " px, " + std::to_string(entry.bitCount) + " bits");
        sizesByBits[entry.bitCount].push_back(size);
        EXPECT_EQ(entry.height, entry.width);
        const HRSRC image = FindResourceW(file, MAKEINTRESOURCEW(entry.id), reinterpret_cast<LPCWSTR>(RT_ICON));
        ASSERT_NE(image, nullptr);
        auto* bits = static_cast<BYTE*>(LockResource(LoadResource(file, image)));
        // Asking for the entry's own size keeps the image unscaled, which the exact pixel
        // comparison needs.
        const HICON icon = CreateIconFromResourceEx(bits, SizeofResource(file, image), TRUE, 0x00030000, size, size, 0);
        ASSERT_NE(icon, nullptr);
        const std::vector<long> drawn = Drawn(icon, size);
        DestroyIcon(icon);
        if (entry.bitCount == 4) {
            EXPECT_EQ(entry.colours, 16);
            int width = 0;
            EXPECT_EQ(drawn, ReadXpm(std::string(icons) + "\\kymora-" + std::to_string(size) + ".xpm", width));
        } else {
            // The monitor in the middle, and nothing at the corners.
            EXPECT_NE(drawn[static_cast<std::size_t>(size * size / 2 + size / 2)], -1);
            EXPECT_EQ(drawn[0], -1);
            EXPECT_EQ(drawn.back(), -1);
        }
    }
    // The lists follow the order of entries in the group, so reordering the images fails here as
    // surely as dropping one.
    EXPECT_EQ(sizesByBits[4], (std::vector<int>{32, 16}));
    EXPECT_EQ(sizesByBits[32], (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
    FreeLibrary(file);
}

}  // namespace
}  // namespace kymora::win
