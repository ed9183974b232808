// Makes the three shared script objects as automation objects. Each comes with reference count
// 1, owned by the returned shared_ptr, whose deleter releases it; engines take their own
// counted references, so the core and every engine share one object.
#pragma once

#include <memory>

#include "scriptobjects/script_object_factory.h"

namespace tessarin::com {

class ComObjectFactory : public ScriptObjectFactory {
  public:
    // keepAlive owns what services refers to; every Helper made keeps it alive.
    ComObjectFactory(HelperServices services, std::shared_ptr<void> keepAlive);

    std::shared_ptr<tessarin::Helper> makeHelper() override;
    std::shared_ptr<tessarin::CommandTagCls> makeCommandInfo() override;
    std::shared_ptr<tessarin::rNotifyCls> makeRNotify() override;

  private:
    HelperServices services_;
    std::shared_ptr<void> keepAlive_;
};

}  // namespace tessarin::com
