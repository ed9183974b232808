// A reference model of the plug-in object for the fuzz target: the four engine members and
// the shared objects with who holds which, start-up with its failure trap, loading, publishing,
// the dispatch pass and the script error reports, interpreting the same program the fake
// engine runs. It writes what the host and the scripts would observe into a log and keeps the
// message boxes that would be shown, so both can be compared with the real plug-in's.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "helper_model.h"
#include "plugin_program.h"

namespace tessarin::fuzzing {

// A host call made inside a box may nest again only this deep.
inline constexpr int kMaxCallDepth = 3;

// The log line of a text, so both sides write texts alike.
std::string logText(const Text& text);

struct ModelBox {
    Text text, title;
    std::uint32_t style = 0;
    bool loose = false;  // the plug-in's own failure: only the form of the text is fixed
};

class PluginModel {
  public:
    explicit PluginModel(const Program& program) : program_(program) {}

    void hostCall(const HostCall& call);
    // The table as the host would read it now (fresh when there is no Helper).
    const HelperModel& table();

    std::vector<std::string> log;
    std::vector<ModelBox> boxes;

  private:
    struct Reply {
        Text answer, complete;
    };
    struct Error {
        std::int32_t number = 0;
        Text description, source, text;
        std::int32_t line = 0, column = 0;
    };
    struct Module {
        std::array<const Actions*, kProcs> procedures{};
    };
    struct Engine {
        int slot = 0;
        bool connected = false;
        bool prepared = false;  // its language is set and the named objects are added
        Error error;
        std::vector<std::shared_ptr<Module>> modules{std::make_shared<Module>()};
        std::shared_ptr<HelperModel> helper;
        std::shared_ptr<Reply> commandInfo, rNotify;
    };
    using EnginePtr = std::shared_ptr<Engine>;
    using Engines = std::array<EnginePtr, 4>;
    enum class Load { Ok, Compile, Failed };

    bool initialize(std::uint8_t messenger);
    void endSession();
    bool failStartUp(const Text& description, const Text& source, bool loose);
    void prepare(Engine& engine);
    Load addCode(Engine& engine, Module& module, int script, Error& failure);
    void getPublishInfo();
    void publishInfo(CallKind kind, std::int32_t index);
    void dispatch(int proc, std::vector<Text> arguments, bool notify);
    void uninitialize();

    void runProcedure(const EnginePtr& engine, const std::shared_ptr<Module>& module, int proc,
                      std::vector<Text>& arguments);
    bool runActions(Engine& engine, int proc, const Actions& actions, std::vector<Text>& arguments,
                    Error& raised);
    void scriptError(Engine& engine, const Error& error);
    void failedCall(Engine& engine);
    void errorEvent(Engine& engine);
    void showBox(Text text, Text title, std::uint32_t style, bool loose = false);

    std::shared_ptr<HelperModel> helper();
    std::shared_ptr<Reply> commandInfo();
    std::shared_ptr<Reply> rNotify();

    const Program& program_;
    Engines members_{};
    std::shared_ptr<HelperModel> helper_;
    std::shared_ptr<Reply> commandInfo_, rNotify_;
    // Ended by Uninitialize and by an Initialize that replaces the engines; a call that saw it
    // end under a nested call runs no further script.
    std::uint64_t session_ = 0;
    // Whether the session now running was started by an Initialize that loaded to its end: what
    // an Initialize whose own session a nested call ended answers.
    bool runningLoaded_ = false;
    // Dispatch passes running now, on CommandInfo and on RNotify.
    int passesRunning_[2] = {};
    int creations_ = 0;
    int depth_ = 0;
    const HostCall* armed_ = nullptr;
    HelperModel fresh_;
};

}  // namespace tessarin::fuzzing
