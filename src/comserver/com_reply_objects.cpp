#include "comserver/com_reply_objects.h"

#include "comserver/com_error.h"
#include "comserver/com_text.h"

namespace tessarin::com {
namespace {

HRESULT getText(REFIID iid, const Text& field, BSTR* value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    return comCall(iid, [&] {
        *value = toBstr(field);
        return S_OK;
    });
}

HRESULT putText(REFIID iid, Text& field, BSTR value) {
    return comCall(iid, [&] {
        field = toText(value);
        return S_OK;
    });
}

}  // namespace

HRESULT ComCommandInfo::get_sResult(BSTR* value) {
    return getText(IID__CommandTagCls, sResult, value);
}
HRESULT ComCommandInfo::put_sResult(BSTR value) {
    return putText(IID__CommandTagCls, sResult, value);
}
HRESULT ComCommandInfo::get_complete(BSTR* value) {
    return getText(IID__CommandTagCls, complete, value);
}
HRESULT ComCommandInfo::put_complete(BSTR value) {
    return putText(IID__CommandTagCls, complete, value);
}

HRESULT ComRNotify::get_sTextToSend(BSTR* value) {
    return getText(IID__rNotifyCls, sTextToSend, value);
}
HRESULT ComRNotify::put_sTextToSend(BSTR value) {
    return putText(IID__rNotifyCls, sTextToSend, value);
}
HRESULT ComRNotify::get_complete(BSTR* value) {
    return getText(IID__rNotifyCls, complete, value);
}
HRESULT ComRNotify::put_complete(BSTR value) {
    return putText(IID__rNotifyCls, complete, value);
}

}  // namespace tessarin::com
