// A plug-in object on the fakes: scripts under C:\Plugins, a messenger, engines whose scripts
// the test defines, and shared objects that record their creation and release in the engines'
// log, so one log shows the order of everything.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/fake_boxes.h"
#include "fakes/fake_codepage.h"
#include "fakes/fake_engine.h"
#include "fakes/fake_files.h"
#include "fakes/fake_registry.h"
#include "fakes/fake_windows.h"
#include "plugin/plug_core.h"
#include "scriptobjects/script_object_factory.h"

namespace tessarin::testing {

using fakes::FakeEngineCore;
using fakes::FakeProcedure;
using fakes::FakeRun;
using fakes::FakeScript;
using fakes::FakeScriptError;
namespace steps = fakes::steps;

using Log = std::shared_ptr<std::vector<std::string>>;

template <typename Base>
class Logged : public Base {
  public:
    template <typename... Args>
    Logged(Log log, std::string name, Args&&... args)
        : Base(std::forward<Args>(args)...), log_(std::move(log)), name_(std::move(name)) {
        log_->push_back(name_ + ".created");
    }
    ~Logged() override { log_->push_back(name_ + ".released"); }

  private:
    Log log_;
    std::string name_;
};

class LoggedObjectFactory : public ScriptObjectFactory {
  public:
    LoggedObjectFactory(HelperServices services, Log log) : services_(services), log_(log) {}
    std::shared_ptr<Helper> makeHelper() override {
        if (!helperFailure.empty()) throw std::runtime_error(helperFailure);
        ++helpersMade;
        return std::make_shared<Logged<Helper>>(log_, "Helper", services_);
    }
    std::shared_ptr<CommandTagCls> makeCommandInfo() override {
        return std::make_shared<Logged<CommandTagCls>>(log_, "CommandInfo");
    }
    std::shared_ptr<rNotifyCls> makeRNotify() override {
        return std::make_shared<Logged<rNotifyCls>>(log_, "RNotify");
    }
    int helpersMade = 0;
    std::string helperFailure;  // when set, making a Helper throws this, not a Failure

  private:
    HelperServices services_;
    Log log_;
};

// The messenger: its messenger interface is an object of its own, so its release shows.
class LoggedMessenger : public HostObject {
  public:
    explicit LoggedMessenger(Log log) : log_(std::move(log)) {}
    ScriptObjectPtr messengerInterface() override {
        return std::make_shared<Logged<ScriptObject>>(log_, "MSN");
    }

  private:
    Log log_;
};

// The plug-in as the host holds it, standing for the COM object: each call converts the host's
// arguments once into what the core runs with and holds a reference to the core until it
// returns, as the COM object's reference does, so a nested call may drop the host's reference
// (reset()) while an outer one runs. plugs->Method(...) makes one such call.
class HostReference {
  public:
    class Call {
      public:
        explicit Call(std::shared_ptr<plugin::PlugCore> core) : core_(std::move(core)) {}
        Call* operator->() { return this; }

        bool Initialize(std::int32_t /*nVersion*/, const Text& /*sUserEmail*/,
                        const HostObjectPtr& oMessenger) {
            return core_->Initialize(oMessenger);
        }
        bool GetPublishInfo(Text& sPluginName, std::int32_t& nCommandCount,
                            std::int32_t& nTagCount) {
            return core_->GetPublishInfo(sPluginName, nCommandCount, nTagCount);
        }
        void GetPublishCommandInfo(std::int32_t nCommandIdx, Text& sName, Text& sValue,
                                   Text& sHelp) {
            core_->GetPublishCommandInfo(nCommandIdx, sName, sValue, sHelp);
        }
        void GetPublishTagInfo(std::int32_t nTagIdx, Text& sName, Text& sValue) {
            core_->GetPublishTagInfo(nTagIdx, sName, sValue);
        }
        // The window is held for the call and never used, as the COM object holds it.
        bool ParseCommand(const Text& sCommand, const Text& sCommandArg,
                          const ScriptObjectPtr& oConversationWnd, Text& sResult) {
            const ScriptObjectPtr window = oConversationWnd;
            ScriptArguments arguments{sCommand, sCommandArg};
            return core_->ParseCommand(arguments, sResult);
        }
        bool ParseTag(const Text& sTag, const ScriptObjectPtr& oConversationWnd, Text& sResult) {
            const ScriptObjectPtr window = oConversationWnd;
            ScriptArguments arguments{sTag};
            return core_->ParseTag(arguments, sResult);
        }
        bool ReceiveNotify(const Text& sNotifyCode, const Text& sText, const Text& sContactName,
                           const ScriptObjectPtr& oConversationWnd, Text& sTextToSend) {
            const ScriptObjectPtr window = oConversationWnd;
            ScriptArguments arguments{sNotifyCode, sText, sContactName};
            return core_->ReceiveNotify(arguments, sTextToSend);
        }
        void Uninitialize() { core_->Uninitialize(); }

