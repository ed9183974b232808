// The self-test's checks of the plug-in: its own folder of scripts in every language whose
// engine is present, the plug-in created by ProgID and driven as the host drives it.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "hostdriver/box_watcher.h"
#include "hostdriver/host_environment.h"
#include "hostdriver/host_registry.h"
#include "hostdriver/host_window.h"
#include "hostdriver/plugin_driver.h"
#include "hostdriver/stand_in_objects.h"
#include "hosttool/script_check.h"
#include "hosttool/script_files.h"
#include "hosttool/self_test.h"
#include "hosttool/self_test_scripts.h"
#include "platform/script_languages.h"

namespace tessarin::hostdriver {

namespace {

using Microsoft::WRL::ComPtr;

struct Language {
    ScriptSlot slot;
    std::wstring label;   // VBScript, JScript, PerlScript, Python
    std::wstring engine;  // the language its engine really is (a stand-in under Wine)
    std::string tag;      // the commands' prefix
    bool full;            // module order, compile error and nested call too
};

std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// The plug-in folder, PluginDir and the engine setting of the self-test's own: a temporary
// folder, and HKEY_LOCAL_MACHINE redirected to the tool's private key for the process, so the
// host's value is never written. Undone on destruction.
class Environment {
  public:
    Environment() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        dir_ = std::wstring(temp) + L"tessarin-self-test-" + std::to_wstring(GetCurrentProcessId());
        while (!dir_.empty() && dir_.back() == L'\\') dir_.pop_back();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        std::filesystem::create_directories(dir_, ignored);
        redirected_ = redirectMachineKey() == ERROR_SUCCESS;
        ready_ = redirected_ && setPluginDir(dir_) == ERROR_SUCCESS;
    }
    ~Environment() {
        if (setting_) setMachineStartSetting(false);
        if (redirected_) RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    bool ready() const { return ready_; }
    const std::wstring& dir() const { return dir_; }

    // Starts the plug-in with the engines that are installed (in the private key only).
    void startWithInstalledEngines() { setting_ = setMachineStartSetting(true) == ERROR_SUCCESS; }

    void write(const std::wstring& relative, const std::string& text) const {
        std::filesystem::path path = std::filesystem::path(dir_) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (char c : text) {
            if (c == '\n') out.put('\r');
            out.put(c);
        }
    }

  private:
    std::wstring dir_;
    bool redirected_ = false;
    bool ready_ = false;
    bool setting_ = false;
};

// "Key: value" lines of a script error report.
std::map<std::wstring, std::wstring> fieldsOf(const std::wstring& text) {
    std::map<std::wstring, std::wstring> fields;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L"\r\n", start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? end : end - start);
        size_t colon = line.find(L": ");
        if (colon != std::wstring::npos) fields[line.substr(0, colon)] = line.substr(colon + 2);
        if (end == std::wstring::npos) break;
        start = end + 2;
    }
    return fields;
}

// The first line of the plug-in's error reports for a language.
std::wstring firstLineOf(ScriptSlot slot) {
    const char16_t* text = kScriptLanguages[static_cast<int>(slot)].reportFirstLine;
    return std::wstring(text, text + std::char_traits<char16_t>::length(text));
}

class PluginChecks {
  public:
    PluginChecks(SelfTestReport& report, Environment& environment)
        : report_(report), environment_(environment) {}

    void check(const std::wstring& name, bool passed, const std::wstring& detail) {
        report_.checks.push_back({name, passed, detail});
    }

