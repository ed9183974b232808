// "Helper": the command and tag tables, the formatting constants and the user services that
// every script shares through one instance.
#pragma once

#include <cstdint>

#include "platform/message_box.h"
#include "platform/script_object.h"
#include "platform/text.h"
#include "platform/window_messages.h"

namespace tessarin {

struct HelperServices {
    MessageBoxes& boxes;
    WindowMessages& windows;
};

class Helper : public ScriptObject {
  public:
    explicit Helper(HelperServices services);
    ~Helper() override;
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    // Plain read/write properties, in member-id order.
    bool publishing = false;
    std::int32_t comCount = 1;
    std::int32_t tagCount = 1;
    std::int32_t nCCNotify = 18;
    std::int32_t nCCColor = 3;
    std::int32_t nCCBold = 2;
    std::int32_t nCCItalic = 5;
    std::int32_t nCCUnderline = 31;
    std::int32_t nCCStrikeout = 6;
    std::int32_t nCCReset = 15;
    std::int32_t nCCNoIcon = 8;
    Text sCCMeStart;
    Text sCCMeEnd;
    Text sMessengerServiceName;
    Text sMessengerServiceID;

    // Methods, in member-id order. Failures are thrown as Failure.
    bool SetNewName(const Text& theName);
    bool DisplayToast(const Text& sMessage, const Text& sTitle, const Text& sProgram,
                      bool bPlaySound);
    Text GetCommandName(std::int32_t comNum) const;
    Text GetCommandValue(std::int32_t comNum) const;
    Text GetCommandHelp(std::int32_t comNum) const;
    Text GetTagName(std::int32_t tagNum) const;
    Text GetTagValue(std::int32_t tagNum) const;
    void AddCommand(const Text& commandName, const Text& commandValue,
                    const Text& commandHelp = Text());
    void AddTag(const Text& tagName, const Text& tagValue);
    void DoMsg(const Text& Msg);

  private:
    struct Tables;
    HelperServices services_;
    Tables* tables_;  // owned; kept out of this header so callers need not see the layout
};

}  // namespace tessarin
