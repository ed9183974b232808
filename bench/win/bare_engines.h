// The bare side: four Script Control instances driven directly, late-bound by the control's
// member ids, with no plug-in in between. It makes the calls the plug-in's rules prescribe for
// the same work and nothing more: preparing the engines, loading the script folders with a
// read of the plug-in directory before every listing and every path, and one ParseCommand pass
// over every module of both collections (global modules included) and through the PerlScript
// and Python engines as a whole, emptying and reading the reply object in plain memory.
// Variants that do more (late-bound reply calls, the registry read as open, query and close)
// or less (no registry) are there to be reported beside it, each under its own label.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "wincom/com_owners.h"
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

// How the bare pass reaches the reply object's complete and answer members.
enum class ReplyAccess {
    PlainMemory,  // as the plug-in reaches its own reply objects: member writes and reads
    LateBound,    // a put of each member and a get of complete per run, through IDispatch
};

// How the bare loading reads PluginDir before every listing and every file path.
enum class DirectoryReads {
    HeldKey,       // the key opened once per initialize, one query per listing and path
    OpenEachTime,  // RegOpenKeyA, RegQueryValueExA and RegCloseKey per listing and path
    None,          // the folder taken once, no registry at all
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

    void setDirectoryReads(DirectoryReads reads) { directoryReads_ = reads; }
    // The floor of a pass: the modules enumerated once after loading and kept, so a pass makes
    // only the calls no implementation can avoid (the runs and their argument arrays).
    void setKeepModuleList(bool keep) { keepModuleList_ = keep; }
    void setReplyAccess(ReplyAccess access) { replyAccess_ = access; }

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
    bool offer(IDispatch* target, bool byValue, com::Bstr* texts);
    void emptyReply();
    bool claimed();
    // The read of PluginDir before a listing or a path, as directoryReads_ says.
    void readDirectory();

    const EngineObjects& objects_;
    Microsoft::WRL::ComPtr<IDispatch> controls_[4];
    com::Bstr procedure_;
    com::Bstr empty_;
    DirectoryReads directoryReads_ = DirectoryReads::HeldKey;
    ReplyAccess replyAccess_ = ReplyAccess::PlainMemory;
    HKEY heldKey_ = nullptr;  // open only inside initialize
    bool keepModuleList_ = false;
    std::vector<Microsoft::WRL::ComPtr<IDispatch>> keptModules_[2];  // VBScript, JScript
    bool modulesKept_ = false;
};

// RegOpenKeyA, RegQueryValueExA and RegCloseKey of the host's PluginDir value.
void readPluginDirValue();

}  // namespace tessarin::bench
