#pragma once

// What both start-up probes do once their window is up: wait until the
// window (and the plot, where there is one) has been painted, then write
// the moment of that frame and the process's peak memory to the file named
// on the command line and end at once, as the Linux probes do: what a
// program does when it closes is not part of its start-up.

#include <windows.h>
#include <psapi.h>

#include <cstdio>

namespace kymora::bench {

// Runs the message loop until `painted` has no part left to paint, then
// writes "<performance counter> <peak working set> <peak private bytes>" to
// `out` and ends the process.
inline int RunUntilPainted(HWND window, HWND painted, const wchar_t* out)
{
    MSG msg;
    for (;;) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return 1;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (IsWindowVisible(window) && !GetUpdateRect(painted, nullptr, FALSE) &&
            !GetUpdateRect(window, nullptr, FALSE)) {
            break;
        }
        WaitMessage();
    }
    GdiFlush();
    LARGE_INTEGER frame{};
    QueryPerformanceCounter(&frame);
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    if (FILE* f = _wfopen(out, L"w")) {
        std::fprintf(f, "%lld %llu %llu\n", static_cast<long long>(frame.QuadPart),
                     static_cast<unsigned long long>(counters.PeakWorkingSetSize),
                     static_cast<unsigned long long>(counters.PeakPagefileUsage));
        std::fclose(f);
    }
    TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}

}  // namespace kymora::bench