    bool start(const PluginWrapper& wrap, const std::vector<Language>& languages) {
        HRESULT hr = plugin_.create();
        if (FAILED(hr)) {
            check(L"the plug-in is created", false,
                  std::wstring(kPluginProgId) + L" cannot be created: " + hresultText(hr));
            return false;
        }
        if (wrap) {
            ComPtr<IDispatch> wrapped = wrap(plugin_.object());
            plugin_.attach(wrapped.Get());
        }
        CallResult init = plugin_.Initialize(3, L"user@example.com", messenger_.Get());
        bool started = init.result.isTrue() && boxesStartingWith(L"Error: ") == 0;
        std::wstring box = boxText(L"Error: ");
        check(L"start-up", started,
              L"Initialize gave " + init.result.describe() +
                  (box.empty() ? L"" : L", with the box \"" + box + L"\""));
        if (!started) return false;
        for (const Language& language : languages) {
            if (!language.full) continue;
            const std::wstring first = firstLineOf(language.slot);
            auto fields = fieldsOf(boxText(first));
            bool compile = boxesStartingWith(first) == 1 &&
                           fields[L"Source"].find(L"compilation error") != std::wstring::npos;
            Answer answer = command(wide(language.tag) + L"-claim", L"after");
            check(language.label + L": a compile error passed over, the other files loaded",
                  compile && answer.text == wide(language.tag) + L":after",
                  L"reports at start-up: " + std::to_wstring(boxesStartingWith(first)) +
                      L", source \"" + fields[L"Source"] + L"\", then the answer \"" + answer.text +
                      L"\"");
        }
        return started;
    }

    void checkLanguage(const Language& language) {
        const std::wstring tag = wide(language.tag);
        const std::wstring& label = language.label;
        Answer claim = command(tag + L"-claim", L"x");
        check(label + L": a claim and its answer", claim.claimed && claim.text == tag + L":x",
              L"claimed " + std::wstring(claim.claimed ? L"true" : L"false") + L", answer \"" +
                  claim.text + L"\"" + claim.failure);
        const std::wstring awkward = L"a \"quoted\" text, \x00E4\x20AC, and  blanks ";
        Answer arguments = command(tag + L"-claim", awkward);
        check(label + L": by-reference arguments arrive as sent",
              arguments.text == tag + L":" + awkward, L"answer \"" + arguments.text + L"\"");
        checkErrorReport(language);
        if (!language.full) return;
        checkOrder(language);
        checkNestedCall(language);
    }

    void checkMissingProcedure() {
        boxes_.clear();
        std::wstring text = L"host text";
        CallResult call = plugin_.ParseTag(L"self-test tag", conversation_.Get(), text);
        check(L"a missing procedure (ParseTag) is passed over",
              call.ok() && call.result.isFalse() && text.empty() && boxes_.boxes().empty(),
              L"gave " + call.result.describe() + L", answer \"" + text + L"\", " +
                  std::to_wstring(boxes_.boxes().size()) + L" box(es)");
    }

    void stop() {
        if (plugin_.object()) plugin_.Uninitialize();
        plugin_.release();
    }

    BoxWatcher boxes_;

  private:
    struct Answer {
        bool claimed = false;
        std::wstring text;
        std::wstring failure;
    };

    Answer command(const std::wstring& name, const std::wstring& arg) {
        Answer answer{false, L"host text", L""};
        CallResult call = plugin_.ParseCommand(name, arg, conversation_.Get(), answer.text);
        answer.claimed = call.result.isTrue();
        if (!call.ok()) answer.failure = L"; the call failed: " + call.describe();
        return answer;
    }

    size_t boxesStartingWith(const std::wstring& start) const {
        size_t count = 0;
        for (const auto& box : boxes_.boxes()) count += box.text.rfind(start, 0) == 0 ? 1 : 0;
        return count;
    }
    std::wstring boxText(const std::wstring& start) const {
        for (const auto& box : boxes_.boxes()) {
            if (box.text.rfind(start, 0) == 0) return box.text;
        }
        return L"";
    }

    void checkErrorReport(const Language& language) {
        boxes_.clear();
        Answer answer = command(wide(language.tag) + L"-raise", L"");
        const std::wstring first = firstLineOf(language.slot);
        auto fields = fieldsOf(boxText(first));
        bool scripted = language.engine == nameOf(&ScriptEngineMembers::myPlugVbs) ||
                        language.engine == nameOf(&ScriptEngineMembers::myPlugJs);
        long number = _wtol(fields[L"Number"].c_str());
        bool numberOk = language.engine != nameOf(&ScriptEngineMembers::myPlugVbs) ||
                        number == 1000 || number == static_cast<long>(0x800A03E8);
        bool sourceOk = language.engine != nameOf(&ScriptEngineMembers::myPlugVbs) ||
                        fields[L"Source"] == wide(kRaisedSource);
        bool lineOk = !scripted || fields[L"Line"] == std::to_wstring(kRaiseLine);
        bool passed = answer.failure.empty() && !answer.claimed && boxes_.boxes().size() == 1 &&
                      boxesStartingWith(first) == 1 &&
                      fields[L"Description"].find(wide(kRaisedDescription)) != std::wstring::npos &&
                      numberOk && sourceOk && lineOk && fields.count(L"Column") == 1;
        std::wstring seen = std::to_wstring(boxes_.boxes().size()) + L" box(es)";
        if (!boxes_.boxes().empty()) seen += L", the first: \"" + boxes_.boxes()[0].text + L"\"";
        check(language.label +
                  L": a run-time error report (number, line, column, source, "
                  L"description)",
              passed, seen + answer.failure);
    }

