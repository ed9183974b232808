/*
 * Classifies an error number by its bits and then looks up words for it in fixed tables.
 * decodeErrorNumber separates zero, a language's number (small, or carried in 0x800Axxxx) and
 * other HRESULTs. For a language's number, the source text then decides which engine raised it and
 * whether it is a compilation error, and languageMessage picks the table. A number with no entry
 * still gets a description, without a message. The tables are constant, so no call affects a later
 * one.
 */
#include "hostdriver/error_numbers.h"

#include <cwchar>

#include "hostdriver/script_text.h"
#include "platform/error_table.h"
#include "platform/script_languages.h"

namespace tessarin::hostdriver {

namespace {

// The names of the two engines whose numbers the tool knows, as the table and the engines'
// own error sources write them.
const wchar_t* nameIn(ScriptEnginePtr ScriptEngineMembers::*member) {
    // The text is neither copied nor converted, so the table's characters must have the size of
    // wchar_t.
    return reinterpret_cast<const wchar_t*>(languageIn(member).name);
}
// Both names are set by a call at static initialisation, so another file's static initialisers
// can't count on them being ready.
const wchar_t* const kVBScriptName = nameIn(&ScriptEngineMembers::myPlugVbs);
const wchar_t* const kJScriptName = nameIn(&ScriptEngineMembers::myPlugJs);

struct Message {
    unsigned code;
    const wchar_t* text;
};

// Run-time errors both languages share: the automation runtime's numbers, from the table the
// plug-in raises its own failures with.
const wchar_t* sharedRunTime(unsigned code) {
    // A null result stays null through the cast, and the callers test for it before they append a
    // message.
    return reinterpret_cast<const wchar_t*>(runtimeErrorText(static_cast<std::int32_t>(code)));
}

// Holds just the numbers that are JScript's own. One that is absent here, such as 13, falls
// through to sharedRunTime in languageMessage.
constexpr Message kJScriptRunTime[] = {
    {5001, L"Number expected"},
    {5002, L"Function expected"},
    {5003, L"Cannot assign to a function result"},
    {5005, L"String expected"},
    {5006, L"Date object expected"},
    {5007, L"Object expected"},
    {5008, L"Illegal assignment"},
    {5009, L"Undefined identifier"},
    {5010, L"Boolean expected"},
    {5011, L"Can't execute code from a freed script"},
    {5012, L"Object member expected"},
    {5013, L"VBArray expected"},
    {5014, L"JScript object expected"},
    {5015, L"Enumerator object expected"},
    {5022, L"Exception thrown and not caught"},
    {5023, L"Function does not have a valid prototype object"},
    {5024, L"The URI to be encoded contains an invalid character"},
    {5025, L"The URI to be decoded is not a valid encoding"},
    {5026, L"The number of fractional digits is out of range"},
    {5027, L"The precision is out of range"},
    {5028, L"Array or arguments object expected"},
    {5029, L"Array length must be a finite positive integer"},
    {5030, L"Array length must be assigned a finite positive number"},
};

// The two compilers number their errors differently, so the tables can't be merged: 1012 is
// "Expected 'If'" here but "Expected '/'" in kJScriptCompile.
constexpr Message kVBScriptCompile[] = {
    {1001, L"Out of memory"},
    {1002, L"Syntax error"},
    {1003, L"Expected ':'"},
    {1005, L"Expected '('"},
    {1006, L"Expected ')'"},
    {1007, L"Expected ']'"},
    {1010, L"Expected identifier"},
    {1011, L"Expected '='"},
    {1012, L"Expected 'If'"},
    {1013, L"Expected 'To'"},
    {1014, L"Expected 'End'"},
    {1015, L"Expected 'Function'"},
    {1016, L"Expected 'Sub'"},
    {1017, L"Expected 'Then'"},
    {1018, L"Expected 'Wend'"},
    {1019, L"Expected 'Loop'"},
    {1020, L"Expected 'Next'"},
    {1021, L"Expected 'Case'"},
    {1022, L"Expected 'Select'"},
    {1023, L"Expected expression"},
    {1024, L"Expected statement"},
    {1025, L"Expected end of statement"},
    {1026, L"Expected integer constant"},
    {1027, L"Expected 'While' or 'Until'"},
    {1028, L"Expected 'While', 'Until' or end of statement"},
    {1029, L"Expected 'With'"},
    {1030, L"Identifier too long"},
    {1031, L"Invalid number"},
    {1032, L"Invalid character"},
    {1033, L"Unterminated string constant"},
    {1034, L"Unterminated comment"},
    {1037, L"Invalid use of 'Me' keyword"},
    {1038, L"'loop' without 'do'"},
    {1039, L"Invalid 'exit' statement"},
    {1040, L"Invalid 'for' loop control variable"},
    {1041, L"Name redefined"},
    {1042, L"Must be first statement on the line"},
    {1044, L"Cannot use parentheses when calling a Sub"},
    {1045, L"Expected literal constant"},
    {1046, L"Expected 'In'"},
    {1047, L"Expected 'Class'"},
    {1048, L"Must be defined inside a Class"},
    {1050, L"Expected 'Property'"},
    {1055, L"Unexpected 'Next'"},
};

// Gaps are allowed: 1017 has no entry, so find returns nullptr and the report shows the number
// without a message.
constexpr Message kJScriptCompile[] = {
    {1002, L"Syntax error"},
    {1003, L"Expected ':'"},
    {1004, L"Expected ';'"},
    {1005, L"Expected '('"},
    {1006, L"Expected ')'"},
    {1007, L"Expected ']'"},
    {1008, L"Expected '{'"},
    {1009, L"Expected '}'"},
    {1010, L"Expected identifier"},
    {1011, L"Expected '='"},
    {1012, L"Expected '/'"},
    {1013, L"Invalid number"},
    {1014, L"Invalid character"},
    {1015, L"Unterminated string constant"},
    {1016, L"Unterminated comment"},
    {1018, L"'return' statement outside of function"},
    {1019, L"Can't have 'break' outside of loop"},
    {1020, L"Can't have 'continue' outside of loop"},
    {1023, L"Expected hexadecimal digit"},
    {1024, L"Expected 'while'"},
    {1025, L"Label redefined"},
    {1026, L"Label not found"},
    {1027, L"'default' can only appear once in a 'switch' statement"},
    {1028, L"Expected identifier, string or number"},
    {1031, L"Expected constant"},
    {1033, L"Expected 'catch'"},
    {1035, L"Throw must be followed by an expression on the same source line"},
};

// HRESULTs that reach reports without a language number.
constexpr Message kResults[] = {
    {0x80004001u, L"E_NOTIMPL: not implemented"},
    {0x80004005u, L"E_FAIL: unspecified error; the engine gave no error number of its own"},
    {0x8007000Eu, L"E_OUTOFMEMORY: out of memory"},
    {0x80070057u, L"E_INVALIDARG: an argument is not valid"},
    {0x80020003u, L"DISP_E_MEMBERNOTFOUND: member not found"},
    {0x80020005u, L"DISP_E_TYPEMISMATCH: type mismatch"},
    {0x80020006u, L"DISP_E_UNKNOWNNAME: unknown name"},
    {0x80020009u, L"DISP_E_EXCEPTION: exception occurred"},
    {0x8002000Au, L"DISP_E_OVERFLOW: overflow"},
    {0x8002000Bu, L"DISP_E_BADINDEX: subscript out of range"},
    {0x8002000Eu, L"DISP_E_BADPARAMCOUNT: wrong number of arguments"},
    {0x8002000Fu, L"DISP_E_PARAMNOTOPTIONAL: argument not optional"},
    {0x80020012u, L"DISP_E_DIVBYZERO: division by zero"},
    {0x80040154u, L"REGDB_E_CLASSNOTREG: class not registered"},
    {0x800401F3u, L"CO_E_CLASSSTRING: invalid class string (no such ProgID)"},
};

// The array's length is deduced, so entries can be added to a table without changing a count. The
// scan is linear: order doesn't matter, but with a duplicate code the first entry wins.
template <size_t N>
const wchar_t* find(const Message (&table)[N], unsigned code) {
    for (const Message& m : table)
        if (m.code == code) return m.text;
    return nullptr;
}

// Both sides go through lower(), so the case of an engine's name in a source text doesn't matter.
// An empty part would match every text.
bool contains(const std::wstring& text, const wchar_t* part) {
    return lower(text).find(lower(part)) != std::wstring::npos;
}

std::wstring hexOf(std::uint32_t value) {
    // "0x", eight digits and the terminator take 11 of the 16 characters.
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"0x%08X", value);
    return buffer;
}

}  // namespace

