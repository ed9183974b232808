#include "comserver/com_object_factory.h"

#include <utility>

#include "comserver/com_error.h"
#include "comserver/com_helper.h"
#include "comserver/com_reply_objects.h"
#include "platform/failure.h"
#include "wincom/com_owners.h"

namespace tessarin::com {
namespace {

// Shares a fresh object (reference count 1) under a deleter that gives that reference back.
// If the shared_ptr cannot be made, it calls the deleter itself, so nothing leaks.
template <class Portable, class Object>
std::shared_ptr<Portable> share(Object* object) {
    ComPtr<Object> owned = adopt(object);
    HRESULT hr = owned->typeInfoResult();
    if (FAILED(hr)) throw unreadableTypeLibrary(hr);
    return std::shared_ptr<Portable>(owned.Detach(), [object](Portable*) { object->Release(); });
}

}  // namespace

ComObjectFactory::ComObjectFactory(HelperServices services, std::shared_ptr<void> keepAlive)
    : services_(services), keepAlive_(std::move(keepAlive)) {}

std::shared_ptr<tessarin::Helper> ComObjectFactory::makeHelper() {
    return share<tessarin::Helper>(new ComHelper(services_, keepAlive_));
}

std::shared_ptr<tessarin::CommandTagCls> ComObjectFactory::makeCommandInfo() {
    return share<tessarin::CommandTagCls>(new ComCommandInfo());
}

std::shared_ptr<tessarin::rNotifyCls> ComObjectFactory::makeRNotify() {
    return share<tessarin::rNotifyCls>(new ComRNotify());
}

}  // namespace tessarin::com
