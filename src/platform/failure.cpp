#include "platform/failure.h"

#include <utility>

namespace tessarin {

Failure::Failure(std::int32_t number, Text description, Text source)
    : number_(number), description_(std::move(description)), source_(std::move(source)) {
    what_ = asciiOnly(source_) + ": " + asciiOnly(description_);
}

Failure subscriptOutOfRange() {
    return Failure(kErrSubscriptOutOfRange, u"Subscript out of range");
}
Failure overflowFailure() {
    return Failure(kErrOverflow, u"Overflow");
}
Failure outOfMemory() {
    return Failure(kErrOutOfMemory, u"Out of memory");
}

}  // namespace tessarin
