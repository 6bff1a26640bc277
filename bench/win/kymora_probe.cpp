// The game's window, started as Kymora.exe starts it, ending after its
// first painted frame (the plot included).
//   win_kymora_probe <file for the peak memory>
#include <windows.h>
#include <commctrl.h>

#include "bench/win/first_frame.h"
#include "win/mainform.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command, int show)
{
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    kymora::win::Mainform form(instance);
    form.Show(show);
    return kymora::bench::RunUntilPainted(form.Window(), form.Plot(), command);
}
