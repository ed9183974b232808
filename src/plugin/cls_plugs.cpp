// The host-facing object: each method hands over to the shared core, holding its own reference
// to it for the length of the call, and keeps the failures the host must not see.
#include "plugin/cls_plugs.h"

#include "plugin/failure_steps.h"
#include "plugin/plug_core.h"

namespace tessarin {

using plugin::PlugCore;
using plugin::ReplyKind;

namespace {

// The procedures the three dispatch calls run, made once rather than on every call.
const Text kParseCommandProcedure = u"ParseCommand";
const Text kParseTagProcedure = u"ParseTag";
const Text kReceiveNotifyProcedure = u"ReceiveNotify";

}  // namespace

// Defined here so that the header needs no knowledge of PlugCore.
struct clsPlugs::State {
    std::shared_ptr<PlugCore> core;
};

clsPlugs::clsPlugs(PluginPlatform platform)
    : state_(std::make_unique<State>(State{std::make_shared<PlugCore>(platform)})) {}

// Has to be defined where State is complete, because the unique_ptr member deletes it.
clsPlugs::~clsPlugs() = default;

// The version and the user's address are accepted for the host's sake but not used.
bool clsPlugs::Initialize(std::int32_t /*nVersion*/, const Text& /*sUserEmail*/,
                          const HostObjectPtr& oMessenger) {
    try {
        // If this object is destroyed while the call is still running, the local reference keeps
        // the core alive until the call returns.
        const auto core = state_->core;
        return core->Initialize(oMessenger);
    } catch (...) {
        return false;
    }
}

bool clsPlugs::GetPublishInfo(Text& sPluginName, std::int32_t& nCommandCount,
                              std::int32_t& nTagCount) {
    try {
        const auto core = state_->core;
        return core->GetPublishInfo(sPluginName, nCommandCount, nTagCount);
    } catch (...) {
        // The answer is true even after an exception, unlike the other bool methods, which answer
        // false; the outputs then keep whatever they held when the core threw.
        return true;
    }
}

void clsPlugs::GetPublishCommandInfo(std::int32_t nCommandIdx, Text& sName, Text& sValue,
                                     Text& sHelp) {
    try {
        const auto core = state_->core;
        core->GetPublishCommandInfo(nCommandIdx, sName, sValue, sHelp);
    } catch (...) {
        // currentFailure() is called inside the handler, while the caught exception is still the
        // current one, and its result is what the caller receives.
        throw plugin::currentFailure();
    }
}

void clsPlugs::GetPublishTagInfo(std::int32_t nTagIdx, Text& sName, Text& sValue) {
    try {
        const auto core = state_->core;
        core->GetPublishTagInfo(nTagIdx, sName, sValue);
    } catch (...) {
        throw plugin::currentFailure();
    }
}

bool clsPlugs::ParseCommand(const Text& sCommand, const Text& sCommandArg,
                            const ScriptObjectPtr& oConversationWnd, Text& sResult) {
    try {
        const auto core = state_->core;
        const ScriptObjectPtr window = oConversationWnd;  // held for the call, never used
        // A new vector for each call, in the order the script procedure takes its parameters.
        // Changes that a script writes back land in these copies, so the host's own texts stay as
        // they were.
        ScriptArguments arguments{sCommand, sCommandArg};
        return core->dispatch(kParseCommandProcedure, arguments, ReplyKind::CommandInfo, sResult);
    } catch (...) {
        // An exception gives the host a plain false, and sResult is not reset here.
        return false;
    }
}

bool clsPlugs::ParseTag(const Text& sTag, const ScriptObjectPtr& oConversationWnd, Text& sResult) {
    try {
        const auto core = state_->core;
        // Held until the call returns, as in ParseCommand; scripts are not given it as an
        // argument.
        const ScriptObjectPtr window = oConversationWnd;
        ScriptArguments arguments{sTag};
        return core->dispatch(kParseTagProcedure, arguments, ReplyKind::CommandInfo, sResult);
    } catch (...) {
        return false;
    }
}

bool clsPlugs::ReceiveNotify(const Text& sNotifyCode, const Text& sText, const Text& sContactName,
                             const ScriptObjectPtr& oConversationWnd, Text& sTextToSend) {
    try {
        const auto core = state_->core;
        const ScriptObjectPtr window = oConversationWnd;
        ScriptArguments arguments{sNotifyCode, sText, sContactName};
        // The reply kind is RNotify here, where commands and tags use CommandInfo, so the kind
        // must be kept in step with the procedure name.
        return core->dispatch(kReceiveNotifyProcedure, arguments, ReplyKind::RNotify, sTextToSend);
    } catch (...) {
        return false;
    }
}

void clsPlugs::Uninitialize() {
    try {
        const auto core = state_->core;
        // The core stays in state_ afterwards, so a later call on this object still reaches the
        // same core.
        core->Uninitialize();
    } catch (...) {
        throw plugin::currentFailure();
    }
}

}  // namespace tessarin
