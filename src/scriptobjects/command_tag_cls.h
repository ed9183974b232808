// "CommandInfo": the reply object of typed commands and tags.
#pragma once

#include "platform/script_object.h"
#include "platform/text.h"

namespace tessarin {

class CommandTagCls : public ScriptObject {
  public:
    Text sResult;   // the answer that goes back to the host
    Text complete;  // "true" in any letter case claims the call
};

}  // namespace tessarin