const wchar_t* languageMessage(const std::wstring& language, bool compile, unsigned code) {
    // The comparison is exact, and a language with any other name is treated as VBScript.
    bool js = language == kJScriptName;
    if (compile) return js ? find(kJScriptCompile, code) : find(kVBScriptCompile, code);
    if (js) {
        // JScript's own numbers come first; those it shares with VBScript are found in the common
        // table below.
        if (const wchar_t* text = find(kJScriptRunTime, code)) return text;
    }
    return sharedRunTime(code);
}

DecodedNumber decodeErrorNumber(std::int32_t number, const std::wstring& source,
                                const std::wstring& language) {
    // The bits are tested unsigned because an HRESULT arrives as a negative number: -2146828275 is
    // 0x800A000D.
    const std::uint32_t value = static_cast<std::uint32_t>(number);
    DecodedNumber out;
    // Zero means no error, so both hex and text stay empty.
    if (value == 0) return out;
    // A small number lies in 1 to 65535; negative values and those from 0x10000 up are left to the
    // HRESULT tests.
    bool smallNumber = number > 0 && number < 0x10000;
    bool controlFacility = (value & 0xFFFF0000u) == 0x800A0000u;
    // Both forms of a number give the same hexadecimal: 13 becomes 0x800A000D, and 0x800A000D
    // stays as it is.
    out.hex = hexOf(smallNumber ? 0x800A0000u | value : value);
    // Results of other facilities, such as 0x80020005, have no language number in their low word,
    // so they are looked up whole and the source text is ignored.
    if (!smallNumber && !controlFacility) {
        const wchar_t* text = find(kResults, value);
        out.text = text ? text : L"an error result of the system, not a language's own number";
        return out;
    }
    // The low word is the language's number in either form, so 13 and 0x800A000D both give 13.
    unsigned code = value & 0xFFFFu;
    std::wstring lang = language;
    // An engine named in the source overrides the caller's language. If a source named both, the
    // later JScript test would decide.
    if (contains(source, kVBScriptName)) lang = kVBScriptName;
    if (contains(source, kJScriptName)) lang = kJScriptName;
    std::wstring number10 = std::to_wstring(code);
    // An empty source counts as the engine's, so that a number arriving alone, as from Wine's
    // control, is still looked up.
    bool engineSource = contains(source, L"Microsoft VBScript") ||
                        contains(source, L"Microsoft JScript") || source.empty();
    // This test must come before the engineSource one, which would otherwise report the plug-in's
    // own error as raised by the script. The match is exact, including case.
    if (source == L"Tessarin") {
        const wchar_t* text = sharedRunTime(code);
        out.text = L"Tessarin's own error " + number10 + (text ? L": " + std::wstring(text) : L"");
        return out;
    }
    // A script may raise any number under its own source, so no table message is attached: it
    // could describe an unrelated error.
    if (!engineSource) {
        out.text =
            L"error " + number10 + L", raised by the script itself (source \"" + source + L"\")";
        return out;
    }
    // Without these words in the source the number is read as a run-time error, which includes the
    // case of an empty source.
    bool compile = contains(source, L"compilation error");
    const wchar_t* text = languageMessage(lang, compile, code);
    // For 1002 from "Microsoft JScript compilation error" the language's name is followed by "
    // compilation error 1002: Syntax error".
    out.text = lang + (compile ? L" compilation error " : L" run-time error ") + number10 +
               (text ? L": " + std::wstring(text) : L"");
    return out;
}

}  // namespace tessarin::hostdriver
