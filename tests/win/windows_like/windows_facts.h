// The table of what the Script Control does on Windows, and the session a fact's steps run in:
// one control of either kind (the Windows-like one, or Wine's own), driven late-bound as the
// plug-in drives it, with what the steps saw noted under short keys ("call", "Number", ...).
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "hostdriver/plugin_driver.h"

namespace tessarin::e2e::facts {

using hostdriver::Arguments;
using hostdriver::CallResult;
using hostdriver::PluginDriver;

enum class Column { windowsLike, wine };

class FactSession {
  public:
    explicit FactSession(Column column);
    FactSession(const FactSession&) = delete;
    FactSession& operator=(const FactSession&) = delete;

    HRESULT made() const { return made_; }
    PluginDriver& control() { return control_; }
    // The module "m", added on first use with a null object, as the plug-in adds its modules.
    PluginDriver& module();
    // The control's module collection, fetched afresh.
    PluginDriver modules();
    // The control's error object, fetched afresh.
    PluginDriver error();

    // A member call, noted as "call" (the failing code: an exception's scode, or what Invoke
    // returned; 0x00000000 for success) and "result" (the returned value as text).
    CallResult call(PluginDriver& target, const std::wstring& member, const Arguments& args,
                    WORD flags = DISPATCH_METHOD);
    // A member call with one text argument (AddCode, Eval, ExecuteStatement).
    CallResult callWithText(PluginDriver& target, const std::wstring& member,
                            const std::wstring& text);
    CallResult language(const std::wstring& name);
    CallResult addCode(PluginDriver& target, const std::wstring& code) {
        return callWithText(target, L"AddCode", code);
    }
    CallResult run(PluginDriver& target, const std::wstring& procedure,
                   const std::vector<long>& arguments = {});

    void note(const std::string& key, const std::wstring& value) { seen_[key] = value; }
    // Number, Source, Description, Text, Line and Column of the error object, where the steps
    // noted none of their own under that key.
    void noteError();
    const std::map<std::string, std::wstring>& seen() const { return seen_; }

  private:
    HRESULT made_;
    PluginDriver control_;
    PluginDriver module_;
    std::map<std::string, std::wstring> seen_;
};

// Steps the facts share (windows_facts_steps.cpp).
// A call on the control's module collection, noted as the call.
CallResult onModules(FactSession& s, const std::wstring& member, const Arguments& args,
                     WORD flags = DISPATCH_METHOD);
// The name of the module Modules.Item gives for the position or name, or the code it fails with.
std::wstring moduleNameAt(FactSession& s, long position);
std::wstring moduleNameAt(FactSession& s, const wchar_t* name);
std::wstring moduleCount(FactSession& s);
// Notes as "SameObject" whether two fetches of the error object give the same object.
void noteErrorIdentity(FactSession& s);
// Notes what the connection point of the control's events says of itself ("Find",
// "Interface", "SameContainer") and whether a sink can be connected to it ("Advise").
void noteEventPoint(FactSession& s);
// Calls each member with the text on the control and on the module, noting for each the
// call's code and the error number as "Member@target" = "code/number".
void everyWay(FactSession& s, const std::wstring& text,
              std::initializer_list<const wchar_t*> members);

// What a call gives in the terms of the control's own interface: an exception's scode (the
// standard dispatch wraps a failing method's result so), or what Invoke returned.
HRESULT failingCode(const CallResult& call);
// The code as eight hexadecimal digits after 0x.
std::wstring codeText(HRESULT code);
// A property read as text ("<failed 0x...>" when the read fails).
std::wstring propertyText(const PluginDriver& object, const wchar_t* name);

// One fact: the steps and what they see on Windows, where it is known from, what Wine's control
// gives, and why the Windows-like control gives something else where it does.
// Expectations are "key=value" pairs joined by "; ": the value "*" stands for any non-empty
// text, and "key>n" for a number above n. Only the keys named are compared.
struct Fact {
    const char* name;
    // Wine's conformance test function and the condition it checks (those hold on Windows),
    // or what the fact is derived from.
    const char* source;
    std::function<void(FactSession&)> steps;
    // What Windows gives; null where nothing of Windows is known, the source saying why. The
    // Windows-like control is then held to Wine's column, since it hands the call on.
    const char* windows;
    const char* wine;
    // Why the Windows-like control does not give what Windows gives; null where it does.
    const char* difference = nullptr;
};

// The fact's name, for the test's own listing.
void PrintTo(const Fact& fact, std::ostream* out);

// The pairs of the expectation that the seen values do not meet, as "key: want X, saw Y".
std::vector<std::string> unmet(const char* expectation,
                               const std::map<std::string, std::wstring>& seen);

}  // namespace tessarin::e2e::facts
