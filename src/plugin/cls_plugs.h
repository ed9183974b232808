// The host-facing plug-in object: start-up and shut-down, script loading, publishing, dispatch
// of commands, tags and notifications, and the reports of script errors.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/script_engine.h"
#include "platform/script_object.h"
#include "platform/text.h"
#include "plugin/plugin_platform.h"
#include "scriptobjects/command_tag_cls.h"
#include "scriptobjects/helper.h"
#include "scriptobjects/rnotify_cls.h"

namespace tessarin {

class clsPlugs {
  public:
    explicit clsPlugs(PluginPlatform platform);
    ~clsPlugs();
    clsPlugs(const clsPlugs&) = delete;
    clsPlugs& operator=(const clsPlugs&) = delete;

    // The host's methods. Only GetPublishCommandInfo and GetPublishTagInfo (an index that names
    // no entry) and Uninitialize let a Failure out; the others never fail.
    bool Initialize(std::int32_t nVersion, const Text& sUserEmail, const HostObjectPtr& oMessenger);
    bool GetPublishInfo(Text& sPluginName, std::int32_t& nCommandCount, std::int32_t& nTagCount);
    void GetPublishCommandInfo(std::int32_t nCommandIdx, Text& sName, Text& sValue, Text& sHelp);
    void GetPublishTagInfo(std::int32_t nTagIdx, Text& sName, Text& sValue);
    bool ParseCommand(const Text& sCommand, const Text& sCommandArg,
                      const ScriptObjectPtr& oConversationWnd, Text& sResult);
    bool ParseTag(const Text& sTag, const ScriptObjectPtr& oConversationWnd, Text& sResult);
    bool ReceiveNotify(const Text& sNotifyCode, const Text& sText, const Text& sContactName,
                       const ScriptObjectPtr& oConversationWnd, Text& sTextToSend);
    void Uninitialize();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tessarin
