// The doctor's checks of Tessarin itself: the host's PluginDir and the folder it names, and the
// plug-in's COM registration.
#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include "hostdriver/host_registry.h"
#include "hostdriver/plugin_driver.h"
#include "hosttool/doctor_checks.h"

namespace tessarin::hostdriver {

namespace {

const std::wstring kHostKey = std::wstring(L"HKEY_LOCAL_MACHINE\\") + kHostKeyPath;

// Paths of three characters or fewer are left alone, so that the root "C:\" keeps its separator:
// "C:" would mean the current folder of that drive. "C:\Plug\" becomes "C:\Plug".
std::wstring withoutTrailingSeparator(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

// The type library in the DLL, and where the registry says that library is.
void checkTypeLibrary(DoctorReport& report, const std::wstring& dll, const wchar_t* action) {
    Microsoft::WRL::ComPtr<ITypeLib> library;
    TLIBATTR* attributes = nullptr;
    // REGKIND_NONE loads the library without registering it; otherwise the check would change the
    // very registration it is looking at.
    if (FAILED(LoadTypeLibEx(dll.c_str(), REGKIND_NONE, &library)) ||
        FAILED(library->GetLibAttr(&attributes))) {
        report.problem(L"registration", L"type library",
                       L"\"" + dll +
                           L"\" holds no readable type library: it is damaged or not "
                           L"Tessarin's",
                       L"install Tessarin again", true);
        return;
    }
    std::wstring key = L"TypeLib\\" + guidText(attributes->guid) + L"\\" +
                       std::to_wstring(attributes->wMajorVerNum) + L"." +
                       std::to_wstring(attributes->wMinorVerNum);
    // The attributes belong to the library and have to be handed back through it. The key is built
    // before this, because they must not be read afterwards.
    library->ReleaseTLibAttr(attributes);
    // Under a type library's version, the registry keeps a subkey for the locale, 0 being the
    // neutral one, and below it the path for each platform; win32 is the one a 32-bit program
    // uses.
    auto path = readRegistryText(HKEY_CLASSES_ROOT, key + L"\\0\\win32", nullptr, KEY_WOW64_32KEY);
    if (!path) {
        report.problem(L"registration", L"type library",
                       L"HKEY_CLASSES_ROOT\\" + key + L" is not registered (32-bit view)", action);
    } else if (!samePath(*path, dll)) {
        report.problem(
            L"registration", L"type library",
            L"registered as \"" + *path + L"\", another file than the class's \"" + dll + L"\"",
            action);
    } else {
        report.ok(L"registration", L"type library", key + L" in " + *path);
    }
}

}  // namespace

void checkPluginDir(DoctorReport& report, DoctorFacts& facts) {
    // The messenger is a 32-bit program: it reads the 32-bit view.
    auto own = readRegistryText(HKEY_LOCAL_MACHINE, kHostKeyPath, kPluginDirValue, KEY_WOW64_32KEY);
    // Without a second view, on 32-bit Windows, this stays unset, and both the "only in the 64-bit
    // view" problem and the warning about differing folders drop out.
    auto other = sixtyFourBitWindows() ? readRegistryText(HKEY_LOCAL_MACHINE, kHostKeyPath,
                                                          kPluginDirValue, KEY_WOW64_64KEY)
                                       : std::nullopt;
    std::wstring directory;
    // A folder from the command line wins over the registry, and the 32-bit value comes next. A
    // value found only in the 64-bit view is reported but not used, since the messenger would not
    // see it.
    if (!facts.givenPluginDir.empty()) {
        directory = winePathOf(facts.givenPluginDir);
        report.ok(L"folder", L"PluginDir", L"\"" + directory + L"\", as given with --plugin-dir");
    } else if (own && !own->empty()) {
        directory = *own;
        report.ok(L"folder", L"PluginDir",
                  L"\"" + directory + L"\" in " + kHostKey +
                      (sixtyFourBitWindows() ? L" (32-bit view, which the messenger reads)" : L""));
    } else if (other && !other->empty()) {
        report.problem(L"folder", L"PluginDir",
                       L"\"" + *other + L"\" is only in the 64-bit view of " + kHostKey +
                           L"; the messenger, a 32-bit program, reads the 32-bit view "
                           L"(HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Quendal\\Vantro2) and "
                           L"finds nothing there",
                       L"reinstall the messenger, or copy the value into the 32-bit view: reg "
                       L"add HKLM\\SOFTWARE\\Quendal\\Vantro2 /v PluginDir /d \"" +
                           *other + L"\" /reg:32 /f (as administrator)");
        // Leaving here keeps facts.pluginDir empty, and checkRegistration then skips its
        // comparison with the folder's own DLL.
        return;
    } else {
        report.problem(L"folder", L"PluginDir",
                       L"the messenger's value " + kHostKey + L" PluginDir is " +
                           (own ? L"empty" : L"missing") + L", so Tessarin finds no script folder",
                       L"install the messenger (Vantro 3) before Tessarin, or run its setup "
                       L"again");
        return;
    }
    // own may be unset at this point when a folder was given on the command line, so it is tested
    // before it is read. The comparison ignores letter case, as Windows paths do: "C:\Plug" and
    // "c:\plug" raise no warning.
    if (other && own && !other->empty() && _wcsicmp(other->c_str(), own->c_str()) != 0)
        report.warning(
            L"folder", L"PluginDir (64-bit view)",
            L"the 64-bit view holds another folder, \"" + *other + L"\"",
            L"nothing, unless scripts were put there: the messenger uses \"" + *own + L"\"");
    directory = withoutTrailingSeparator(winePathOf(directory));
    if (!directoryExists(directory)) {
        report.problem(L"folder", L"plug-in folder", L"\"" + directory + L"\" does not exist",
                       L"create it, or install Tessarin again");
        return;
    }
    // Stored only once the folder is known to exist, so a later check that finds it non-empty can
    // look inside without asking again.
    facts.pluginDir = directory;
    for (ScriptSlot slot = 0; slot < kLanguageCount; ++slot) {
        const ScriptLanguage& language = languageOf(slot);
        // directory has lost its trailing separator and none is added here, so the prefix has to
        // bring its own. Its last character is then dropped to get the path of the folder itself.
        std::wstring path = directory + wide(language.prefix);
        path.pop_back();
        std::wstring name = wide(language.name) + L" folder";
        if (!directoryExists(path)) {
            // A missing language folder is reported as ok, not as a problem: it only means that
            // there are no scripts in that language.
            report.ok(L"folder", name,
                      L"\"" + path + L"\" does not exist, so there are no " + wide(language.name) +
                          L" scripts");
            continue;
        }
        std::vector<ScriptFile> files = listFolder(directory, slot);
        std::wstring names;
        for (const ScriptFile& file : files) names += (names.empty() ? L"" : L", ") + file.name;
        report.ok(
            L"folder", name,
            std::to_wstring(files.size()) + L" file(s)" + (names.empty() ? L"" : L": " + names));
    }
}

void checkRegistration(DoctorReport& report, const DoctorFacts& facts) {
    const wchar_t* area = L"registration";
    const wchar_t* action =
        L"register the plug-in folder's Tessarin.dll: regsvr32 \"<plug-in "
        L"folder>\\Tessarin.dll\" as administrator, or install Tessarin again";
    // Each step needs the one before: the ProgID gives the class, the class gives the server file,
    // and the type library is read from that file. A failure in the first two returns at once, as
    // there is nothing left to examine.
    auto id = classOfProgId(kPluginProgId, KEY_WOW64_32KEY);
    if (!id) {
        report.problem(area, L"ProgID",
                       std::wstring(kPluginProgId) +
                           L" is not registered (32-bit view): the "
                           L"messenger cannot load Tessarin",
                       action, true);
        return;
    }
    ServerFile server = serverOf(*id, KEY_WOW64_32KEY);
    if (!server.registered || !server.exists) {
        // Two faults share this report: a class with no server at all, and a server path whose
        // file is gone. Only the second has a path to show.
        report.problem(
            area, L"class",
            *id + (server.registered ? L" names \"" + server.path + L"\", which does not exist"
                                     : std::wstring(L" has no server")),
            action, true);
        return;
    }
    report.ok(
        area, L"class",
        std::wstring(kPluginProgId) + L" = " + *id + L", " + server.path +
            (server.version.empty() ? L" (no version record)" : L", version " + server.version));
    checkTypeLibrary(report, server.path, action);
    // The comparison below needs a folder. Without one, the class and the type library have still
    // been checked.
    if (facts.pluginDir.empty()) return;
    std::wstring local = facts.pluginDir + L"\\Tessarin.dll";
    // No DLL in the plug-in folder is fine, because COM loads the file named by the registration,
    // wherever it lies. For the same reason a local copy that is not the registered file is a
    // problem: replacing it would change nothing in the messenger.
    if (!fileExists(local)) {
        report.ok(area, L"registered copy",
                  L"the plug-in folder holds no Tessarin.dll; the registered one is used");
    } else if (!samePath(local, server.path)) {
        // Shown so that the user can tell the two copies apart; a file without a version record
        // leaves the brackets out.
        std::wstring localVersion = fileVersion(local);
        report.problem(
            area, L"registered copy",
            L"the registration names \"" + server.path + L"\", not the plug-in folder's \"" +
                local + L"\"" + (localVersion.empty() ? L"" : L" (version " + localVersion + L")") +
                L": the messenger loads the other copy, and changes to this one do "
                L"nothing",
            L"register the plug-in folder's copy: regsvr32 \"" + local + L"\" as administrator");
    } else {
        report.ok(area, L"registered copy", L"the plug-in folder's Tessarin.dll");
    }
}

}  // namespace tessarin::hostdriver
