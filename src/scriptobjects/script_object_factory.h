// Creates the three shared script objects. The COM layer supplies a factory whose objects are
// also automation objects.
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

}  // namespace tessarin
