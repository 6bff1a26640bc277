/*
 * Answers assistive technology in two ways: a WM_GETOBJECT request gets the system's accessible
 * object wrapped in one that puts in its own name, description, role and press action, and an
 * announcement goes out as a UI Automation notification event. The DLL functions behind both are
 * looked up once, on first use, and kept in function-local statics; where one is missing, the
 * request ends in 0 or false. NameControl subclasses a control so that its requests take the same
 * path through AccessibleObject. The text functions run at each query, so whatever they capture
 * must live as long as a client may hold the object.
 */
#include "win/accessibility.h"

#include <commctrl.h>
#include <oleacc.h>

#include <memory>
#include <utility>

namespace kymora::win {
namespace {

// MSAA's and OLE's functions, loaded when assistive technology first asks:
// a game played without it never loads them.
template <typename Function>
Function Find(HMODULE module, const char* name)
{
    // A null module gives a null function, so a failed load needs no check at the callers. The
    // step through void* avoids GCC's warning about casts between unlike function types.
    return module == nullptr ? nullptr
                             : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

struct Ole {
    decltype(&CreateStdAccessibleObject) createStd = nullptr;
    decltype(&LresultFromObject) lresultFromObject = nullptr;
    decltype(&SysAllocStringLen) allocStringLen = nullptr;
    decltype(&SysFreeString) freeString = nullptr;
    // All four or nothing: Bstr calls allocStringLen without a check, so this must have held
    // before any text is handed out.
    bool Ready() const { return createStd && lresultFromObject && allocStringLen && freeString; }
};

const Ole& Functions()
{
    // The initializer runs once, so a failed load is remembered and not tried again. The modules
    // are not freed, which keeps the pointers valid.
    static const Ole ole = [] {
        Ole f;
        const HMODULE oleacc = LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        const HMODULE oleaut = LoadLibraryExW(L"oleaut32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        f.createStd = Find<decltype(f.createStd)>(oleacc, "CreateStdAccessibleObject");
        f.lresultFromObject = Find<decltype(f.lresultFromObject)>(oleacc, "LresultFromObject");
        f.allocStringLen = Find<decltype(f.allocStringLen)>(oleaut, "SysAllocStringLen");
        f.freeString = Find<decltype(f.freeString)>(oleaut, "SysFreeString");
        return f;
    }();
    return ole;
}

// The caller owns the result. An empty text still gives a non-null, zero-length BSTR, so null
// means that the allocation failed.
BSTR Bstr(const std::wstring& text)
{
    return Functions().allocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// CHILDID_SELF is 0: VT_I4 with 0 is the control itself, while VT_I4 with 3, or a VARIANT of
// another type, goes to the system's object.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// COM objects are destroyed through Release, never through a pointer to
// their interface.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The system's accessible object of a control, with our name, description
// and role; everything else is the system's.
class NamedAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to `inner` without an AddRef; the last Release gives it
    // back.
    NamedAccessible(IAccessible* inner, AccessibleText text) : inner_(inner), text_(std::move(text)) {}
    NamedAccessible(const NamedAccessible&) = delete;
    NamedAccessible& operator=(const NamedAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (out == nullptr) return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three ids.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kIidAccessible) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // IEnumVARIANT, IOleWindow and the like come from the system's object.
        return inner_->QueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The result is kept in a local because refs_ is gone after `delete this`, and because
        // another thread may change the count in between.
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) {
            inner_->Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return inner_->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override { return inner_->GetTypeInfo(i, l, t); }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override
    {
        return inner_->GetIDsOfNames(r, n, c, l, d);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e,
                                     UINT* a) override
    {
        return inner_->Invoke(d, r, l, f, p, v, e, a);
    }

    // IAccessible: our three answers
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        if (name == nullptr) return E_POINTER;
        // The function is called on every query, so the client hears the name as it is now. The
        // BSTR then belongs to the client.
        if (!IsSelf(child) || !text_.name) return inner_->get_accName(child, name);
        *name = Bstr(text_.name());
        return *name != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        if (description == nullptr) return E_POINTER;
        if (!IsSelf(child) || !text_.description) return inner_->get_accDescription(child, description);
        *description = Bstr(text_.description());
        return *description != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (role == nullptr) return E_POINTER;
        if (!IsSelf(child) || text_.role == 0) return inner_->get_accRole(child, role);
        role->vt = VT_I4;
        role->lVal = text_.role;
        return S_OK;
    }

    // IAccessible: the system's
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override { return inner_->get_accParent(p); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* n) override { return inner_->get_accChildCount(n); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** p) override { return inner_->get_accChild(c, p); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* v) override { return inner_->get_accValue(c, v); }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT c, VARIANT* s) override { return inner_->get_accState(c, s); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* h) override { return inner_->get_accHelp(c, h); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* f, VARIANT c, long* t) override
    {
        return inner_->get_accHelpTopic(f, c, t);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* k) override
    {
        return inner_->get_accKeyboardShortcut(c, k);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* c) override { return inner_->get_accFocus(c); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* c) override { return inner_->get_accSelection(c); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* a) override
    {
        return inner_->get_accDefaultAction(c, a);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long f, VARIANT c) override { return inner_->accSelect(f, c); }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT c) override
    {
        return inner_->accLocation(x, y, w, h, c);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long d, VARIANT s, VARIANT* e) override { return inner_->accNavigate(d, s, e); }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* c) override { return inner_->accHitTest(x, y, c); }
    // The system's action goes first and `press` is the fallback, so that a control whose own
    // action works is not pressed twice. A failure for the control itself turns into S_OK once
    // `press` has run; the same failure for a child is returned as it is.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override
    {
        const HRESULT done = inner_->accDoDefaultAction(c);
        if (FAILED(done) && IsSelf(c) && text_.press) {
            text_.press();
            return S_OK;
        }
        return done;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR n) override { return inner_->put_accName(c, n); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR v) override { return inner_->put_accValue(c, v); }

private:
    // Private, so that the object can be neither put on the stack nor deleted from outside.
    ~NamedAccessible() = default;

