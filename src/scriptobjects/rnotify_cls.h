// "RNotify": the reply object of host notifications.
#pragma once

#include "platform/script_object.h"
#include "platform/text.h"

namespace tessarin {

class rNotifyCls : public ScriptObject {
  public:
    Text sTextToSend;  // the answer that goes back to the host
    Text complete;     // "true" in any letter case claims the notification
};

}  // namespace tessarin
