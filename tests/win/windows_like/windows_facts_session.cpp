// The session a fact's steps run in, and the comparison of what they saw with a column.
#include "windows_facts.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <wrl/client.h>

#include "windows_like_control.h"

namespace tessarin::e2e::facts {

using hostdriver::toUtf8;
using hostdriver::Variant;

namespace {

// The text forms that the table's expectations are written in. VT_EMPTY and VT_NULL are named
// first: an empty VARIANT would otherwise convert to an empty string and look like a returned "".
// A value with no text form comes out as its type number, such as "<vt 9>" for an object without a
// default value.
std::wstring valueText(const Variant& value) {
    if (value.type() == VT_EMPTY) return L"empty";
    if (value.type() == VT_NULL) return L"null";
    Variant text;
    if (FAILED(VariantChangeType(text.put(), const_cast<VARIANT*>(&value.ref()), 0, VT_BSTR)))
        return L"<vt " + std::to_wstring(value.type()) + L">";
    return hostdriver::textOf(text.ref().bstrVal);
}

// The object a property of the control holds; none where the read fails or gives no object.
PluginDriver objectProperty(const PluginDriver& control, const wchar_t* name) {
    // Stays without an object unless the read succeeds with a VT_DISPATCH, so callers test
    // object() instead of getting an error code.
    PluginDriver object;
    CallResult got = control.call(name, Arguments{}, DISPATCH_PROPERTYGET);
    if (got.ok() && got.result.type() == VT_DISPATCH) object.attach(got.result.ref().pdispVal);
    return object;
}

// Splits "a=1; b>2" into its pairs.
std::vector<std::string> pairsOf(const std::string& expectation) {
    // "a=1; b>2" splits at offset 3 into "a=1" and, from offset 5, "b>2". An empty text gives one
    // empty pair, which unmet() then reports as malformed.
    std::vector<std::string> pairs;
    std::size_t start = 0;
    while (start <= expectation.size()) {
        const std::size_t end = expectation.find("; ", start);
        pairs.push_back(expectation.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return pairs;
}

}  // namespace

HRESULT failingCode(const CallResult& call) {
    // An exception with a zero scode stays DISP_E_EXCEPTION, so a failure cannot read as
    // 0x00000000.
    return call.hr == DISP_E_EXCEPTION && call.scode ? call.scode : call.hr;
}

std::wstring codeText(HRESULT code) {
    wchar_t buffer[16];
    swprintf(buffer, 16, L"0x%08lX", static_cast<unsigned long>(code));
    return buffer;
}

std::wstring propertyText(const PluginDriver& object, const wchar_t* name) {
    CallResult read = object.call(name, Arguments{}, DISPATCH_PROPERTYGET);
    if (!read.ok()) return L"<failed " + codeText(failingCode(read)) + L">";
    // An empty or null property reads as "", unlike a call's result, so "Source=" in the table
    // matches both an empty string and no value.
    return read.result.type() == VT_EMPTY || read.result.type() == VT_NULL ? std::wstring()
                                                                           : valueText(read.result);
}

FactSession::FactSession(Column column) {
    Microsoft::WRL::ComPtr<IDispatch> made;
    made_ = column == Column::wine ? windowslike::createWineControl(&made)
                                   : windowslike::createWindowsLikeControl(&made);
    // Runs after a failed creation too, with a null pointer; made() tells the caller whether the
    // session can be used.
    control_.attach(made.Get());
}

PluginDriver& FactSession::module() {
    // Once attached, the same module is returned for the rest of the session, even after a
    // language change has dropped it from the control. A failed Add leaves module_ empty, and the
    // next use tries again.
    if (module_.object()) return module_;
    PluginDriver collection = modules();
    if (!collection.object()) return module_;
    Arguments name;
    name.add(std::wstring(L"m")).add(static_cast<IDispatch*>(nullptr));
    CallResult added = collection.call(L"Add", name);
    if (added.ok() && added.result.type() == VT_DISPATCH)
        module_.attach(added.result.ref().pdispVal);
    return module_;
}

PluginDriver FactSession::modules() {
    return objectProperty(control_, L"Modules");
}

PluginDriver FactSession::error() {
    return objectProperty(control_, L"Error");
}

CallResult FactSession::call(PluginDriver& target, const std::wstring& member,
                             const Arguments& args, WORD flags) {
    if (!target.object()) {
        // "result" is not touched here, so it still shows an earlier call's value.
        note("call", L"<no object>");
        return CallResult{};
    }
    CallResult result = target.call(member, args, flags);
    // Both keys are overwritten by the next call; steps that need an earlier code copy it to a key
    // of their own first.
    note("call", codeText(failingCode(result)));
    note("result", valueText(result.result));
    return result;
}

CallResult FactSession::language(const std::wstring& name) {
    Arguments value;
    value.add(name);
    return call(control_, L"Language", value, DISPATCH_PROPERTYPUT);
}

CallResult FactSession::callWithText(PluginDriver& target, const std::wstring& member,
                                     const std::wstring& text) {
    Arguments args;
    args.add(text);
    return call(target, member, args);
}

CallResult FactSession::run(PluginDriver& target, const std::wstring& procedure,
                            const std::vector<long>& arguments) {
    // Run takes its arguments as one array of VARIANTs passed by reference. With no arguments the
    // array has zero elements but still exists.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(arguments.size()));
    for (LONG i = 0; i < static_cast<LONG>(arguments.size()); ++i) {
        VARIANT element;
        V_VT(&element) = VT_I4;
        V_I4(&element) = arguments[static_cast<std::size_t>(i)];
        SafeArrayPutElement(array, &i, &element);
    }
    Arguments args;
    // The argument refers to the local variable, so the array is destroyed after the call has
    // returned.
    args.add(procedure).addRef(&array);
    CallResult result = call(target, L"Run", args);
    SafeArrayDestroy(array);
    return result;
}

void FactSession::noteError() {
    PluginDriver error = this->error();
    for (const wchar_t* name :
         {L"Number", L"Source", L"Description", L"Text", L"Line", L"Column"}) {
        const std::string key = toUtf8(name);
        if (!seen_.count(key)) note(key, propertyText(error, name));
    }
}

void PrintTo(const Fact& fact, std::ostream* out) {
    *out << fact.name;
}

std::vector<std::string> unmet(const char* expectation,
                               const std::map<std::string, std::wstring>& seen) {
    std::vector<std::string> out;
    for (const std::string& pair : pairsOf(expectation)) {
        // The first of the two signs splits the pair, so "Number>1000" gives the key "Number" and
        // the bound 1000, and later signs belong to the value.
        const std::size_t mark = pair.find_first_of("=>");
        if (mark == std::string::npos) {
            out.push_back("malformed expectation \"" + pair + "\"");
            continue;
        }
        const std::string key = pair.substr(0, mark);
        const std::string want = pair.substr(mark + 1);
        const auto found = seen.find(key);
        const std::string saw = found == seen.end() ? "<not seen>" : toUtf8(found->second);
        // A key that was not noted fails even "Source=", which asks for an empty value that was
        // seen.
        bool met = found != seen.end();
        if (met && pair[mark] == '>')
            met = std::strtol(saw.c_str(), nullptr, 10) > std::strtol(want.c_str(), nullptr, 10);
        else if (met && want == "*")
            met = !found->second.empty() && saw.rfind("<failed", 0) != 0;
        else if (met)
            met = saw == want;
        if (!met) out.push_back(key + ": want " + pair.substr(mark) + ", saw " + saw);
    }
    return out;
}

}  // namespace tessarin::e2e::facts