    void checkOrder(const Language& language) {
        std::wstring expected;
        for (const ScriptFile& file : listFolder(environment_.dir(), language.slot)) {
            if (file.name.rfind(L"order_", 0) == 0) {
                expected = file.name;
                break;
            }
        }
        Answer answer = command(wide(language.tag) + L"-order", L"");
        check(language.label + L": modules run in the folder's listing order",
              answer.claimed && !expected.empty() && answer.text == expected,
              L"answer \"" + answer.text + L"\", expected \"" + expected + L"\"");
    }

    void checkNestedCall(const Language& language) {
        boxes_.clear();
        const std::wstring tag = wide(language.tag);
        Answer nested;
        boxes_.whileNextBoxOpen([&] { nested = command(tag + L"-claim", L"nested"); });
        Answer outer = command(tag + L"-box", L"");
        check(language.label + L": a nested call from inside a box",
              boxes_.pendingActions() == 0 && nested.text == tag + L":nested" &&
                  outer.text == tag + L" after the box" && outer.claimed,
              L"nested answer \"" + nested.text + L"\", outer answer \"" + outer.text + L"\"");
    }

    SelfTestReport& report_;
    Environment& environment_;
    HostWindow window_;
    ComPtr<StandInObject> messenger_ = StandInObject::messenger();
    ComPtr<StandInObject> conversation_ = StandInObject::conversationWindow();
    PluginDriver plugin_;
};

}  // namespace

void checkPlugin(SelfTestReport& report, const PluginWrapper& wrap) {
    Environment environment;
    if (!environment.ready()) {
        report.checks.push_back({L"a plug-in folder of the self-test's own", false,
                                 L"HKEY_LOCAL_MACHINE could not be redirected for this process, "
                                 L"and the host's PluginDir is left alone"});
        return;
    }
    static const char* const kTags[] = {"vbs", "js", "perl", "py"};
    std::vector<Language> languages;
    for (ScriptSlot index = 0; index < kLanguageCount; ++index) {
        const ScriptLanguage& row = languageOf(index);
        if (!engineInstalled(row)) continue;
        std::wstring engine = engineLanguageOf(index);
        // Module languages load every file, so they take the order and compile checks too.
        const bool full = row.modules();
        languages.push_back({index, wide(row.name), engine, kTags[index], full});
        std::wstring prefix = wide(row.prefix).substr(1);
        // The listing pattern without its wildcards: "*.vbs*" gives ".vbs".
        std::wstring extension = wide(row.pattern);
        extension = extension.substr(1, extension.find(L'*', 1) - 1);
        environment.write(prefix + L"main" + extension, mainScript(engine, kTags[index]));
        if (!full) continue;
        environment.write(prefix + L"order_1" + extension,
                          orderScript(engine, kTags[index],
                                      "order_1" + std::string(extension.begin(), extension.end())));
        environment.write(prefix + L"order_2" + extension,
                          orderScript(engine, kTags[index],
                                      "order_2" + std::string(extension.begin(), extension.end())));
        environment.write(prefix + L"broken" + extension, brokenScript(engine));
    }
    if (languages.size() < kLanguageCount) environment.startWithInstalledEngines();
    PluginChecks checks(report, environment);
    if (checks.start(wrap, languages)) {
        for (const Language& language : languages) checks.checkLanguage(language);
        checks.checkMissingProcedure();
    }
    checks.stop();
}

}  // namespace tessarin::hostdriver