    // Starts at 1 for the creator's reference, which AccessibleObject gives back.
    LONG refs_ = 1;
    IAccessible* inner_;
    AccessibleText text_;
};

// A subclass is identified by its procedure and this id together, so setting and removing it must
// use the same pair.
constexpr UINT_PTR kNameSubclass = 0x4b796d;

// `data` is the string allocated in NameControl; the subclass owns it until WM_NCDESTROY.
LRESULT CALLBACK NamedControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* name = reinterpret_cast<std::wstring*>(data);
    switch (message) {
    case WM_GETOBJECT: {
        AccessibleText text;
        // The function holds its own copy, since a client may keep the accessible object after the
        // control is destroyed and `name` deleted.
        const std::wstring copy = *name;
        text.name = [copy] { return copy; };
        // A push button's action is its click, as Windows' own object does it.
        wchar_t cls[16] = {};
        // A class name too long for the buffer is cut to 15 characters, which cannot match the six
        // of "Button".
        GetClassNameW(hwnd, cls, 16);
        // Posted rather than sent, so that the client's call returns without waiting for the
        // click's handler, which may open a modal window.
        if (lstrcmpiW(cls, WC_BUTTONW) == 0) text.press = [hwnd] { PostMessageW(hwnd, BM_CLICK, 0, 0); };
        // 0 means that no object was made, for instance for another object id; the control's
        // default handling then answers.
        if (const LRESULT answer = AccessibleObject(hwnd, wParam, lParam, text); answer != 0) return answer;
        break;
    }
    case WM_NCDESTROY:
        // The subclass goes before its string does, and the message still travels on to the
        // control below.
        RemoveWindowSubclass(hwnd, NamedControlProc, kNameSubclass);
        delete name;
        break;
    default: break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

// COM, like MSAA, is loaded the first time it is needed: ole32 and what it
// pulls in are not part of a start-up.
void EnsureCom()
{
    // Runs once in the process, on the first thread that calls, so all callers must be on that
    // thread. The result is not acted on: where COM was already started, the call may report
    // failure although COM is usable.
    static const HRESULT started = [] {
        const HMODULE ole32 = LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        const auto initialize = Find<decltype(&CoInitializeEx)>(ole32, "CoInitializeEx");
        return initialize == nullptr ? E_FAIL
                                     : initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    }();
    (void)started;
}

LRESULT AccessibleObject(HWND hwnd, WPARAM wParam, LPARAM lParam, const AccessibleText& text)
{
    // OBJID_CLIENT is -4. A 64-bit lParam may arrive as 0x00000000FFFFFFFC, so only its low 32
    // bits are compared.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT) return 0;
    const Ole& ole = Functions();
    if (!ole.Ready()) return 0;
    // Marshalling the answer needs COM on this thread.
    EnsureCom();
    IAccessible* inner = nullptr;
    if (FAILED(ole.createStd(hwnd, OBJID_CLIENT, kIidAccessible, reinterpret_cast<void**>(&inner))) ||
        inner == nullptr) {
        return 0;
    }
    // The wrapper copies `text`, so the caller's may be a local, and takes over the reference in
    // `inner`.
    auto* named = new NamedAccessible(inner, text);
    const LRESULT answer = ole.lresultFromObject(kIidAccessible, wParam, static_cast<IAccessible*>(named));
    // On success LresultFromObject has arranged its own hold on the object; on failure this drops
    // the last reference and destroys both objects. Its error codes are not 0, so callers return
    // them as the answer.
    named->Release();
    return answer;
}

void NameControl(HWND hwnd, std::wstring name)
{
    // Once the subclass is set, WM_NCDESTROY frees the string; if setting it fails, that never
    // comes, so it is deleted here. Call this once for each control, as a second call would
    // replace the stored pointer.
    auto* kept = new std::wstring(std::move(name));
    if (!SetWindowSubclass(hwnd, NamedControlProc, kNameSubclass, reinterpret_cast<DWORD_PTR>(kept))) delete kept;
}

namespace {

// The few declarations of UI Automation's provider API that are needed,
// looked up at run time: the program starts where it is missing.
enum NotificationKindValue { kNotificationActionCompleted = 2 };
enum NotificationProcessingValue { kNotificationImportantMostRecent = 1 };
using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND, IUnknown**);
using RaiseNotificationEvent = HRESULT(WINAPI*)(IUnknown*, int, int, BSTR, BSTR);

struct UiaFunctions {
    HostProviderFromHwnd hostProvider = nullptr;
    RaiseNotificationEvent raise = nullptr;
};

const UiaFunctions& Uia()
{
    static const UiaFunctions functions = [] {
        UiaFunctions f;
        HMODULE core = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (core == nullptr) return f;
        f.hostProvider =
            reinterpret_cast<HostProviderFromHwnd>(reinterpret_cast<void*>(GetProcAddress(core, "UiaHostProviderFromHwnd")));
        f.raise = reinterpret_cast<RaiseNotificationEvent>(
            reinterpret_cast<void*>(GetProcAddress(core, "UiaRaiseNotificationEvent")));
        // Both or neither: AnnounceToScreenReader tests `raise` alone before it calls
        // hostProvider.
        if (f.hostProvider == nullptr || f.raise == nullptr) f = {};
        return f;
    }();
    return functions;
}

}  // namespace

bool AnnounceToScreenReader(HWND hwnd, const std::wstring& text)
{
    const UiaFunctions& uia = Uia();
    if (uia.raise == nullptr || !Functions().Ready()) return false;
    EnsureCom();
    IUnknown* provider = nullptr;
    if (FAILED(uia.hostProvider(hwnd, &provider)) || provider == nullptr) return false;
    BSTR said = Bstr(text);
    // The activity id groups announcements: under ImportantMostRecent a newer one may displace an
    // earlier one of the same id still waiting to be spoken.
    BSTR activity = Bstr(L"Kymora.Announcement");
    const HRESULT hr = uia.raise(provider, kNotificationActionCompleted, kNotificationImportantMostRecent, said, activity);
    // The event call does not take over the strings, so they are freed whatever its result;
    // SysFreeString accepts null.
    Functions().freeString(activity);
    Functions().freeString(said);
    provider->Release();
    // True means that the event was raised, not that a reader spoke it.
    return SUCCEEDED(hr);
}

}  // namespace kymora::win
