// What the Script Control does on Windows, fact by fact, held against the Windows-like control
// and, as a second column, against Wine's own control.
//
// The facts come from Wine's conformance tests of the control (msscript.ocx) and of its two
// engines (vbscript, jscript), which are run on Windows: every check in them holds there,
// those marked as not yet met by Wine included, and where Windows versions differ the test
// says so. A fact the tests give only in parts names the parts it is put together from.
//
// The control's Line and Column: it hands the engine each text with 1 as its first line
// number, and passes the engine's line and character position on unchanged. Line counts from
// 1; Column counts from 0 (the offset of the failing character in its line).
#include <gtest/gtest.h>

#include <iostream>

#include "windows_facts.h"

namespace tessarin::e2e::facts {
namespace {

// The put is noted as "call" like any other call, so a fact whose steps go on to another call
// compares that later call's code, not this one's.
void jscript(FactSession& s) {
    s.language(L"JScript");
}
void vbscript(FactSession& s) {
    s.language(L"VBScript");
}

// Why the Windows-like control fails "invalid syntax" otherwise than Windows does.
constexpr const char* kTwoStatements =
    "Wine's JScript takes \"invalid syntax\" for two statements and fails only when it runs "
    "them, with 0x800A1391 \"'invalid' is undefined\" (5009); the Windows-like control wraps "
    "that engine, and a control cannot turn an engine's run-time error into a compile error";

// clang-format off
const Fact kFacts[] = {
    // ---- Language and Reset
    {"ResetBeforeALanguage",
     "test_Reset: Reset of a control with no language fails with E_FAIL",
     [](FactSession& s) { s.call(s.control(), L"Reset", Arguments{}); },
     "call=0x80004005",
     "call=0x80004005"},
    {"ResetKeepsTheLanguage",
     "test_Reset: after Language VBScript, Reset succeeds and Language still reads VBScript",
     [](FactSession& s) {
         // Reset on a control without a language fails with E_FAIL, as the fact above shows, so a
         // language has to be set for Reset to succeed here.
         vbscript(s);
         s.call(s.control(), L"Reset", Arguments{});
         // propertyText() does not touch "call", so the code compared is still the one Reset gave.
         s.note("Language", propertyText(s.control(), L"Language"));
     },
     "call=0x00000000; Language=VBScript",
     "call=0x00000000; Language=VBScript"},
    {"LanguageInAnotherLetterCase",
     "test_Language: Language \"vBscript\" succeeds and reads back as \"VBScript\"",
     [](FactSession& s) {
         s.language(L"vBscript");
         // The value read back differs in case from the text that was put, which shows that the
         // control reports its own spelling of the name.
         s.note("Language", propertyText(s.control(), L"Language"));
     },
     "call=0x00000000; Language=VBScript",
     "call=0x00000000; Language=VBScript"},
    {"UnknownLanguage",
     "test_Language: Language \"dummy\" fails with CTL_E_INVALIDPROPERTYVALUE and the language "
     "stays as it was",
     [](FactSession& s) {
         // A valid language comes first so that there is something for the failing put to leave in
         // place. "call" then holds the code of the "dummy" put, and Language shows that VBScript
         // is still set.
         vbscript(s);
         s.language(L"dummy");
         s.note("Language", propertyText(s.control(), L"Language"));
     },
     "call=0x800A017C; Language=VBScript",
     "call=0x800A017C; Language=VBScript"},
    {"LanguageChangeDropsTheModules",
     "test_IScriptControl_get_Modules: after Language is set again, Count is 1 and a module "
     "held from before fails Name, AddCode and Run with E_FAIL",
     [](FactSession& s) {
         jscript(s);
         // Taken before the language changes, which brings the collection to two modules, "Global"
         // and "m". The Count of 1 afterwards therefore means that "m" is gone and the global
         // module remains.
         PluginDriver old = s.module();
         vbscript(s);
         s.note("Count", moduleCount(s));
         s.note("Name", propertyText(old, L"Name"));
         // No procedure of this name exists, yet the expected code is E_FAIL and not
         // DISP_E_UNKNOWNNAME (0x80020006): the dropped module refuses the call before any name is
         // looked up.
         s.run(old, L"identifier");
         // Kept under its own key because the AddCode below overwrites "call".
         s.note("Run", s.seen().at("call"));
         // This is valid VBScript, the language now set, so the failure comes from the dropped
         // module and not from the text.
         s.addCode(old, L"sub closed\nend sub");
     },
     "Count=1; Name=<failed 0x80004005>; Run=0x80004005; call=0x80004005",
     "Count=1; Name=<failed 0x80004005>; Run=0x80004005; call=0x80004005"},
    {"ResetWithModules",
     "not in Wine's tests: test_Reset resets controls without modules only, so what Reset does "
     "to the modules on Windows is not known from them",
     [](FactSession& s) {
         vbscript(s);
         PluginDriver old = s.module();
         // Gives the module a procedure that can be run after Reset. Without it, a failing Run
         // could mean either that the module is gone or that the procedure was not there.
         s.addCode(old, L"Sub P()\r\nEnd Sub\r\n");
         s.call(s.control(), L"Reset", Arguments{});
         // A Count of 2 is "Global" and "m", so the module is still in the collection. The Run
         // that follows overwrites Reset's code, and its success shows that the held module still
         // finds P.
         s.note("Count", moduleCount(s));
         s.run(old, L"P");
     },
     nullptr,
     "Count=2; call=0x00000000"},

    {"CallsBeforeALanguage",
     "test_IScriptControl_AddCode, _ExecuteStatement, _Eval and _Run: before a language is set, "
     "AddCode, ExecuteStatement, Eval and Run fail with E_FAIL, and Error.Number stays 0",
     [](FactSession& s) {
         for (const wchar_t* member : {L"AddCode", L"ExecuteStatement", L"Eval"}) {
             s.callWithText(s.control(), member, L"1 + 1");
             // Each code is saved under the member's name, since the three calls and the Run below
             // share the key "call".
             s.note(hostdriver::toUtf8(member), s.seen().at("call"));
         }
         // The last call keeps the plain key "call". Number is read after all four failures, so a
         // 0 there means that none of them left a number in the error object.
         s.run(s.control(), L"identifier", {10, 3});
     },
     "AddCode=0x80004005; ExecuteStatement=0x80004005; Eval=0x80004005; call=0x80004005; "
     "Number=0",
     "AddCode=0x80004005; ExecuteStatement=0x80004005; Eval=0x80004005; call=0x80004005; "
     "Number=0"},
    {"ErrorEventConnectionPoint",
     "test_connectionpoints: the control's connection point container finds a point for "
     "DScriptControlSource, which names that interface and gives back the same container "
     "(whether Advise on it succeeds is not checked there)",
     [](FactSession& s) { noteEventPoint(s); },
     "Find=0x00000000; Interface=DScriptControlSource; SameContainer=yes",
     "Find=0x00000000; Interface=DScriptControlSource; SameContainer=yes; Advise=0x80004001"},

    // ---- The module collection
    {"AddOfANameInAnotherLetterCase",
     "test_IScriptControl_get_Modules: Add of \"FooBar\" where \"foobar\" exists fails with "
     "E_INVALIDARG (names compare without letter case)",
     [](FactSession& s) {
         jscript(s);
         Arguments first;
         // The typed null passes an object argument that holds no object. The next fact shows that
         // an argument of type VT_EMPTY is refused instead.
         first.add(std::wstring(L"foobar")).add(static_cast<IDispatch*>(nullptr));
         onModules(s, L"Add", first);
         Arguments second;
         second.add(std::wstring(L"FooBar")).add(static_cast<IDispatch*>(nullptr));
         // The second Add overwrites the first one's code, so 0x80070057 belongs to "FooBar". The
         // two names differ in letter case alone.
         onModules(s, L"Add", second);
     },
     "call=0x80070057",
     "call=0x80070057"},
    {"AddWithAnEmptyObject",
     "test_IScriptControl_get_Modules: Add with the object VT_EMPTY fails with E_INVALIDARG; "
     "with a null VT_DISPATCH it succeeds",
     [](FactSession& s) {
         jscript(s);
         VARIANT empty;
         VariantInit(&empty);
         Arguments args;
         // The names "e" and "n" differ, so neither Add can fail because its name is already
         // taken.
         args.add(std::wstring(L"e")).addVariant(empty);
         onModules(s, L"Add", args);
         // Saved now because the second Add writes "call" again. The pair then shows both
         // outcomes: Empty=0x80070057 for VT_EMPTY and call=0x00000000 for the null object.
         s.note("Empty", s.seen().at("call"));
         Arguments null;
         null.add(std::wstring(L"n")).add(static_cast<IDispatch*>(nullptr));
         onModules(s, L"Add", null);
     },
     "Empty=0x80070057; call=0x00000000",
     "Empty=0x80070057; call=0x00000000"},
    {"ModuleItems",
     "test_IScriptControl_get_Modules: Item(1) is \"Global\"; an Item by name in another letter "
     "case finds the module; Item(Count + 1) fails with 0x800A0009, an unknown name with "
     "CTL_E_ILLEGALFUNCTIONCALL",
     [](FactSession& s) {
         jscript(s);
         // Called for its effect: it adds "m" after "Global", which makes Count 2 and position 3
         // the first one past the end.
         s.module();
         s.note("First", moduleNameAt(s, 1));
         // The lookup ignores letter case, but the Name read back is "m", as it was added, and not
         // the "M" that was asked for.
         s.note("ByName", moduleNameAt(s, L"M"));
         s.note("PastEnd", moduleNameAt(s, 3));
         // An unknown name and a position past the end fail with different codes, so both lookups
         // are noted separately.
         s.note("Unknown", moduleNameAt(s, L"nope"));
     },
     "First=Global; ByName=m; PastEnd=0x800A0009; Unknown=0x800A0005",
     "First=Global; ByName=m; PastEnd=0x800A0009; Unknown=0x800A0005"},

    {"GlobalModuleIsTheControl",
     "test_IScriptControl_get_Modules: code added to Item(1), the \"Global\" module, is what "
     "the control itself runs (its Eval finds the function)",
     [](FactSession& s) {
         jscript(s);
         VARIANT first;
         V_VT(&first) = VT_I4;
         V_I4(&first) = 1;
         Arguments key;
         key.addVariant(first);
         // Asks for Item as a method or a property get, as moduleNameAt() does. The steps need the
         // module object itself here, not its name.
         CallResult item = onModules(s, L"Item", key, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
         PluginDriver global;
         if (item.ok() && item.result.type() == VT_DISPATCH)
             global.attach(item.result.ref().pdispVal);
         // If Item failed, global has no object and this call runs nothing. The Eval below then
         // fails, because add is not defined anywhere else.
         s.addCode(global, L"function add(a, b) { return a + b; }\n");
         // The control is asked, not the module, so the 15 from 10 + 5 can come about only if both
         // share one script. This call's code and result are the ones compared.
         s.callWithText(s.control(), L"Eval", L"add(10, 5)");
     },
     "call=0x00000000; result=15",
     "call=0x00000000; result=15"},

    // ---- Compile errors
    {"JScriptAddCodeSyntaxError",
     "test_IScriptControl_AddCode: AddCode(\"invalid syntax\") in JScript returns 0x800A03EC "
     "and Error.Number reads 1004 (both not yet met by Wine)",
     [](FactSession& s) { jscript(s); s.addCode(s.control(), L"invalid syntax"); },
     "call=0x800A03EC; Number=1004",
     "call=0x800A1391; Number=-2146823279",
     kTwoStatements},
    {"JScriptEvalSyntaxError",
     "test_IScriptControl_Eval: Eval(\"invalid syntax\") in JScript returns 0x800A03EC, leaves "
     "the result empty and Error.Number 1004 (the code and number not yet met by Wine)",
     [](FactSession& s) {
         // The two columns name different errors. 0x800A03EC has the low word 0x03EC, which is
         // 1004. Wine's 0x800A1391 appears in Number as the whole code read as a signed number,
         // -2146823279, and its low word is 5009.
         jscript(s);
         s.callWithText(s.control(), L"Eval", L"invalid syntax");
     },
     "call=0x800A03EC; result=empty; Number=1004",
     "call=0x800A1391; result=empty; Number=-2146823279",
     kTwoStatements},
    {"JScriptExecuteStatementSyntaxError",
     "test_IScriptControl_ExecuteStatement: ExecuteStatement(\"invalid syntax\") in JScript "
     "returns 0x800A03EC and Error.Number reads 1004 (both not yet met by Wine)",
     [](FactSession& s) {
         jscript(s);
         s.callWithText(s.control(), L"ExecuteStatement", L"invalid syntax");
     },
     "call=0x800A03EC; Number=1004",
     "call=0x800A1391; Number=-2146823279",
     kTwoStatements},
    {"JScriptModuleAddCodeSyntaxError",
     "from test_IScriptControl_AddCode with test_IScriptControl_get_Modules: a module's AddCode "
     "hands its text to the same engine under the module's name (custom engine), so the "
     "engine's error is the one AddCode on the control gives",
     [](FactSession& s) { jscript(s); s.addCode(s.module(), L"invalid syntax"); },
     "call=0x800A03EC; Number=1004",
     "call=0x800A1391; Number=-2146823279",
     kTwoStatements},
    {"JScriptSyntaxErrorInFull",
     "test_error_reports (jscript): \"?\" is a compilation error 0x800A03EA \"Syntax error\" "
     "at line 0, character 0, line text \"?\"; with the control's first line 1 "
     "(ParseScriptText in msscript's tests checks it) that is Line 1, Column 0",
     [](FactSession& s) { jscript(s); s.addCode(s.module(), L"?"); },
     "call=0x800A03EA; Number=1002; Source=Microsoft JScript compilation error; "
     "Description=Syntax error; Text=?; Line=1; Column=0",
     "call=0x800A03EA; Number=-2146827286; Source=Microsoft JScript compilation error; "
     "Description=Syntax error; Text=?; Line=1; Column=0"},
    {"JScriptErrorPosition",
     "test_IScriptControl_get_Error: after AddCode of three JScript lines whose third is "
     "\"this is an invalid line\", Number is above 1000 (not yet met by Wine), Source and "
     "Description are set, Text is that line, Line 3 and Column 5",
     [](FactSession& s) {
         jscript(s);
         // The third line is where the compiler stops: "this" takes offsets 0 to 3 and the space
         // offset 4, so "is" starts at Column 5. With 0x800A03EA, the low word 1002 meets
         // "Number>1000", while the signed form -2146827286 does not.
         s.addCode(s.control(), L"var valid_var = 1;\n// comment\nthis is an invalid line\n");
     },
     "Number>1000; Source=*; Description=*; Text=this is an invalid line; Line=3; Column=5",
     "Number=-2146827286; Source=Microsoft JScript compilation error; "
     "Description=Syntax error; Text=this is an invalid line; Line=3; Column=5"},
    {"VBScriptCompileErrorPosition",
     "test_parse_errors (vbscript): \"If 0 > 1 Then\\n    x = 0 End If\" fails at line 1, "
     "character 10 counted from 0; with the control's first line 1 that is Line 2, Column 10",
     [](FactSession& s) {
         vbscript(s);
         s.addCode(s.module(), L"If 0 > 1 Then\r\n    x = 0 End If\r\n");
     },
     "Line=2; Column=10",
     "call=0x80004005; Number=-2147467259; Source=Microsoft VBScript compilation error; "
     "Description=; Line=2; Column=10"},

    {"JScriptSyntaxErrorEveryWay",
     "from test_error_reports (jscript) as above, and test_IScriptControl_AddCode, _Eval and "
     "_ExecuteStatement: each of the three hands its text to the engine and fails with the "
     "engine's code, which Error.Number shows as its low word",
     [](FactSession& s) {
         jscript(s);
         // Three members on two targets give six keys, such as "Eval@module". everyWay() clears
         // the error after each call, so the numbers have to be read from these keys and not from
         // Number, which describes the cleared object by the end.
         everyWay(s, L"?", {L"AddCode", L"Eval", L"ExecuteStatement"});
     },
     "AddCode@control=0x800A03EA/1002; Eval@control=0x800A03EA/1002; "
     "ExecuteStatement@control=0x800A03EA/1002; AddCode@module=0x800A03EA/1002; "
     "Eval@module=0x800A03EA/1002; ExecuteStatement@module=0x800A03EA/1002",
     "AddCode@control=0x800A03EA/-2146827286; Eval@control=0x800A03EA/-2146827286; "
     "ExecuteStatement@control=0x800A03EA/-2146827286; AddCode@module=0x800A03EA/-2146827286; "
     "Eval@module=0x800A03EA/-2146827286; ExecuteStatement@module=0x800A03EA/-2146827286"},
    {"VBScriptCompileErrorNumber",
     "not in Wine's tests: none of them reads the number or description of a VBScript "
     "compilation error, so they are not known from them",
     [](FactSession& s) {
         vbscript(s);
         // Eval is left out because the text is a statement and not an expression. The code and
         // the number are one value in two forms: 0x80004005 read as a signed number is
         // -2147467259.
         everyWay(s, L"If 0 > 1 Then\r\n    x = 0 End If\r\n", {L"AddCode", L"ExecuteStatement"});
     },
     nullptr,
     "AddCode@control=0x80004005/-2147467259; ExecuteStatement@control=0x80004005/-2147467259; "
     "AddCode@module=0x80004005/-2147467259; ExecuteStatement@module=0x80004005/-2147467259"},

    // ---- Run-time errors
    {"VBScriptBuiltInRunTimeError",
     "test_callbacks (vbscript): \"err.raise 2\" gives scode 0x800A0002, source \"Microsoft "
     "VBScript runtime error\" and description \"Unknown runtime error\"; the control shows "
     "0x800Axxxx as xxxx (test_IScriptControl_AddCode)",
     [](FactSession& s) {
         vbscript(s);
         // AddCode only defines F and succeeds; the error comes when Run calls it. Err.Raise
         // stands on the second line of the text, hence Line=2.
         s.addCode(s.module(), L"Sub F()\r\n    Err.Raise 2\r\nEnd Sub\r\n");
         // Overwrites the successful code of AddCode, so "call" is the code of the raised error:
         // 0x800A0002, whose low word is the 2 given to Err.Raise.
         s.run(s.module(), L"F");
     },
     "call=0x800A0002; Number=2; Source=Microsoft VBScript runtime error; "
     "Description=Unknown runtime error; Line=2",
     "call=0x800A0002; Number=-2146828286; Source=Microsoft VBScript runtime error; "
     "Description=Unknown runtime error; Line=2"},
    {"VBScriptRunTimeErrorEveryWay",
     "from test_callbacks (vbscript) as above: \"err.raise 2\" fails with 0x800A0002 whether "
     "AddCode or ExecuteStatement runs it, on the control or on a module",
     [](FactSession& s) {
         vbscript(s);
         // The statement stands outside any procedure, so AddCode runs it at once and fails
         // itself, with no Run needed.
         everyWay(s, L"Err.Raise 2", {L"AddCode", L"ExecuteStatement"});
     },
     "AddCode@control=0x800A0002/2; ExecuteStatement@control=0x800A0002/2; "
     "AddCode@module=0x800A0002/2; ExecuteStatement@module=0x800A0002/2",
     "AddCode@control=0x800A0002/-2146828286; ExecuteStatement@control=0x800A0002/-2146828286; "
     "AddCode@module=0x800A0002/-2146828286; ExecuteStatement@module=0x800A0002/-2146828286"},
    {"VBScriptDivisionByZero",
     "from test_callbacks (vbscript): an error of the engine's own carries the source "
     "\"Microsoft VBScript runtime error\" and the error's own description (there \"Unknown "
     "runtime error\" for 2, \"Class doesn't support Automation\" for 430); division by zero "
     "is VBScript's 11",
     [](FactSession& s) {
         vbscript(s);
         // The division sits inside F, so the text compiles and the error appears when F runs.
         // VBScript's error 11 is 0x000B in the low word of 0x800A000B; Wine's column has
         // 0x80020012 instead, which is -2147352558 as a signed number.
         s.addCode(s.module(), L"Sub F()\r\n    x = 1 / 0\r\nEnd Sub\r\n");
         s.run(s.module(), L"F");
     },
     "call=0x800A000B; Number=11; Source=Microsoft VBScript runtime error; "
     "Description=Division by zero; Line=2",
     "call=0x80020012; Number=-2147352558; Source=; Description=; Line=2",
     "Wine's VBScript lets the automation code of the failing division (DISP_E_DIVBYZERO) "
     "through with no source or description, where VBScript on Windows gives its own error 11; "
     "the Windows-like control wraps that engine, and the control hands on what the engine "
     "gives"},
    {"VBScriptRaisedError",
     "test_callbacks (vbscript): Err.Raise with a source and description gives them in the "
     "error's EXCEPINFO; the number as above",
     [](FactSession& s) {
         vbscript(s);
         // 1000 is 0x03E8, so the raised number becomes 0x800A03E8. The source and description are
         // the script's own and differ from the engine's usual texts, which shows that they are
         // passed through.
         s.addCode(s.control(), L"Sub F()\r\n    Err.Raise 1000, \"src\", \"desc\"\r\nEnd Sub\r\n");
         s.run(s.control(), L"F");
     },
     "call=0x800A03E8; Number=1000; Source=src; Description=desc; Line=2",
     "call=0x800A03E8; Number=-2146827288; Source=src; Description=desc; Line=2"},
    {"JScriptThrownError",
     "test_error_reports (jscript): throwing an Error whose number is -2146828279 and whose "
     "description is 'test' gives 0x800A0009, \"Microsoft JScript runtime error\", \"test\", "
     "at line 3 (from 0), character 0, with no line text: through the control Line 4, "
     "Column 0, and an empty Text (the control's Text is the engine's line text, custom engine)",
     [](FactSession& s) {
         jscript(s);
         s.addCode(s.control(), L"var e = new Error();\ne.number = -2146828279;\n"
                                L"e.description = 'test';\nthrow e;");
     },
     "Text=; call=0x800A0009; Number=9; Source=Microsoft JScript runtime error; Description=test; "
     "Line=4; Column=0",
     "call=0x800A0009; Number=-2146828279; Source=Microsoft JScript runtime error; "
     "Description=test; Line=4; Column=0"},
    {"JScriptRunTimeErrorInAModuleRun",
     "test_error_reports (jscript): \"for (new null; ...)\" fails with 0x800A138F \"Object "
     "expected\" at character 5 of its line; no line text, so the control's Text "
     "(the engine's line text, custom engine) is empty",
     [](FactSession& s) {
         jscript(s);
         // The error is at run time, because the text compiles and F has to be called. In "for
         // (new null" the word "new" starts at offset 5, on the second line, hence Line=2 and
         // Column=5. The low word 0x138F of the code is 5007.
         s.addCode(s.module(),
                   L"function F() {\r\nfor (new null; i < 100; i++) { i++ }\r\n}\r\n");
         s.run(s.module(), L"F");
     },
     "Text=; call=0x800A138F; Number=5007; Source=Microsoft JScript runtime error; "
     "Description=Object expected; Line=2; Column=5",
     "call=0x800A138F; Number=-2146823281; Source=Microsoft JScript runtime error; "
     "Description=Object expected; Line=2; Column=5"},

    // ---- The error object
    {"ErrorOfANewControl",
     "test_IScriptControl_get_Error: a new control's error has Number 0, no Source, "
     "Description or Text, Line 0 and Column 0; every fetch gives the same object",
     [](FactSession& s) { noteErrorIdentity(s); },
     "Number=0; Source=; Description=; Text=; Line=0; Column=0; SameObject=yes",
     "Number=0; Source=; Description=; Text=; Line=0; Column=0; SameObject=yes"},
    {"ErrorAfterClear",
     "test_IScriptControl_get_Error: after Clear, Number 0, no Source, Description or Text, "
     "Line 0 and Column 0",
     [](FactSession& s) {
         jscript(s);
         // Fills the error object first. A new control's error already has the values expected
         // here, so without a failure before it Clear would prove nothing.
         s.addCode(s.control(), L"var valid_var = 1;\n// comment\nthis is an invalid line\n");
         // Called on the error object directly and not through the session, so nothing is noted
         // and "call" still holds the failing AddCode's code.
         s.error().call(L"Clear", Arguments{});
     },
     "Number=0; Source=; Description=; Text=; Line=0; Column=0",
     "Number=0; Source=; Description=; Text=; Line=0; Column=0"},
    {"ErrorOverALaterSuccessfulCall",
     "not in Wine's tests: none of them reads the error object after a failing call that a "
     "successful one follows, so whether Windows keeps the error then is not known from them",
     [](FactSession& s) {
         jscript(s);
         // Leaves an error behind for the successful Eval to follow.
         s.addCode(s.control(), L"?");
         // The expected values mix the two calls: "call" and "result" come from this Eval (1 + 1
         // gives 2), while Source, Description, Text and Line still describe the "?" before it.
         // Number is not compared; for this text the table has 1002 in one column and -2146827286
         // in the other.
         s.callWithText(s.control(), L"Eval", L"1 + 1");
     },
     nullptr,
     "call=0x00000000; result=2; Source=Microsoft JScript compilation error; "
     "Description=Syntax error; Text=?; Line=1"},

    // ---- Run: missing procedures and letter case
    {"RunOfAMissingProcedure",
     "test_IScriptControl_Run: Run(\"foobar\") in JScript with no such procedure returns "
     "DISP_E_UNKNOWNNAME and leaves Error.Number 0",
     [](FactSession& s) { jscript(s); s.run(s.control(), L"foobar", {10, 3}); },
     "call=0x80020006; Number=0",
     "call=0x80020006; Number=0"},
    {"RunInAnotherLetterCaseInJScript",
     "test_IScriptControl_Run: with \"subtract\" defined, Run(\"Subtract\") returns "
     "DISP_E_UNKNOWNNAME; Run(\"subtract\", 10, 3) gives 7 and Error.Number 0",
     [](FactSession& s) {
         jscript(s);
         // One definition serves both runs below, so the letter case of the name is the one
         // difference between them.
         s.addCode(s.control(), L"function subtract(a, b) { return a - b; }\n");
         s.run(s.control(), L"Subtract", {10, 3});
         // Saved before the second Run, whose success shows that the procedure was there all along
         // and that the first Run failed over the capital S.
         s.note("Wrong", s.seen().at("call"));
         s.run(s.control(), L"subtract", {10, 3});
     },
     "Wrong=0x80020006; call=0x00000000; result=7; Number=0",
     "Wrong=0x80020006; call=0x00000000; result=7; Number=0"},
    {"RunInAnotherLetterCaseInVBScript",
     "from test_IScriptControl_Run (Run looks the name up with GetIDsOfNames on the script's "
     "dispatch, custom engine) and VBScript's names, which ignore letter case",
     [](FactSession& s) {
         vbscript(s);
         // The function returns its value by assigning to its own name, so 4 comes back as 8. A
         // result is compared as well as the code, which shows that the function really ran.
         s.addCode(s.module(), L"Function Twice(a)\r\n    Twice = a * 2\r\nEnd Function\r\n");
         s.run(s.module(), L"TWICE", {4});
     },
     "call=0x00000000; result=8; Number=0",
     "call=0x00000000; result=8; Number=0"},
    {"RunStaysInItsModule",
     "test_IScriptControl_get_Modules: a procedure of a module is not found by Run on the "
     "control, nor one of the global module by Run on another module (DISP_E_UNKNOWNNAME)",
     [](FactSession& s) {
         jscript(s);
         // Each module gets a procedure the other lacks, and both are then run from the wrong
         // side. As both texts define valid functions, an unknown name means that Run did not look
         // beyond its own module.
         s.addCode(s.control(), L"function add(a, b) { return a + b; }\n");
         s.addCode(s.module(), L"function sub(a, b) { return a - b; }\n");
         s.run(s.control(), L"sub", {10, 3});
         // Kept apart because the second Run fails with the same code under "call", and one
         // failure must not stand in for the other.
         s.note("OnControl", s.seen().at("call"));
         s.run(s.module(), L"add", {10, 3});
     },
     "OnControl=0x80020006; call=0x80020006; Number=0",
     "OnControl=0x80020006; call=0x80020006; Number=0"},
};
// clang-format on

std::string lines(const std::vector<std::string>& items) {
    // Starts every item on a new, indented line, so the list can follow directly on the message it
    // is streamed after.
    std::string out;
    for (const std::string& item : items) out += "\n    " + item;
    return out;
}

// The map orders its keys by character code, capitals before small letters, so "call" and "result"
// come after "Number" and the order can differ from the table's.
std::string seenText(const std::map<std::string, std::wstring>& seen) {
    std::string out;
    for (const auto& [key, value] : seen)
        out += (out.empty() ? "" : "; ") + key + "=" + hostdriver::toUtf8(value);
    return out;
}

// Runs one fact per test instance. seenIn() runs the fact's steps against one kind of control and
// returns what was noted; the test body then compares the two maps with the table.
class WindowsFacts : public ::testing::TestWithParam<Fact> {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no control is created when COM
    // could not be initialised.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(apartment_.result())); }

    // Every column gets a session of its own, so the script state, modules and error of one
    // control cannot reach the other. The session ends with this function and so lets go of its
    // objects while the apartment still exists.
    std::map<std::string, std::wstring> seenIn(Column column) {
        FactSession session(column);
        EXPECT_EQ(session.made(), S_OK);
        // Without a control there is nothing to run the steps on. The empty map makes the pairs of
        // the expectation report "<not seen>", in addition to the failure recorded above.
        if (FAILED(session.made())) return {};
        GetParam().steps(session);
        // Has to follow the steps, since it reads the error object in the state they left it, and
        // keys the steps noted themselves are kept.
        session.noteError();
        return session.seen();
    }

    // A member of the fixture, so it is set up before SetUp reads its result and lasts until after
    // the test body.
    hostdriver::ComApartment apartment_;
};

// Each fact against both columns: Wine's control must give what the table says of it, and the
// Windows-like control what Windows gives, or differ where the table names why.
TEST_P(WindowsFacts, HoldsOnBothColumnsOrNamesTheDifference) {
    const Fact& fact = GetParam();
    // Adds the fact's source to any failure below, next to the values that were not met.
    SCOPED_TRACE(fact.source);
    const auto wine = seenIn(Column::wine);
    const auto windowsLike = seenIn(Column::windowsLike);
    // Printed for passing facts too, with all the keys that were seen, including those the table
    // does not compare.
    std::cout << "  Wine's control:    " << seenText(wine)
              << "\n  Windows-like:      " << seenText(windowsLike) << "\n";

    // Checked for every fact and without stopping, so a wrong Wine column does not hide what the
    // Windows-like control does.
    const auto wineUnmet = unmet(fact.wine, wine);
    EXPECT_TRUE(wineUnmet.empty())
        << "Wine's control does not give what the table says of it:" << lines(wineUnmet);
    if (!fact.windows) {
        // Nothing of Windows known: the Windows-like control hands the call on.
        const auto differs = unmet(fact.wine, windowsLike);
        EXPECT_TRUE(differs.empty()) << "the Windows-like control differs from Wine's where "
                                        "nothing of Windows is known:"
                                     << lines(differs);
        // Has to return here: fact.windows is null, and unmet() would build a string from it.
        return;
    }
    const auto windowsUnmet = unmet(fact.windows, windowsLike);
    if (fact.difference) {
        // With a named difference, at least one pair has to be unmet, but not all of them. In
        // VBScriptDivisionByZero, Line=2 is the same in both columns while the code and Number
        // differ. Once the control meets the whole Windows column this fails, so an outdated
        // difference cannot stay in the table unnoticed.
        EXPECT_FALSE(windowsUnmet.empty())
            << "the Windows-like control now gives what Windows gives; the known difference ("
            << fact.difference << ") is gone from the table's view";
    } else {
        EXPECT_TRUE(windowsUnmet.empty())
            << "the Windows-like control does not give what Windows gives:" << lines(windowsUnmet);
    }
}

// The fact's name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores; GoogleTest rejects others.
INSTANTIATE_TEST_SUITE_P(Table, WindowsFacts, ::testing::ValuesIn(kFacts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessarin::e2e::facts
