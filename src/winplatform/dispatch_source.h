// The link from a portable ScriptObject to the automation object behind it. Every object the
// plug-in hands to a script engine derives from DispatchSource as well as from ScriptObject.
#pragma once

#include <oaidl.h>

#include "platform/script_object.h"

namespace tessarin::win {

class DispatchSource {
  public:
    virtual ~DispatchSource() = default;
    // The object's dispatch interface, not add-ref'd; valid while the object lives.
    virtual IDispatch* dispatch() = 0;
};

// The dispatch interface behind a ScriptObject, or nullptr for none (or for a null object).
inline IDispatch* dispatchOf(const ScriptObjectPtr& object) {
    auto* source = dynamic_cast<DispatchSource*>(object.get());
    return source ? source->dispatch() : nullptr;
}

// Wraps an object that comes from the host (the messenger, a conversation window). Holds one
// counted reference for as long as the returned pointer lives; null in, null out.
HostObjectPtr wrapHostObject(IDispatch* object);

}  // namespace tessarin::win
