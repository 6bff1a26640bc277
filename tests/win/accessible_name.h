#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>

#include "win/accessibility.h"

namespace kymora::win {

// The name MSAA gives the control `hwnd`, as a screen reader reads it; empty
// when it gives none.
inline std::wstring AccessibleName(HWND hwnd)
{
    IAccessible* object = nullptr;
    std::wstring name;
    if (SUCCEEDED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                             reinterpret_cast<void**>(&object)))) {
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR text = nullptr;
        if (SUCCEEDED(object->get_accName(self, &text)) && text != nullptr) name = text;
        SysFreeString(text);
        object->Release();
    }
    return name;
}

}  // namespace kymora::win
