// The plug-in side: one clsPlugs object created by its ProgID and called late-bound as the
// host calls it, each method's DISPID looked up by name once and then invoked directly.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "wincom/com_owners.h"

namespace tessarin::bench {

class PluginSide {
  public:
    PluginSide() = default;
    ~PluginSide();
    PluginSide(const PluginSide&) = delete;
    PluginSide& operator=(const PluginSide&) = delete;

    // CLSIDFromProgID, CoCreateInstance and the name lookups. With a DLL path, the object comes
    // from that file's own class factory instead of the registered server, so two builds of the
    // plug-in can be timed side by side in one process.
    HRESULT create(const std::wstring& dll = std::wstring());
    // Initialize(nVersion, sUserEmail, oMessenger): its Boolean result, false on a failed call.
    bool initialize(IDispatch* messenger);
    // ParseCommand(sCommand, sCommandArg, oConversationWnd, sResult): the Boolean result and
    // the answer, which lands in a BSTR the caller keeps from call to call as a host does.
    bool parseCommand(BSTR command, BSTR argument, IDispatch* window, std::wstring* answer);
    // The same with the answer passed as a variant by reference, as a script host passes it:
    // a shape the plug-in hands to the type library's dispatch.
    bool parseCommandThroughTypeLibrary(BSTR command, BSTR argument, IDispatch* window);
    void uninitialize();

  private:
    // ParseCommand with the given [in, out] argument for sResult.
    bool callParseCommand(BSTR command, BSTR argument, IDispatch* window, const VARIANT& answer);

    Microsoft::WRL::ComPtr<IDispatch> object_;
    DISPID initialize_ = DISPID_UNKNOWN;
    DISPID parseCommand_ = DISPID_UNKNOWN;
    DISPID uninitialize_ = DISPID_UNKNOWN;
    com::Bstr email_;
    com::Bstr result_;
};

// Starts the plug-in (the registered server, or the given DLL's) over a scratch folder holding
// one VBScript file that hands each named object of the plug-in's (Helper, CommandInfo,
// RNotify) to a messenger of the bench's own, and returns those objects in the order named;
// nothing when the start fails. The folder is removed again once the plug-in has loaded it.
std::vector<Microsoft::WRL::ComPtr<IDispatch>> startWithObjects(
    PluginSide& plugin, const std::wstring& folder, const std::vector<std::wstring>& names,
    const std::wstring& dll = std::wstring());

}  // namespace tessarin::bench
