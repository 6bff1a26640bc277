// Start-up to the first painted frame and peak memory of the game beside
// the empty window, measured in one run and printed as ratios.
//
//   win_startup_compare [--runs N] <win_kymora_probe.exe> <win_empty_window_controls.exe>
//                       [<win_empty_window.exe>]
//
// The targets are against the empty window that loads the common controls 6,
// as every window with a native control must: start-up within 1.15 of it,
// memory within 1.10.  A third program, the same empty window without the
// common controls, is measured in the same turns and its ratios printed for
// reference: they show what the common controls' own load costs.
//
// The time is from just before CreateProcess to the moment the probe saw its
// first frame painted (bench/win/first_frame.h).  The two run in turns, N
// times each after one warm-up of each; the medians are compared.  Exits 1 when a ratio is over its target.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr double kTimeTarget = 1.15;
constexpr double kMemoryTarget = 1.10;

struct Launch {
    double milliseconds = 0;
    double peakWorkingSetMb = 0;
    double peakPrivateMb = 0;
};

bool Run(const std::wstring& program, Launch& launch)
{
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring out = std::wstring(dir) + L"kymora_startup_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    DeleteFileW(out.c_str());
    std::wstring command = L"\"" + program + L"\" " + out;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    LARGE_INTEGER started{};
    QueryPerformanceCounter(&started);
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!ended) return false;
    long long frame = 0;
    unsigned long long workingSet = 0, privateBytes = 0;
    FILE* in = _wfopen(out.c_str(), L"r");
    if (in == nullptr) return false;
    const bool read = std::fscanf(in, "%lld %llu %llu", &frame, &workingSet, &privateBytes) == 3;
    std::fclose(in);
    if (!read || frame < started.QuadPart) return false;
    // The counter is the system's, the same in every process.
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    launch.milliseconds = static_cast<double>(frame - started.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
    DeleteFileW(out.c_str());
    launch.peakWorkingSetMb = static_cast<double>(workingSet) / 1048576.0;
    launch.peakPrivateMb = static_cast<double>(privateBytes) / 1048576.0;
    return true;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    int runs = 9;
    int first = 1;
    if (argc > 2 && std::wcscmp(argv[1], L"--runs") == 0) {
        runs = std::max(1, _wtoi(argv[2]));
        first = 3;
    }
    const int count = argc - first;
    if (count != 2 && count != 3) {
        std::fprintf(stderr,
                     "usage: win_startup_compare [--runs N] <game probe> <empty window with the common controls> "
                     "[<empty window>]\n");
        return 2;
    }
    std::wstring programs[3];
    for (int p = 0; p < count; ++p) programs[p] = argv[first + p];
    std::vector<double> ms[3], ws[3], priv[3];
    for (int i = -1; i < runs; ++i) {
        for (int p = 0; p < count; ++p) {
            Launch launch;
            if (!Run(programs[p], launch)) {
                std::fprintf(stderr, "a start of program %d failed\n", p);
                return 2;
            }
            if (i < 0) continue;  // warm-up
            ms[p].push_back(launch.milliseconds);
            ws[p].push_back(launch.peakWorkingSetMb);
            priv[p].push_back(launch.peakPrivateMb);
        }
    }
    const char* names[3] = {"game", "empty + cc 6", "empty window"};
    std::printf("%-14s %14s %18s %18s\n", "", "first frame ms", "peak working MB", "peak private MB");
    for (int p = 0; p < count; ++p) {
        std::printf("%-14s %14.1f %18.2f %18.2f\n", names[p], Median(ms[p]), Median(ws[p]), Median(priv[p]));
    }
    const double ratios[3] = {Median(ms[0]) / Median(ms[1]), Median(ws[0]) / Median(ws[1]),
                              Median(priv[0]) / Median(priv[1])};
    const char* what[3] = {"start-up to the first frame", "peak working set", "peak private bytes"};
    bool met = true;
    for (int r = 0; r < 3; ++r) {
        const double target = r == 0 ? kTimeTarget : kMemoryTarget;
        const bool ok = ratios[r] <= target;
        met = met && ok;
        std::printf("ratio %-28s %.3f (target <= %.2f) %s\n", what[r], ratios[r], target, ok ? "met" : "MISSED");
    }
    if (count == 3) {
        const double reference[3] = {Median(ms[0]) / Median(ms[2]), Median(ws[0]) / Median(ws[2]),
                                     Median(priv[0]) / Median(priv[2])};
        for (int r = 0; r < 3; ++r) {
            std::printf("for reference, against the empty window without them: %-28s %.3f\n", what[r],
                        reference[r]);
        }
    }
    return met ? 0 : 1;
}
