// The three shared script objects as plain objects, without the COM layer's automation side.
#pragma once

#include <memory>

#include "scriptobjects/script_object_factory.h"

namespace tessarin::fakes {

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

}  // namespace tessarin::fakes