      private:
        std::shared_ptr<plugin::PlugCore> core_;
    };

    HostReference() = default;
    explicit HostReference(std::shared_ptr<plugin::PlugCore> core) : core_(std::move(core)) {}
    Call operator->() const { return Call(core_); }
    void reset() { core_.reset(); }
    bool operator==(std::nullptr_t) const { return core_ == nullptr; }

  private:
    std::shared_ptr<plugin::PlugCore> core_;
};

inline const Text kDir = u"C:\\Plugins";

class PluginTest : public ::testing::Test {
  protected:
    PluginTest() {
        setPluginDir("C:\\Plugins");
        plugs = HostReference(std::make_shared<plugin::PlugCore>(
            PluginPlatform{engines, boxes, registry, windows, files, codePage, objects}));
    }

    void setPluginDir(const std::string& dir) {
        registry.setString(kHkeyLocalMachine, "SOFTWARE\\Quendal\\Vantro2", "PluginDir", dir);
    }
    bool initialize() { return plugs->Initialize(3, u"me@example.com", messenger); }

    // A script file under the plug-in directory, e.g. script(u"vbscripts\\a.vbs", "hello").
    void script(const Text& relative, const std::string& content) {
        files.addFile(kDir + u"\\" + relative, content);
    }
    void define(const Text& line, std::map<Text, FakeProcedure> procedures) {
        engines.library->define(line, std::move(procedures));
    }
    void defineAtLoad(const Text& line, FakeProcedure atLoad) {
        engines.library->define(line, FakeScript{{}, std::move(atLoad), {}});
    }

    // The engines of the n-th Initialize (0-based), by position VBScript..Python.
    FakeEngineCore& engine(int position, int initialization = 0) {
        return engines.engine(static_cast<std::size_t>(initialization * 4 + position));
    }
    std::vector<Text> moduleNames(FakeEngineCore& core) {
        std::vector<Text> names;
        for (const auto& module : core.modules()) names.push_back(module->name);
        return names;
    }
    // The log entries that contain a piece of text, in order.
    std::vector<std::string> logWith(const std::string& piece) {
        std::vector<std::string> out;
        for (const auto& entry : *engines.log)
            if (entry.find(piece) != std::string::npos) out.push_back(entry);
        return out;
    }
    std::vector<Text> boxTexts() {
        std::vector<Text> texts;
        for (const auto& box : boxes.shown) texts.push_back(box.text);
        return texts;
    }

    struct Answer {
        bool claimed;
        Text text;
    };
    Answer command(const Text& name, const Text& argument = u"") {
        Text result = u"stale";
        const bool claimed = plugs->ParseCommand(name, argument, nullptr, result);
        return {claimed, result};
    }

    fakes::FakeEngineFactory engines;
    fakes::FakeMessageBoxes boxes;
    fakes::FakeRegistry registry;
    fakes::FakeWindowMessages windows;
    fakes::FakeFileSystem files;
    fakes::FakeCodePage codePage;
    LoggedObjectFactory objects{HelperServices{boxes, windows}, engines.log};
    std::shared_ptr<HostObject> messenger = std::make_shared<LoggedMessenger>(engines.log);
    HostReference plugs;
};

}  // namespace tessarin::testing
