// The bare side: four Script Control instances driven directly, late-bound by the control's
// member ids, with no plug-in in between. It makes the calls the plug-in makes for the same
// work and nothing more: preparing the engines, loading the script folders, and one
// ParseCommand pass over every module with the reply object's puts and gets.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <wrl/client.h>

#include <string>

#include "win/bench_objects.h"

namespace tessarin::bench {

// The objects every engine is given, and the reply object's member ids.
struct EngineObjects {
    Microsoft::WRL::ComPtr<IDispatch> messenger;
    Microsoft::WRL::ComPtr<IDispatch> helper;
    Microsoft::WRL::ComPtr<PropertyBag> commandInfo;
    // What the engines are given as "CommandInfo"; the reply object itself when null.
    Microsoft::WRL::ComPtr<IDispatch> commandInfoShown;
    Microsoft::WRL::ComPtr<IDispatch> rNotify;
    DISPID complete = DISPID_UNKNOWN;
    DISPID answer = DISPID_UNKNOWN;
};

class BareEngines {
  public:
    // The objects must outlive this instance.
    explicit BareEngines(const EngineObjects& objects);
    ~BareEngines();
    BareEngines(const BareEngines&) = delete;
    BareEngines& operator=(const BareEngines&) = delete;

    // Creates four fresh controls (releasing any held) and prepares them: Language, Reset,
    // AllowUI, the four AddObject calls. Then lists, reads, decodes and adds every script file
    // of the folder: a module per VBScript and JScript file, the first PerlScript and Python
    // file into their engines' global code. S_OK, or the first failure.
    HRESULT initialize(const std::wstring& pluginDir);

    // For the profile: read the plug-in directory from the registry before every listing and
    // every file path, as the plug-in does, instead of taking the folder once.
    void readDirectoryEachTime(bool on) { readDirectoryEachTime_ = on; }

    // One dispatch pass; true when a script claimed the command. The answer is what the reply
    // object's answer member holds at the end.
    bool parseCommand(BSTR command, BSTR argument, std::wstring& answer);

  private:
    HRESULT prepare(int slot);
    HRESULT loadModules(int slot, const std::wstring& dir, const wchar_t* pattern,
                        const wchar_t* prefix);
    HRESULT loadFirstOnly(int slot, const std::wstring& dir, const wchar_t* pattern,
                          const wchar_t* prefix);
    // Empties the reply, runs the procedure in the target with a fresh argument array, and
    // reads the claim.
    bool offer(IDispatch* target, bool byValue, BSTR* texts);

    const EngineObjects& objects_;
    Microsoft::WRL::ComPtr<IDispatch> controls_[4];
    BSTR procedure_ = nullptr;
    BSTR empty_ = nullptr;
    bool readDirectoryEachTime_ = false;
};

// RegOpenKeyA, RegQueryValueExA and RegCloseKey of the host's PluginDir value.
void readPluginDirValue();

}  // namespace tessarin::bench
