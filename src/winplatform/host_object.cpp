// Objects that come from the host, held by one counted reference each.
#include <utility>

#include "wincom/com_ids.h"
#include "wincom/com_owners.h"
#include "winplatform/dispatch_source.h"

namespace tessarin::win {

namespace {

class WrappedHostObject final : public HostObject, public DispatchSource {
  public:
    explicit WrappedHostObject(IDispatch* object) : object_(object) {}

    IDispatch* dispatch() override { return object_.Get(); }

    ScriptObjectPtr messengerInterface() override {
        // The interface is dual, so what comes back is a dispatch interface too.
        com::ComPtr<IDispatch> messenger;
        if (FAILED(object_->QueryInterface(ids::kMessengerInterface,
                                           reinterpret_cast<void**>(messenger.GetAddressOf()))) ||
            !messenger)
            return nullptr;
        return wrapHostObject(messenger.Get());  // the wrapper holds its own reference
    }

  private:
    com::ComPtr<IDispatch> object_;
};

}  // namespace

HostObjectPtr wrapHostObject(IDispatch* object) {
    if (!object) return nullptr;
    return std::make_shared<WrappedHostObject>(object);
}

}  // namespace tessarin::win
