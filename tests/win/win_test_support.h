#pragma once

// What the Windows window's tests share: a shown window over a game with
// known hidden periods, messages pumped until a condition holds, and the
// controls read as the player sees them.

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "win/mainform.h"

namespace kymora::win::testing {

// Handles the queued messages until `done` holds or `seconds` have passed;
// returns whether it holds.
inline bool PumpUntil(const std::function<bool()>& done, double seconds = 20.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

inline void Pump() { PumpUntil([] { return false; }, 0.05); }

inline std::wstring TextOf(HWND hwnd)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Draws that give the hidden periods of a known game, over and over.
inline std::function<float()> KnownDraws()
{
    auto next = std::make_shared<int>(0);
    return [next] {
        static constexpr float kDraws[] = {0.31f, 0.77f, 0.05f, 0.52f, 0.93f, 0.18f};
        return kDraws[(*next)++ % 6];
    };
}

inline std::unique_ptr<Mainform> ShownForm()
{
    auto form = std::make_unique<Mainform>(GetModuleHandleW(nullptr), KnownDraws());
    form->Show(SW_SHOWNORMAL);
    // Shown and painted, the plot included.
    PumpUntil([&] { return IsWindowVisible(form->Window()) && !GetUpdateRect(form->Plot(), nullptr, FALSE); });
    return form;
}

}  // namespace kymora::win::testing
