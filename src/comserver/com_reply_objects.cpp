/*
 * Property accessors of the two reply objects, each passing one text field and its interface id to
 * getTextProperty or putTextProperty. A get hands out a new BSTR that the caller frees; a put
 * stores its own copy of the text, with a null BSTR stored as the empty text.
 */
#include "comserver/com_reply_objects.h"

#include "comserver/com_text.h"

namespace tessarin::com {

HRESULT ComCommandInfo::get_sResult(BSTR* value) {
    return getTextProperty(IID__CommandTagCls, sResult, value);
}
HRESULT ComCommandInfo::put_sResult(BSTR value) {
    return putTextProperty(IID__CommandTagCls, sResult, value);
}
HRESULT ComCommandInfo::get_complete(BSTR* value) {
    return getTextProperty(IID__CommandTagCls, complete, value);
}
HRESULT ComCommandInfo::put_complete(BSTR value) {
    return putTextProperty(IID__CommandTagCls, complete, value);
}

HRESULT ComRNotify::get_sTextToSend(BSTR* value) {
    return getTextProperty(IID__rNotifyCls, sTextToSend, value);
}
HRESULT ComRNotify::put_sTextToSend(BSTR value) {
    return putTextProperty(IID__rNotifyCls, sTextToSend, value);
}
HRESULT ComRNotify::get_complete(BSTR* value) {
    return getTextProperty(IID__rNotifyCls, complete, value);
}
HRESULT ComRNotify::put_complete(BSTR value) {
    return putTextProperty(IID__rNotifyCls, complete, value);
}

}  // namespace tessarin::com
