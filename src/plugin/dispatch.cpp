// The dispatch pass shared by ParseCommand, ParseTag and ReceiveNotify: the call is offered to
// every module of the module languages and every engine of the global-code ones, in the order
// of the language table (every VBScript module, every JScript module, then the PerlScript and
// the Python engine), until one script claims it; the reply object's answer goes back to the host.
#include <optional>
#include <utility>

#include "plugin/failure_steps.h"
#include "plugin/plug_core.h"

namespace tessarin::plugin {

namespace {

// The reply object of one pass, held for the length of the pass, and its two members; both
// null when there is no reply object, and every step that needs one is then skipped.
struct Reply {
    ScriptObjectPtr held;
    Text* complete = nullptr;
    Text* answer = nullptr;
};

// What a pass started inside another pass's script (the host called in from a script's box)
// does to the reply object must not reach the pass it interrupted: it saves the two members it
// is about to clear and puts them back when it ends, whichever way it ends, so the outer pass
// reads what its own script left there. A pass that interrupts none leaves the reply as its
// last run left it.
class ReplyRestorer {
  public:
    // passesRunning counts the passes running on this kind of reply object: one running
    // already means this pass interrupts it.
    ReplyRestorer(const Reply& reply, int& passesRunning)
        : reply_(reply), passesRunning_(passesRunning) {
        if (passesRunning_ > 0 && reply.complete && reply.answer)
            saved_ = {*reply.complete, *reply.answer};
        ++passesRunning_;
    }
    ~ReplyRestorer() {
        --passesRunning_;
        if (!saved_) return;
        // Moves of texts that were copied once already: nothing here can fail.
        *reply_.complete = std::move(saved_->first);
        *reply_.answer = std::move(saved_->second);
    }
    ReplyRestorer(const ReplyRestorer&) = delete;
    ReplyRestorer& operator=(const ReplyRestorer&) = delete;

  private:
    const Reply& reply_;
    int& passesRunning_;
    std::optional<std::pair<Text, Text>> saved_;
};

// The completion test: the text is the word "true" in any mix of ASCII letter case. Only the
// letters A to Z fold; every other code unit must match exactly.
bool isTrueWord(const Text& text) noexcept {
    constexpr char16_t kTrue[] = u"true";
    if (text.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
        if (c != kTrue[i]) return false;
    }
    return true;
}

// The modules of an engine in collection order, held for the stage; none when the engine or
// its collection is missing or the enumeration fails.
ModuleListPtr modulesOf(const ScriptEnginePtr& engine) {
    ModuleListPtr modules;
    if (!engine) return modules;
    skipOnFailure([&] {
        if (const ModuleCollectionPtr collection = engine->modules())
            modules = collection->snapshot();
    });
    return modules;
}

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
            if (object) reply = Reply{object, &object->complete, &object->sResult};
        } else {
            auto object = rNotify();
            if (object) reply = Reply{object, &object->complete, &object->sTextToSend};
        }
    });

    // The count of passes running on this kind of reply object says whether this one
    // interrupts another (see the re-entry rule in docs/architecture.md).
    const ReplyRestorer restorer(reply, passesRunning_[kind == ReplyKind::CommandInfo ? 0 : 1]);

    // A failing run is dropped: the pass only needs to know what the script left in the reply.
    // Once a script's box has let the host end the session the pass started in, no further
    // module or engine is asked; a claim made by the script that was running still counts.
    const std::uint64_t started = session();
    bool claimed = false;
    bool over = false;
    const auto offer = [&](auto&& run) {
        if (reply.complete) reply.complete->clear();
        if (reply.answer) reply.answer->clear();
        run();
        if (reply.complete && isTrueWord(*reply.complete)) claimed = true;
        over = claimed || sessionEnded(started);
    };

    for (const ScriptLanguage& language : kScriptLanguages) {
        if (over) break;
        const ScriptEnginePtr& engine = held[indexOf(language)];
        if (!language.modules()) {
            offer([&] {
                if (engine) engine->tryRun(procedure, arguments);
            });
            continue;
        }
        const ModuleListPtr modules = modulesOf(engine);
        if (!modules) continue;
        for (const ScriptModulePtr& module : *modules) {
            offer([&] {
                if (module) module->tryRun(procedure, arguments);
            });
            if (over) break;
        }
    }

    if (reply.answer) skipOnFailure([&] { answerOut = *reply.answer; });
    return claimed;
}

}  // namespace tessarin::plugin
