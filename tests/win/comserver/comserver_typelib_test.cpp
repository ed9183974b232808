// The type library as the DLL carries it: identity, the dual interfaces with their member ids,
// vtable offsets and parameter types, and the creatable class.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "hostdriver/host_registry.h"
#include "tessarin_h.h"
#include "wincom/com_ids.h"

namespace {

using Microsoft::WRL::ComPtr;

// An empty result covers an unset variable and one too long for the buffer; SetUp reports it
// before trying to load anything.
std::wstring dllPath() {
    wchar_t buffer[2048];
    DWORD length = GetEnvironmentVariableW(L"TESSARIN_DLL", buffer, 2048);
    if (length == 0 || length >= 2048) return std::wstring();
    return tessarin::hostdriver::winePathOf(std::wstring(buffer, length));
}

// Makes wide text comparable with the plain literals below. Null gives an empty string, and each
// unit outside ASCII becomes a question mark, so such text shows up as a mismatch instead of being
// cut short.
std::string narrow(const wchar_t* text) {
    std::string out;
    for (; text && *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// A readable name for a parameter type: "long", "BSTR*", "IDispatch*", ...
std::string typeName(ITypeInfo* info, const TYPEDESC& type) {
    // Pointers are resolved by recursion: VT_PTR to VT_BSTR gives "BSTR" and then the star.
    // VT_DISPATCH already stands for an interface pointer, so its name carries the star without a
    // VT_PTR around it.
    switch (type.vt) {
        case VT_PTR:
            return typeName(info, *type.lptdesc) + "*";
        case VT_I4:
            return "long";
        case VT_BSTR:
            return "BSTR";
        case VT_BOOL:
            return "VARIANT_BOOL";
        case VT_VARIANT:
            return "VARIANT";
        case VT_DISPATCH:
            return "IDispatch*";
        // The reference handle has meaning only for the type info it came from, which is why info
        // is passed down the recursion. If the type cannot be resolved, the name stays "?".
        case VT_USERDEFINED: {
            ComPtr<ITypeInfo> ref;
            BSTR name = nullptr;
            std::string out = "?";
            if (SUCCEEDED(info->GetRefTypeInfo(type.hreftype, &ref)) &&
                SUCCEEDED(ref->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr))) {
                out = narrow(name);
            }
            // Also reached when no name was obtained; SysFreeString accepts null.
            SysFreeString(name);
            return out;
        }
        default:
            // An unexpected type becomes its number, so a failed comparison still shows what the
            // library declares.
            return "vt" + std::to_string(type.vt);
    }
}

// Lists the flags in this fixed order whatever their bit values, so an expected text can be
// written one way only: a return parameter is "out,retval", not the reverse.
std::string flagsName(USHORT flags) {
    std::string out;
    auto add = [&](USHORT bit, const char* name) {
        if (flags & bit) out += out.empty() ? name : std::string(",") + name;
    };
    add(PARAMFLAG_FIN, "in");
    add(PARAMFLAG_FOUT, "out");
    add(PARAMFLAG_FRETVAL, "retval");
    add(PARAMFLAG_FOPT, "optional");
    add(PARAMFLAG_FHASDEFAULT, "default");
    return out;
}

// "long [in], BSTR* [in,out], VARIANT_BOOL* [out,retval]"
std::string signature(ITypeInfo* info, const FUNCDESC& func) {
    // On the vtable side the return value is the last parameter, marked retval, and the function
    // itself returns an HRESULT, which is not part of the text. A getter for a long therefore
    // reads "long* [out,retval]".
    std::string out;
    for (SHORT i = 0; i < func.cParams; ++i) {
        const ELEMDESC& param = func.lprgelemdescParam[i];
        if (!out.empty()) out += ", ";
        out += typeName(info, param.tdesc) + " [" + flagsName(param.paramdesc.wParamFlags) + "]";
    }
    return out;
}

// One row stands for one vtable slot, not one name: a property that can be read and written takes
// two rows with the same name and id but different kinds.
struct Member {
    const char* name;
    MEMBERID id;
    INVOKEKIND kind;
    std::string signature;
};

constexpr INVOKEKIND kMethod = INVOKE_FUNC;
constexpr INVOKEKIND kGet = INVOKE_PROPERTYGET;
constexpr INVOKEKIND kPut = INVOKE_PROPERTYPUT;

// Loads the library straight from the DLL once per test and compares what it declares with tables
// written out by hand. Nothing here creates an object or calls the server.
class ComServerTypeLib : public ::testing::Test {
  protected:
    void SetUp() override {
        std::wstring path = dllPath();
        ASSERT_FALSE(path.empty()) << "TESSARIN_DLL is not set";
        // REGKIND_NONE loads the library without registering it, so these tests leave the registry
        // as it is.
        ASSERT_EQ(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &lib_), S_OK);
    }

    // The dispatch side of a dual interface, checked for its flags, and its vtable side.
    ComPtr<ITypeInfo> vtableSide(REFIID iid) {
        // For a dual interface this lookup yields the dispatch view, from which the vtable view is
        // reached below. A null result means a failed step, so callers check it before use. EXPECT
        // is used because ASSERT cannot appear in a function that returns a value.
        ComPtr<ITypeInfo> dispatch;
        EXPECT_EQ(lib_->GetTypeInfoOfGuid(iid, &dispatch), S_OK);
        if (!dispatch) return nullptr;
        TYPEATTR* attr = nullptr;
        EXPECT_EQ(dispatch->GetTypeAttr(&attr), S_OK);
        if (!attr) return nullptr;
        EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
        EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
        EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FHIDDEN);
        EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDISPATCHABLE);
        // Attributes belong to the type info that gave them out and must go back to that same one,
        // after their last use.
        dispatch->ReleaseTypeAttr(attr);
        HREFTYPE ref = 0;
        ComPtr<ITypeInfo> vtable;
        // Index -1 is the special request for the other half of a dual interface, the one that
        // describes its vtable.
        EXPECT_EQ(dispatch->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref), S_OK);
        EXPECT_EQ(dispatch->GetRefTypeInfo(ref, &vtable), S_OK);
        return vtable;
    }

    // Every own member of the vtable side, in slot order, after IUnknown and IDispatch.
    void expectMembers(REFIID iid, const std::vector<Member>& expected) {
        // Works on the vtable view because the dispatch view lacks the HRESULT form of the
        // signatures. The position in expected is the slot number, so the order of the rows is
        // part of the check.
        ComPtr<ITypeInfo> info = vtableSide(iid);
        ASSERT_TRUE(info);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
        EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
        EXPECT_EQ(attr->cImplTypes, 1);
        // Seven inherited slots, three from IUnknown and four from IDispatch, take 28 bytes with
        // 4-byte pointers. The eight members of _clsPlugs bring that to 28 + 32 = 60. The numbers
        // hold for a 32-bit library only.
        EXPECT_EQ(attr->cbSizeVft, 28 + 4 * expected.size());
        // Copied out because attr is no longer valid after the release on the next line.
        const UINT count = attr->cFuncs;
        info->ReleaseTypeAttr(attr);
        // Must be fatal: the loop indexes expected by function number and would run past its end
        // if the library had more members.
        ASSERT_EQ(count, expected.size());
        for (UINT i = 0; i < count; ++i) {
            FUNCDESC* func = nullptr;
            ASSERT_EQ(info->GetFuncDesc(i, &func), S_OK);
            BSTR name = nullptr;
            info->GetDocumentation(func->memid, &name, nullptr, nullptr, nullptr);
            const Member& want = expected[i];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(narrow(name), want.name);
            EXPECT_EQ(func->memid, want.id);
            EXPECT_EQ(func->invkind, want.kind);
            // The first own member sits at 28 and each following one 4 bytes higher, so
            // Uninitialize as number 7 of _clsPlugs is at 56. Compiled clients call by this
            // offset, so a reordered member would break them.
            EXPECT_EQ(func->oVft, static_cast<SHORT>(28 + 4 * i));
            EXPECT_EQ(func->callconv, CC_STDCALL);
            EXPECT_EQ(signature(info.Get(), *func), want.signature);
            SysFreeString(name);
            info->ReleaseFuncDesc(func);
        }
    }

    ComPtr<ITypeLib> lib_;
};

