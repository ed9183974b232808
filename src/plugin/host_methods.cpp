// The host's methods of the plug-in object, and the one place where the failure style of each
// is decided: the ones that always answer drop whatever fails inside them, the others let it
// out as a Failure, which the COM object turns into the error the host sees.
#include "plugin/failure_steps.h"
#include "plugin/plug_core.h"

namespace tessarin::plugin {

namespace {

// The procedures the three dispatch calls run, made once rather than on every call.
const Text kParseCommandProcedure = u"ParseCommand";
const Text kParseTagProcedure = u"ParseTag";
const Text kReceiveNotifyProcedure = u"ReceiveNotify";

}  // namespace

bool PlugCore::Initialize(const HostObjectPtr& oMessenger) noexcept {
    return answering(false, [&] { return startUp(oMessenger); });
}

bool PlugCore::GetPublishInfo(Text& sPluginName, std::int32_t& nCommandCount,
                              std::int32_t& nTagCount) noexcept {
    return answering(true, [&] { return publish(sPluginName, nCommandCount, nTagCount); });
}

void PlugCore::GetPublishCommandInfo(std::int32_t nCommandIdx, Text& sName, Text& sValue,
                                     Text& sHelp) {
    failureOut([&] { commandEntry(nCommandIdx, sName, sValue, sHelp); });
}

void PlugCore::GetPublishTagInfo(std::int32_t nTagIdx, Text& sName, Text& sValue) {
    failureOut([&] { tagEntry(nTagIdx, sName, sValue); });
}

bool PlugCore::ParseCommand(ScriptArguments& arguments, Text& sResult) noexcept {
    return answering(false, [&] {
        return dispatch(kParseCommandProcedure, arguments, ReplyKind::CommandInfo, sResult);
    });
}

bool PlugCore::ParseTag(ScriptArguments& arguments, Text& sResult) noexcept {
    return answering(false, [&] {
        return dispatch(kParseTagProcedure, arguments, ReplyKind::CommandInfo, sResult);
    });
}

bool PlugCore::ReceiveNotify(ScriptArguments& arguments, Text& sTextToSend) noexcept {
    return answering(false, [&] {
        return dispatch(kReceiveNotifyProcedure, arguments, ReplyKind::RNotify, sTextToSend);
    });
}

void PlugCore::Uninitialize() {
    failureOut([&] { shutDown(); });
}

}  // namespace tessarin::plugin
