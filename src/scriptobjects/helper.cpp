#include "scriptobjects/helper.h"

#include <limits>

#include "host/vantro_plugin_const.h"
#include "platform/failure.h"
#include "scriptobjects/text_table.h"

namespace tessarin {

namespace {
// Field positions shared by both tables; kHelpField fits only commands, as tags have two fields.
constexpr std::size_t kNameField = 0;
constexpr std::size_t kValueField = 1;
constexpr std::size_t kHelpField = 2;

// The counter after a registration; the largest value cannot be increased.
std::int32_t nextCount(std::int32_t count) {
    // Checked before adding, because 2147483647 + 1 would overflow a signed integer, which is
    // undefined behaviour.
    if (count == std::numeric_limits<std::int32_t>::max()) throw overflowFailure();
    return count + 1;
}
}  // namespace

// Both tables share one limit: each may grow into what the other leaves of it.
static_assert(100'000 * (TextTable<3>::kSlotBytes + TextTable<3>::blockBytes(3 * kCellUnits)) +
                      100'000 *
                          (TextTable<2>::kSlotBytes + TextTable<2>::blockBytes(2 * kCellUnits)) <=
                  kMaxTablesBytes,
              "100,000 commands and 100,000 tags of full-length texts must fit together");
struct Helper::Tables {
    TextTable<3> commands;  // name, value, help
    TextTable<2> tags;      // name, value

    std::size_t roomForCommands() const { return kMaxTablesBytes - tags.bytes(); }
    std::size_t roomForTags() const { return kMaxTablesBytes - commands.bytes(); }
};

Helper::Helper(HelperServices services) : services_(services), tables_(nullptr) {
    sCCMeStart = u"\u00ABI ";
    sCCMeEnd = u"\u00BB\"";
    sMessengerServiceName = u".NET Messenger Service";
    sMessengerServiceID = u"{9b017612-c9f1-11d2-8d9f-0000f875c541}";
    tables_ = new Tables;  // last, so nothing above can leave it behind
}

Helper::~Helper() {
    // Must stay in this file, where Tables is a complete type; the header only declares it.
    delete tables_;
}

bool Helper::SetNewName(const Text& theName) {
    return SendSetNameMessage(services_.windows, theName);
}

bool Helper::DisplayToast(const Text& sMessage, const Text& sTitle, const Text& sProgram,
                          bool bPlaySound) {
    return SendToastMessage(services_.windows, sMessage, sTitle, sProgram, bPlaySound);
}

Text Helper::GetCommandName(std::int32_t comNum) const {
    return tables_->commands.read(kNameField, comNum);
}

Text Helper::GetCommandValue(std::int32_t comNum) const {
    return tables_->commands.read(kValueField, comNum);
}

Text Helper::GetCommandHelp(std::int32_t comNum) const {
    return tables_->commands.read(kHelpField, comNum);
}

Text Helper::GetTagName(std::int32_t tagNum) const {
    return tables_->tags.read(kNameField, tagNum);
}

Text Helper::GetTagValue(std::int32_t tagNum) const {
    return tables_->tags.read(kValueField, tagNum);
}

void Helper::AddCommand(const Text& commandName, const Text& commandValue,
                        const Text& commandHelp) {
    if (!publishing) return;
    try {
        tables_->commands.add(comCount, {&commandName, &commandValue, &commandHelp},
                              tables_->roomForCommands());
        comCount = nextCount(comCount);
    } catch (const Failure& failure) {
        // The script goes on after the user has seen what went wrong.
        const Text text = u"addcommand: " + failure.description() + u"\r\nComcount" +
                          decimalText(comCount) + u"\r\nUBound" +
                          decimalText(TextTable<3>::fieldUpperBound());
        services_.boxes.show(text, kAppTitle, kBoxOk);
    }
}

void Helper::AddTag(const Text& tagName, const Text& tagValue) {
    if (!publishing) return;
    tables_->tags.add(tagCount, {&tagName, &tagValue}, tables_->roomForTags());
    tagCount = nextCount(tagCount);
}

void Helper::DoMsg(const Text& Msg) {
    services_.boxes.show(Msg, kAppTitle, kBoxOk);
}

}  // namespace tessarin
