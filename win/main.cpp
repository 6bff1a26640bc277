// Kymora for Windows: creates the game's window and runs its message loop.

#include <windows.h>
#include <commctrl.h>

#include "win/mainform.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    // The system's DLLs only from the system folder.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // COM starts when first needed (win/accessibility.h).

    int result = 0;
    {
        kymora::win::Mainform form(instance);
        if (form.Window() == nullptr) return 1;
        form.Show(show);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (form.PreTranslate(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        result = static_cast<int>(msg.wParam);
    }
    return result;
}
