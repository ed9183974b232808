/*
 * Lists the script files of the language folders, stamps them with size and last-write time, and
 * reads and decodes their contents. listScriptFiles walks the slots in table order and joins what
 * listFolder finds in each; readContents later fills in the bytes of such a list. Paths and names
 * cross between the platform's Text and the tool's wide strings through textOf and wide.
 */
#include "hosttool/script_files.h"

#include "winplatform/folder_listing.h"
#include "winplatform/system_services.h"

namespace tessarin::hostdriver {

namespace {

// Both types hold 16-bit units on Windows, so the units are copied unchanged, by length and not up
// to a terminator.
Text textOf(const std::wstring& text) {
    return Text(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

}  // namespace

bool fileStamp(const std::wstring& path, ULONGLONG& size, ULONGLONG& written) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301.
    size = (ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    written =
        (ULONGLONG{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    return true;
}

const ScriptLanguage& languageOf(ScriptSlot slot) {
    // A slot past the table gets the first language instead of an out-of-range read.
    return kScriptLanguages[slot < kLanguageCount ? slot : 0];
}

std::wstring wide(TextView text) {
    return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

std::wstring nameOf(ScriptEnginePtr ScriptEngineMembers::*member) {
    return wide(languageIn(member).name);
}

std::wstring plainExtension(const ScriptLanguage& language) {
    // "*.vbs*" loses its first character, giving ".vbs*", then the trailing star. The pattern must
    // not be empty, as substr(1) would throw.
    std::wstring out = wide(language.pattern).substr(1);
    if (!out.empty() && out.back() == L'*') out.pop_back();
    return out;
}

std::vector<ScriptFile> listFolder(const std::wstring& pluginDir, ScriptSlot slot) {
    const ScriptLanguage& language = languageOf(slot);
    const std::wstring base = pluginDir + wide(language.prefix);
    std::vector<Text> names;
    try {
        names = win::listFolder(textOf(base) + language.pattern);
    } catch (const Failure&) {
        // The plug-in's start-up says what is wrong with the folder.
    }
    std::vector<ScriptFile> files;
    for (const Text& name : names) {
        ScriptFile file;
        file.slot = slot;
        file.name = wide(name);
        file.path = base + file.name;
        // Evaluated before the push below, so files.empty() holds for the first listed file alone.
        file.loaded = language.allFiles || files.empty();
        // Only the stamp uses the extended-length form; file.path keeps the plain one. If the
        // stamp fails, size and written stay 0.
        fileStamp(wide(win::extendedLengthPath(textOf(file.path))), file.size, file.written);
        files.push_back(std::move(file));
    }
    return files;
}

std::vector<ScriptFile> listScriptFiles(const std::wstring& pluginDir) {
    std::vector<ScriptFile> all;
    for (ScriptSlot slot = 0; slot < kLanguageCount; ++slot) {
        std::vector<ScriptFile> files = listFolder(pluginDir, slot);
        all.insert(all.end(), files.begin(), files.end());
    }
    return all;
}

void readContents(std::vector<ScriptFile>& files) {
    win::SystemFileSystem system(nullptr);
    for (ScriptFile& file : files) {
        // Cleared first, so a file that fails on a second reading does not keep its earlier bytes.
        file.bytes.clear();
        try {
            const std::vector<std::uint8_t> bytes = system.readAll(textOf(file.path));
            file.bytes.assign(bytes.begin(), bytes.end());
            file.unreadable = false;
        } catch (const Failure&) {
            file.unreadable = true;
        }
    }
}

std::wstring ansiText(const std::string& bytes) {
    win::SystemCodePage codePage;
    return wide(codePage.decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace tessarin::hostdriver
