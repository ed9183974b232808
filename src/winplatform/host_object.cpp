// Objects that come from the host, held by one counted reference each.
#include <utility>

#include <wrl/client.h>

#include "wincom/com_ids.h"
#include "winplatform/dispatch_source.h"

namespace tessarin::win {

namespace {

class WrappedHostObject final : public HostObject, public DispatchSource {
  public:
    explicit WrappedHostObject(IDispatch* object) : object_(object) {}

    IDispatch* dispatch() override { return object_.Get(); }

    ScriptObjectPtr messengerInterface() override {
        // The interface is dual, so what comes back is a dispatch interface too.
        void* found = nullptr;
        if (FAILED(object_->QueryInterface(ids::kMessengerInterface, &found)) || !found)
            return nullptr;
        IDispatch* messenger = static_cast<IDispatch*>(found);
        HostObjectPtr wrapped;
        try {
            wrapped = wrapHostObject(messenger);
        } catch (...) {
            messenger->Release();
            throw;
        }
        messenger->Release();  // the wrapper holds its own reference
        return wrapped;
    }

  private:
    Microsoft::WRL::ComPtr<IDispatch> object_;
};

}  // namespace

HostObjectPtr wrapHostObject(IDispatch* object) {
    if (!object) return nullptr;
    return std::make_shared<WrappedHostObject>(object);
}

}  // namespace tessarin::win
