// The dispatch pass shared by ParseCommand, ParseTag and ReceiveNotify: the call is offered to
// every VBScript module, every JScript module, then the PerlScript and the Python engine, until
// one script claims it; the reply object's answer goes back to the host.
#include "plugin/guarded.h"
#include "plugin/plug_core.h"

namespace tessarin::plugin {

namespace {

// The reply object of one pass, held for the length of the pass, and its two members.
struct Reply {
    ScriptObjectPtr held;
    Text* complete = nullptr;
    Text* answer = nullptr;

    Text& completeMember() const { return need(complete); }
    Text& answerMember() const { return need(answer); }

  private:
    static Text& need(Text* member) {
        if (!member)
            throw Failure(kErrObjectNotSet, u"Object variable or With block variable not set");
        return *member;
    }
};

}  // namespace

bool PlugCore::dispatch(const Text& procedure, ScriptArguments& arguments, ReplyKind kind,
                        Text& answerOut) {
    // Held for the whole pass, so a nested call made while a script runs can neither free
    // them nor swap the reply object between a script's answer and its reading.
    const Engines held = engines();
    Reply reply;
    skipOnFailure([&] {
        if (kind == ReplyKind::CommandInfo) {
            auto object = commandInfo();
            reply = Reply{object, &object->complete, &object->sResult};
        } else {
            auto object = rNotify();
            reply = Reply{object, &object->complete, &object->sTextToSend};
        }
    });

    bool claimed = false;
    const auto offer = [&](auto&& run) {
        skipOnFailure([&] { reply.completeMember().clear(); });
        skipOnFailure([&] { reply.answerMember().clear(); });
        skipOnFailure([&] { run(); });
        skipOnFailure([&] {
            if (lowerAscii(reply.completeMember()) == u"true") claimed = true;
        });
    };

    for (Slot slot : {Slot::Vbs, Slot::Js}) {
        if (claimed) break;
        std::vector<ScriptModulePtr> modules;
        skipOnFailure(
            [&] { modules = need(need(held[static_cast<int>(slot)]).modules()).enumerate(); });
        for (const ScriptModulePtr& module : modules) {
            offer([&] { need(module).run(procedure, arguments); });
            if (claimed) break;
        }
    }
    for (Slot slot : {Slot::Ps, Slot::Py}) {
        if (claimed) break;
        const ScriptEnginePtr& engine = held[static_cast<int>(slot)];
        offer([&] { need(engine).run(procedure, arguments); });
    }

    skipOnFailure([&] { answerOut = reply.answerMember(); });
    return claimed;
}

}  // namespace tessarin::plugin
