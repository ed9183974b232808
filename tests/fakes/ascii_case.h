// ASCII lower-casing, for the names the fakes and tests compare without letter case; other code
// units are left as they are.
#pragma once

#include "platform/text.h"

namespace tessarin::fakes {

inline Text lowerAscii(TextView text) {
    Text out(text);
    for (auto& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return out;
}

}  // namespace tessarin::fakes
