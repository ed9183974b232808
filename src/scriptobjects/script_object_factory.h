// Creates the three shared script objects. The COM layer supplies a factory whose objects are
// also automation objects; the plain one serves the portable core and its tests.
#pragma once

#include <memory>

#include "scriptobjects/command_tag_cls.h"
#include "scriptobjects/helper.h"
#include "scriptobjects/rnotify_cls.h"

namespace tessarin {

class ScriptObjectFactory {
  public:
    virtual ~ScriptObjectFactory() = default;
    virtual std::shared_ptr<Helper> makeHelper() = 0;
    virtual std::shared_ptr<CommandTagCls> makeCommandInfo() = 0;
    virtual std::shared_ptr<rNotifyCls> makeRNotify() = 0;
};

class PlainScriptObjectFactory : public ScriptObjectFactory {
  public:
    explicit PlainScriptObjectFactory(HelperServices services) : services_(services) {}
    std::shared_ptr<Helper> makeHelper() override { return std::make_shared<Helper>(services_); }
    std::shared_ptr<CommandTagCls> makeCommandInfo() override {
        return std::make_shared<CommandTagCls>();
    }
    std::shared_ptr<rNotifyCls> makeRNotify() override { return std::make_shared<rNotifyCls>(); }

  private:
    HelperServices services_;
};

}  // namespace tessarin
