// The plug-in object of the portable core: start-up and shut-down, script loading, publishing,
// dispatch of commands, tags and notifications, and the reports of script errors. The COM
// object (comserver/com_plugs.h) owns it through a shared pointer, because the engines' error
// handlers reach it through a weak one, and converts the host's arguments into what its host
// methods take. It keeps no reference to itself: the COM object's reference for the length of
// each host call keeps it alive when a nested call releases the host's last one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/registry.h"
#include "platform/failure.h"
#include "platform/script_engine.h"
#include "platform/script_languages.h"
#include "platform/script_object.h"
#include "platform/text.h"
#include "plugin/plugin_platform.h"
#include "scriptobjects/command_tag_cls.h"
#include "scriptobjects/helper.h"
#include "scriptobjects/rnotify_cls.h"

namespace tessarin::plugin {

// The engines of the four members, in the order of the language table; an entry is empty
// where its member is.
using Engines = std::array<ScriptEnginePtr, kLanguageCount>;

// A language left out at the start-up, and the script files its folder holds.
struct LeftOutFiles {
    const ScriptLanguage* language;
    Text folder;
    std::size_t count;
};

// Which reply object and answer member a dispatch pass uses.
enum class ReplyKind { CommandInfo, RNotify };

class PlugCore : public std::enable_shared_from_this<PlugCore> {
  public:
    explicit PlugCore(PluginPlatform platform);
    ~PlugCore();
    PlugCore(const PlugCore&) = delete;
    PlugCore& operator=(const PlugCore&) = delete;

    // The host's methods (host_methods.cpp), the one place where each one's failure style is
    // decided. The arguments of the three dispatch methods go to every script as they are: a
    // script's change to one is seen by the scripts asked after it, not by the host.
    //
    // These always answer and never throw; what fails inside them the host does not see.
    // Initialize: false when the start-up failed (the user has been shown why).
    bool Initialize(const HostObjectPtr& oMessenger) noexcept;
    // Always true.
    bool GetPublishInfo(Text& sPluginName, std::int32_t& nCommandCount,
                        std::int32_t& nTagCount) noexcept;
    // {sCommand, sCommandArg}; true when a script claimed the command, sResult its answer.
    bool ParseCommand(ScriptArguments& arguments, Text& sResult) noexcept;
    // {sTag}.
    bool ParseTag(ScriptArguments& arguments, Text& sResult) noexcept;
    // {sNotifyCode, sText, sContactName}.
    bool ReceiveNotify(ScriptArguments& arguments, Text& sTextToSend) noexcept;

    // These let their failure out as a Failure, for the host to see as an error: an index that
    // names no entry, a failing step of the shut-down.
    void GetPublishCommandInfo(std::int32_t nCommandIdx, Text& sName, Text& sValue, Text& sHelp);
    void GetPublishTagInfo(std::int32_t nTagIdx, Text& sName, Text& sValue);
    void Uninitialize();

    // The Error event handler (myPlugVbs_Error ...) of the engine in the language's member;
    // throws on a failing step.
    void reportScriptError(const ScriptLanguage& language);

  private:
    // The host methods' work, each of which may throw.
    bool startUp(const HostObjectPtr& oMessenger);
    bool publish(Text& sPluginName, std::int32_t& nCommandCount, std::int32_t& nTagCount);
    void commandEntry(std::int32_t nCommandIdx, Text& sName, Text& sValue, Text& sHelp);
    void tagEntry(std::int32_t nTagIdx, Text& sName, Text& sValue);
    bool dispatch(const Text& procedure, ScriptArguments& arguments, ReplyKind kind,
                  Text& answerOut);
    void shutDown();

    // Start-up.
    // With installedOnly, an engine that cannot be created or whose Language is refused is
    // left out: its member and its entry in engines stay empty.
    void setUp(const HostObjectPtr& oMessenger, Engines& engines, bool installedOnly);
    void prepare(ScriptEngine& engine);
    bool failStartUp(const Failure& failure);
    void reportLeftOut(const std::vector<LeftOutFiles>& leftOut);

    // Loading; a failure that is not a compile error is thrown on to the start-up trap. The
    // reader gives the plug-in directory, read anew for every listing and every path. Each
    // returns false when a nested host call ended the session of this load: nothing more is
    // loaded then.
    // A language whose engine was left out at the set-up is not loaded; the files its folder
    // holds are counted into leftOut for the box that names them.
    bool loadAll(const Engines& engines, std::uint64_t started, std::vector<LeftOutFiles>& leftOut);
    bool loadLanguage(PluginDirReader& dir, const ScriptLanguage& language,
                      const ScriptEnginePtr& engine, std::uint64_t started);
    // The names the language's listing gives; nothing when a compile error passed over it.
    std::vector<Text> listScripts(PluginDirReader& dir, const ScriptLanguage& language);
    Text readScriptText(const Text& path);

    // Members holding the engines, with their error event connections.
    ScriptEnginePtr& member(const ScriptLanguage& language);
    void storeEngine(const ScriptLanguage& language, ScriptEnginePtr engine);
    void clearEngine(const ScriptLanguage& language);
    Engines engines() const;

    // The shared objects, created on first use.
    std::shared_ptr<Helper> helper();
    std::shared_ptr<CommandTagCls> commandInfo();
    std::shared_ptr<rNotifyCls> rNotify();

    // The session: it starts when Initialize puts new engines in the members and ends with
    // Uninitialize or the next such Initialize. A pass, a load or a publishing run belongs to
    // the session it started in; once a nested host call has ended that session, it runs no
    // further script.
    std::uint64_t session() const noexcept { return session_; }
    bool sessionEnded(std::uint64_t started) const noexcept { return session_ != started; }
    void endSession() noexcept {
        ++session_;
        startedFine_ = false;
    }

    PluginPlatform platform_;
    std::uint64_t session_ = 0;
    // Whether the session running now was started by an Initialize that loaded to its end; an
    // outer Initialize whose session a nested one replaced returns this.
    bool startedFine_ = false;

    // myPlugVbs, myPlugJs, myPlugPs, myPlugPy, vbsModuleCount and jsModuleCount.
    ScriptEngineMembers members_;
    ScriptObjectPtr MSN;
    std::shared_ptr<Helper> myHelper;
    std::shared_ptr<CommandTagCls> myCommandInfo;
    std::shared_ptr<rNotifyCls> myRNotify;
    // Dispatch passes running now, for CommandInfo and for RNotify: a pass that starts while
    // another of its kind runs was called from inside that one's script.
    std::array<int, 2> passesRunning_{};
};

}  // namespace tessarin::plugin
