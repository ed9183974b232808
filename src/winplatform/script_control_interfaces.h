// The Script Control's own (dual) interfaces, as the control publishes them: the control, its
// module collection, a module and the error object. Only their identities and the order of their
// methods matter here; the plug-in calls the members it needs through them, and falls back on
// the late-bound calls by member id (script_control_ids.h) where an object lacks them.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace tessarin::win::control {

inline constexpr IID kIScriptControl = {
    0x0E59F1D3, 0x1FBE, 0x11D0, {0x8F, 0xF2, 0x00, 0xA0, 0xD1, 0x00, 0x38, 0xBC}};
inline constexpr IID kIScriptModuleCollection = {
    0x70841C6F, 0x067D, 0x11D0, {0x95, 0xD8, 0x00, 0xA0, 0x24, 0x63, 0xAB, 0x28}};
inline constexpr IID kIScriptModule = {
    0x70841C70, 0x067D, 0x11D0, {0x95, 0xD8, 0x00, 0xA0, 0x24, 0x63, 0xAB, 0x28}};
inline constexpr IID kIScriptError = {
    0x70841C78, 0x067D, 0x11D0, {0x95, 0xD8, 0x00, 0xA0, 0x24, 0x63, 0xAB, 0x28}};

struct IScriptError : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Number(LONG* number) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Source(BSTR* source) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Description(BSTR* description) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HelpFile(BSTR* file) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HelpContext(LONG* context) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Text(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Line(LONG* line) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Column(LONG* column) = 0;
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;
};

struct IScriptModule : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CodeObject(IDispatch** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Procedures(IDispatch** procedures) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddCode(BSTR code) = 0;
    virtual HRESULT STDMETHODCALLTYPE Eval(BSTR expression, VARIANT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExecuteStatement(BSTR statement) = 0;
    virtual HRESULT STDMETHODCALLTYPE Run(BSTR procedure, SAFEARRAY** parameters,
                                          VARIANT* result) = 0;
};

struct IScriptModuleCollection : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** walker) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, IScriptModule** module) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Add(BSTR name, VARIANT* object, IScriptModule** module) = 0;
};

struct IScriptControl : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Language(BSTR* language) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Language(BSTR language) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_State(LONG* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_State(LONG state) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_SitehWnd(LONG window) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SitehWnd(LONG* window) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Timeout(LONG* milliseconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Timeout(LONG milliseconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AllowUI(VARIANT_BOOL* allow) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AllowUI(VARIANT_BOOL allow) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_UseSafeSubset(VARIANT_BOOL* safe) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_UseSafeSubset(VARIANT_BOOL safe) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Modules(IScriptModuleCollection** modules) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Error(IScriptError** error) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CodeObject(IDispatch** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Procedures(IDispatch** procedures) = 0;
    virtual HRESULT STDMETHODCALLTYPE _AboutBox() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddObject(BSTR name, IDispatch* object,
                                                VARIANT_BOOL addMembers) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddCode(BSTR code) = 0;
    virtual HRESULT STDMETHODCALLTYPE Eval(BSTR expression, VARIANT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExecuteStatement(BSTR statement) = 0;
    virtual HRESULT STDMETHODCALLTYPE Run(BSTR procedure, SAFEARRAY** parameters,
                                          VARIANT* result) = 0;
};

}  // namespace tessarin::win::control
