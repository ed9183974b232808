// The plug-in's ProgID, the member ids of the interfaces in res/tessarin.idl and the id of the
// messenger interface the plug-in asks the host's messenger object for: declared here once and
// used by the server, the host tool, the benchmark and the tests. (The type library's own ids,
// the class id among them, are res/tessarin.idl's, which the code reads from the MIDL output.)
// comserver_typelib_test checks every entry of the name tables below against the compiled type
// library, so renumbering a member in the IDL without this header fails there.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace tessarin::ids {

// The ProgID the host creates the plug-in by: the library name, a point and the class name
// (comserver_typelib_test compares it with the type library's names).
inline constexpr wchar_t kPluginProgId[] = L"Tessarin.clsPlugs";

// A member's name as the type library spells it, and its id.
struct Member {
    const wchar_t* name;
    DISPID id;
};

// _clsPlugs, the host-facing interface.
namespace clsPlugs {
inline constexpr DISPID kInitialize = 0x60030000;
inline constexpr DISPID kGetPublishInfo = 0x60030001;
inline constexpr DISPID kGetPublishCommandInfo = 0x60030002;
inline constexpr DISPID kGetPublishTagInfo = 0x60030003;
inline constexpr DISPID kParseCommand = 0x60030004;
inline constexpr DISPID kParseTag = 0x60030005;
inline constexpr DISPID kReceiveNotify = 0x6003000A;
inline constexpr DISPID kUninitialize = 0x6003000B;

inline constexpr Member kMembers[] = {
    {L"Initialize", kInitialize},
    {L"GetPublishInfo", kGetPublishInfo},
    {L"GetPublishCommandInfo", kGetPublishCommandInfo},
    {L"GetPublishTagInfo", kGetPublishTagInfo},
    {L"ParseCommand", kParseCommand},
    {L"ParseTag", kParseTag},
    {L"ReceiveNotify", kReceiveNotify},
    {L"Uninitialize", kUninitialize},
};
}  // namespace clsPlugs

// _Helper, the script's "Helper" object.
namespace helper {
inline constexpr DISPID kPublishing = 0x40030000;
inline constexpr DISPID kComCount = 0x40030001;
inline constexpr DISPID kTagCount = 0x40030002;
inline constexpr DISPID kNCCNotify = 0x40030005;
inline constexpr DISPID kNCCColor = 0x40030006;
inline constexpr DISPID kNCCBold = 0x40030007;
inline constexpr DISPID kNCCItalic = 0x40030008;
inline constexpr DISPID kNCCUnderline = 0x40030009;
inline constexpr DISPID kNCCStrikeout = 0x4003000A;
inline constexpr DISPID kNCCReset = 0x4003000B;
inline constexpr DISPID kNCCNoIcon = 0x4003000C;
inline constexpr DISPID kSCCMeStart = 0x4003000D;
inline constexpr DISPID kSCCMeEnd = 0x4003000E;
inline constexpr DISPID kSMessengerServiceName = 0x4003000F;
inline constexpr DISPID kSMessengerServiceID = 0x40030010;
inline constexpr DISPID kSetNewName = 0x60030000;
inline constexpr DISPID kDisplayToast = 0x60030001;
inline constexpr DISPID kGetCommandName = 0x60030002;
inline constexpr DISPID kGetCommandValue = 0x60030003;
inline constexpr DISPID kGetCommandHelp = 0x60030004;
inline constexpr DISPID kGetTagName = 0x60030005;
inline constexpr DISPID kGetTagValue = 0x60030006;
inline constexpr DISPID kAddCommand = 0x60030007;
inline constexpr DISPID kAddTag = 0x60030008;
inline constexpr DISPID kDoMsg = 0x60030009;

inline constexpr Member kMembers[] = {
    {L"publishing", kPublishing},
    {L"comCount", kComCount},
    {L"tagCount", kTagCount},
    {L"nCCNotify", kNCCNotify},
    {L"nCCColor", kNCCColor},
    {L"nCCBold", kNCCBold},
    {L"nCCItalic", kNCCItalic},
    {L"nCCUnderline", kNCCUnderline},
    {L"nCCStrikeout", kNCCStrikeout},
    {L"nCCReset", kNCCReset},
    {L"nCCNoIcon", kNCCNoIcon},
    {L"sCCMeStart", kSCCMeStart},
    {L"sCCMeEnd", kSCCMeEnd},
    {L"sMessengerServiceName", kSMessengerServiceName},
    {L"sMessengerServiceID", kSMessengerServiceID},
    {L"SetNewName", kSetNewName},
    {L"DisplayToast", kDisplayToast},
    {L"GetCommandName", kGetCommandName},
    {L"GetCommandValue", kGetCommandValue},
    {L"GetCommandHelp", kGetCommandHelp},
    {L"GetTagName", kGetTagName},
    {L"GetTagValue", kGetTagValue},
    {L"AddCommand", kAddCommand},
    {L"AddTag", kAddTag},
    {L"DoMsg", kDoMsg},
};

// The five getters that take their index [in, out] and are called with it by value too.
inline constexpr bool isIndexGetter(DISPID member) {
    return member >= kGetCommandName && member <= kGetTagValue;
}
}  // namespace helper

// _CommandTagCls, the script's "CommandInfo" object.
namespace commandTag {
inline constexpr DISPID kSResult = 0x40030000;
inline constexpr DISPID kComplete = 0x40030001;

inline constexpr Member kMembers[] = {{L"sResult", kSResult}, {L"complete", kComplete}};
}  // namespace commandTag

// _rNotifyCls, the script's "RNotify" object.
namespace rNotify {
inline constexpr DISPID kSTextToSend = 0x40030000;
inline constexpr DISPID kComplete = 0x40030001;

inline constexpr Member kMembers[] = {{L"sTextToSend", kSTextToSend}, {L"complete", kComplete}};
}  // namespace rNotify

// The messenger interface of the messenger client's automation library, which the host's
// messenger object answers and the script's "Messenger" object exposes.
inline constexpr IID kMessengerInterface = {
    0xD50C3386, 0x0F89, 0x48F8, {0xB2, 0x04, 0x36, 0x04, 0x62, 0x9D, 0xEE, 0x10}};

}  // namespace tessarin::ids