// The GUID, version and platform decide under which registry key the library is found, and the
// description is the text registered for its version.
TEST_F(ComServerTypeLib, LibraryIdentity) {
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib_->GetLibAttr(&attr), S_OK);
    EXPECT_TRUE(IsEqualGUID(attr->guid, LIBID_Tessarin));
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    EXPECT_EQ(attr->syskind, SYS_WIN32);
    lib_->ReleaseTLibAttr(attr);

    BSTR name = nullptr;
    BSTR doc = nullptr;
    // Index -1 asks for the documentation of the library itself rather than of one of its types.
    ASSERT_EQ(lib_->GetDocumentation(-1, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(narrow(name), "Tessarin");
    EXPECT_EQ(narrow(doc), "Tessarin V2 For Vantro! 3");
    SysFreeString(name);
    SysFreeString(doc);

    // Written out as literals because the LIBID constant comes from the same definition as the
    // library. Comparing only those two would not notice a changed GUID.
    const GUID libid = {
        0x5A5EB341, 0x5EFA, 0x43BC, {0x9E, 0x49, 0x80, 0xC9, 0xEB, 0x83, 0xE8, 0x76}};
    EXPECT_TRUE(IsEqualGUID(LIBID_Tessarin, libid));
}

// Fixes the interface the host is compiled against: the IID, the slot order, the ids and each
// parameter.
TEST_F(ComServerTypeLib, PlugsInterfaceSlotsAndParameters) {
    const GUID iid = {0x5B7F0CE5, 0xDBB3, 0x4BC1, {0xA9, 0xA5, 0x2B, 0xC0, 0x97, 0xA3, 0xBD, 0x88}};
    EXPECT_TRUE(IsEqualGUID(IID__clsPlugs, iid));
    // The ids jump from 0x60030005 to 0x6003000A, but the slots do not: ReceiveNotify is number 6
    // and sits at 28 + 24 = 52, directly after ParseTag. Ids and positions therefore have to be
    // kept separately.
    expectMembers(
        IID__clsPlugs,
        {
            {"Initialize", 0x60030000, kMethod,
             "long [in], BSTR [in], IDispatch* [in], VARIANT_BOOL* [out,retval]"},
            {"GetPublishInfo", 0x60030001, kMethod,
             "BSTR* [in,out], long* [in,out], long* [in,out], VARIANT_BOOL* [out,retval]"},
            {"GetPublishCommandInfo", 0x60030002, kMethod,
             "long [in], BSTR* [in,out], BSTR* [in,out], BSTR* [in,out], VARIANT* [out,retval]"},
            {"GetPublishTagInfo", 0x60030003, kMethod,
             "long [in], BSTR* [in,out], BSTR* [in,out], VARIANT* [out,retval]"},
            {"ParseCommand", 0x60030004, kMethod,
             "BSTR [in], BSTR [in], IDispatch* [in], BSTR* [in,out], VARIANT_BOOL* [out,retval]"},
            {"ParseTag", 0x60030005, kMethod,
             "BSTR [in], IDispatch* [in], BSTR* [in,out], VARIANT_BOOL* [out,retval]"},
            {"ReceiveNotify", 0x6003000A, kMethod,
             "BSTR [in], BSTR [in], BSTR [in], IDispatch* [in], BSTR* [in,out], "
             "VARIANT_BOOL* [out,retval]"},
            {"Uninitialize", 0x6003000B, kMethod, "VARIANT* [out,retval]"},
        });
}

// Builds the expected table in slot order: 15 properties with two slots each, then 10 methods, 40
// rows in all. The first method thus sits at offset 28 + 4 * 30 = 148.
TEST_F(ComServerTypeLib, HelperMembersInIdOrderWithGetPutPairsFirst) {
    std::vector<Member> members;
    // Adds the getter before the setter under one id. The getter returns its value through a
    // pointer, while the setter takes the plain type.
    auto property = [&](const char* name, MEMBERID id, const std::string& type) {
        members.push_back({name, id, kGet, type + "* [out,retval]"});
        members.push_back({name, id, kPut, type + " [in]"});
    };
    property("publishing", 0x40030000, "VARIANT_BOOL");
    property("comCount", 0x40030001, "long");
    property("tagCount", 0x40030002, "long");
    const char* numbers[] = {"nCCNotify",    "nCCColor",     "nCCBold",  "nCCItalic",
                             "nCCUnderline", "nCCStrikeout", "nCCReset", "nCCNoIcon"};
    // Skips two ids after tagCount, which has 0x40030002. The numbering runs on from here through
    // both groups.
    MEMBERID id = 0x40030005;
    for (const char* name : numbers) property(name, id++, "long");
    const char* texts[] = {"sCCMeStart", "sCCMeEnd", "sMessengerServiceName",
                           "sMessengerServiceID"};
    for (const char* name : texts) property(name, id++, "BSTR");
    // Guards the counting: 8 numbers and 4 texts from 0x40030005 end one past 0x40030010. A name
    // added or dropped above would otherwise shift the ids that follow.
    ASSERT_EQ(id, 0x40030011);
    // The index is a pointer although the getters only read it, which is why callers can pass a
    // script variable by reference.
    const char* getter = "long* [in,out], BSTR* [out,retval]";
    std::vector<Member> methods = {
        {"SetNewName", 0x60030000, kMethod, "BSTR [in], VARIANT_BOOL* [out,retval]"},
        {"DisplayToast", 0x60030001, kMethod,
         "BSTR [in], BSTR [in], BSTR [in], VARIANT_BOOL [in], VARIANT_BOOL* [out,retval]"},
        {"GetCommandName", 0x60030002, kMethod, getter},
        {"GetCommandValue", 0x60030003, kMethod, getter},
        {"GetCommandHelp", 0x60030004, kMethod, getter},
        {"GetTagName", 0x60030005, kMethod, getter},
        {"GetTagValue", 0x60030006, kMethod, getter},
        {"AddCommand", 0x60030007, kMethod, "BSTR [in], BSTR [in], BSTR [in,optional,default]"},
        {"AddTag", 0x60030008, kMethod, "BSTR [in], BSTR [in]"},
        {"DoMsg", 0x60030009, kMethod, "BSTR [in]"},
    };
    // Properties come before methods although their ids belong to a different range. expectMembers
    // compares by position, so the two lists must be joined in this order.
    members.insert(members.end(), methods.begin(), methods.end());
    expectMembers(IID__Helper, members);
}

// The signature text shows only that a default exists; this looks at the value. A caller that
// leaves out the help argument gets this value filled in by the standard dispatch.
TEST_F(ComServerTypeLib, AddCommandHelpDefaultsToEmptyText) {
    ComPtr<ITypeInfo> info = vtableSide(IID__Helper);
    ASSERT_TRUE(info);
    ComPtr<ITypeInfo2> info2;
    // Finding a function by its id needs ITypeInfo2, which saves the test from relying on a slot
    // number.
    ASSERT_EQ(info.As(&info2), S_OK);
    UINT index = 0;
    ASSERT_EQ(info2->GetFuncIndexOfMemId(0x60030007, INVOKE_FUNC, &index), S_OK);
    FUNCDESC* func = nullptr;
    ASSERT_EQ(info->GetFuncDesc(index, &func), S_OK);
    ASSERT_EQ(func->cParams, 3);
    // A reference into func, so it and everything reached through it must be read before func is
    // released at the end.
    const PARAMDESC& help = func->lprgelemdescParam[2].paramdesc;
    ASSERT_TRUE(help.wParamFlags & PARAMFLAG_FHASDEFAULT);
    // The extended description is filled in only when the default flag is set, so the flag is
    // checked first and the pointer after it.
    ASSERT_NE(help.pparamdescex, nullptr);
    const VARIANT& value = help.pparamdescex->varDefaultValue;
    EXPECT_EQ(value.vt, VT_BSTR);
    // SysStringLen gives 0 for a null BSTR as well, so both ways of storing an empty text pass.
    if (value.vt == VT_BSTR) EXPECT_EQ(SysStringLen(value.bstrVal), 0u);
    info->ReleaseFuncDesc(func);
}

// The two reply objects have the same shape and the same ids, and differ only in the name of their
// first property. An id is meaningful only together with its interface.
TEST_F(ComServerTypeLib, ReplyObjectInterfaces) {
    expectMembers(IID__CommandTagCls, {
                                          {"sResult", 0x40030000, kGet, "BSTR* [out,retval]"},
                                          {"sResult", 0x40030000, kPut, "BSTR [in]"},
                                          {"complete", 0x40030001, kGet, "BSTR* [out,retval]"},
                                          {"complete", 0x40030001, kPut, "BSTR [in]"},
                                      });
    expectMembers(IID__rNotifyCls, {
                                       {"sTextToSend", 0x40030000, kGet, "BSTR* [out,retval]"},
                                       {"sTextToSend", 0x40030000, kPut, "BSTR [in]"},
                                       {"complete", 0x40030001, kGet, "BSTR* [out,retval]"},
                                       {"complete", 0x40030001, kPut, "BSTR [in]"},
                                   });
}

// Compares the id tables shared with the server against the library, so a member changed in one
// place and not in the other is caught. The check covers the number of members, their order, their
// names and their ids.
TEST_F(ComServerTypeLib, SharedMemberIdsAreTheLibrarys) {
    // Holds the bounds of an id array rather than the array itself, because the arrays have
    // different lengths and so different types.
    struct Table {
        const IID* iid;
        const tessarin::ids::Member* first;
        const tessarin::ids::Member* last;
    };
    namespace ids = tessarin::ids;
    const Table tables[] = {
        {&IID__clsPlugs, std::begin(ids::clsPlugs::kMembers), std::end(ids::clsPlugs::kMembers)},
        {&IID__Helper, std::begin(ids::helper::kMembers), std::end(ids::helper::kMembers)},
        {&IID__CommandTagCls, std::begin(ids::commandTag::kMembers),
         std::end(ids::commandTag::kMembers)},
        {&IID__rNotifyCls, std::begin(ids::rNotify::kMembers), std::end(ids::rNotify::kMembers)},
    };
    for (const Table& table : tables) {
        ComPtr<ITypeInfo> info = vtableSide(*table.iid);
        ASSERT_TRUE(info);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        std::vector<MEMBERID> declared;
        for (WORD i = 0; i < attr->cFuncs; ++i) {
            FUNCDESC* func = nullptr;
            ASSERT_EQ(info->GetFuncDesc(i, &func), S_OK);
            // A getter and setter stand next to each other and share an id, so comparing with the
            // last entry is enough to count the pair once. For Helper this turns 40 functions into
            // 25 ids.
            if (declared.empty() || declared.back() != func->memid) declared.push_back(func->memid);
            info->ReleaseFuncDesc(func);
        }
        info->ReleaseTypeAttr(attr);
        // Every member once, in the library's order, with the library's id.
        ASSERT_EQ(declared.size(), static_cast<size_t>(table.last - table.first));
        for (const tessarin::ids::Member* member = table.first; member != table.last; ++member) {
            // GetIDsOfNames takes a pointer to non-const text, though the name is input only.
            LPOLESTR name = const_cast<LPOLESTR>(member->name);
            MEMBERID id = MEMBERID_NIL;
            EXPECT_EQ(info->GetIDsOfNames(&name, 1, &id), S_OK) << narrow(member->name);
            EXPECT_EQ(id, member->id) << narrow(member->name);
            // The lookup by name above would pass in any order; this line also ties the position
            // in the table to the library's order.
            EXPECT_EQ(declared[member - table.first], member->id) << narrow(member->name);
        }
    }
}

// Checks what a client needs to create the class and receive _clsPlugs as its default interface.
TEST_F(ComServerTypeLib, PlugsClassIsCreatableWithOneDefaultInterfaceAndNoEvents) {
    const GUID clsid = {
        0xD18E5BAB, 0x9610, 0x4991, {0x96, 0xA8, 0x23, 0x61, 0x96, 0xB9, 0xDB, 0x86}};
    EXPECT_TRUE(IsEqualGUID(CLSID_clsPlugs, clsid));
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(lib_->GetTypeInfoOfGuid(CLSID_clsPlugs, &info), S_OK);
    BSTR name = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    EXPECT_EQ(narrow(name), "clsPlugs");
    // The ProgID is the library name, a point and the class name.
    BSTR library = nullptr;
    ASSERT_EQ(lib_->GetDocumentation(-1, &library, nullptr, nullptr, nullptr), S_OK);
    // Ties the registered ProgID to the library: "Tessarin" and "clsPlugs" must join to the very
    // text the server uses.
    EXPECT_EQ(narrow(library) + "." + narrow(name), narrow(tessarin::ids::kPluginProgId));
    SysFreeString(library);
    SysFreeString(name);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCANCREATE);
    EXPECT_EQ(attr->cImplTypes, 1);  // no source (event) interface
    info->ReleaseTypeAttr(attr);

    INT flags = 0;
    ASSERT_EQ(info->GetImplTypeFlags(0, &flags), S_OK);
    // Masks out the two flags of interest and expects just the first: the interface is the default
    // one and not an event source. Other flags may be set without failing the test.
    EXPECT_EQ(flags & (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE), IMPLTYPEFLAG_FDEFAULT);
    HREFTYPE ref = 0;
    ComPtr<ITypeInfo> def;
    // Follows the class's one interface entry to its type info, so the default is identified by
    // its GUID and not merely by its name.
    ASSERT_EQ(info->GetRefTypeOfImplType(0, &ref), S_OK);
    ASSERT_EQ(info->GetRefTypeInfo(ref, &def), S_OK);
    ASSERT_EQ(def->GetTypeAttr(&attr), S_OK);
    EXPECT_TRUE(IsEqualGUID(attr->guid, IID__clsPlugs));
    def->ReleaseTypeAttr(attr);
}

}  // namespace
