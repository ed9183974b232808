// An object that can be handed to a script engine by name. The plug-in's own script objects
// derive from it; the COM layer derives its automation wrappers from those, so the engine layer
// can find the dispatch interface behind any ScriptObject it is given.
#pragma once

#include <memory>

namespace tessarin {

class ScriptObject {
  public:
    virtual ~ScriptObject() = default;
};

using ScriptObjectPtr = std::shared_ptr<ScriptObject>;

// An object that comes from the host (the messenger, a conversation window). The plug-in never
// looks inside it; it only asks for the messenger interface and hands it on.
class HostObject : public ScriptObject {
  public:
    // The same object seen through the messenger interface, or nullptr when it lacks it.
    virtual ScriptObjectPtr messengerInterface() = 0;
};

using HostObjectPtr = std::shared_ptr<HostObject>;

}  // namespace tessarin
