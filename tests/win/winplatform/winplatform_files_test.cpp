// Listing and reading files, the module's folder and the ANSI code page, on the real system.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fakes/ascii_case.h"
#include "win/support/long_paths.h"
#include "winplatform/folder_listing.h"
#include "winplatform/system_services.h"

namespace tessarin::win {
namespace {

// Text holds char16_t, which is as wide as wchar_t on Windows, so the characters are viewed in
// place and not copied. The pointer belongs to the text passed in: a temporary such as dir +
// u"\\x.vbs" lasts just to the end of the full expression.
const wchar_t* wide(const Text& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// A fresh folder under TESSARIN_TEST_DIR (a unix path, reached through drive Z:) or the
// temporary folder; removed with everything in it afterwards.
class WinPlatformFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        Text base;
        // A variable that is set but empty counts as unset, so the temporary folder is used then.
        if (const char* unix = std::getenv("TESSARIN_TEST_DIR"); unix && *unix) {
            // With /tmp/t in the variable, base becomes Z:\tmp\t once the slashes are turned.
            base = u"Z:" + asciiText(unix);
            std::replace(base.begin(), base.end(), u'/', u'\\');
            // The result is ignored because the folder may exist already; if it could not be made,
            // creating dir inside it fails below.
            CreateDirectoryW(wide(base), nullptr);
        } else {
            wchar_t temp[MAX_PATH + 1];
            DWORD n = GetTempPathW(MAX_PATH + 1, temp);
            base.assign(reinterpret_cast<const char16_t*>(temp), n);
        }
        // GetTempPathW ends its path with a separator. Taking it off lets the join below put in
        // exactly one.
        if (!base.empty() && base.back() == u'\\') base.pop_back();
        // The process id keeps test programs running side by side apart, and the tick count
        // separates runs that happen to get the same id.
        dir = base + u"\\winplatform_" + decimalText(GetCurrentProcessId()) + u"_" +
              decimalText(GetTickCount());
        ASSERT_TRUE(CreateDirectoryW(wide(dir), nullptr)) << GetLastError();
    }
    void TearDown() override { removeTree(dir); }

    // Returns the full path, so a call can be handed straight to readAll. The handle shares
    // nothing while open and is closed before returning, so a later open or delete does not
    // collide with it.
    Text write(const Text& name, const std::string& bytes) {
        Text path = dir + u"\\" + name;
        HANDLE h = CreateFileW(wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        // Empty content skips the write; CREATE_ALWAYS has already left a file of zero bytes.
        if (!bytes.empty())
            WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
        return path;
    }

    static void removeTree(const Text& folder) {
        testfiles::removeTree(std::wstring(folder.begin(), folder.end()));
    }

    // The order of a listing depends on the file system, so results with several names are sorted
    // before they are compared.
    static std::vector<Text> sorted(std::vector<Text> names) {
        std::sort(names.begin(), names.end());
        return names;
    }

    SystemFileSystem files{nullptr};
    Text dir;
};

TEST_F(WinPlatformFiles, ListingKeepsPlainFilesMatchingTheWildcard) {
    for (const char16_t* name :
         {u"a.vbs", u"a.vbsx", u"a.vbs.old", u"b.js", u"hidden.vbs", u"system.vbs", u"novbs.txt"})
        write(name, "x");
    // A folder whose name fits the wildcard: it must be left out for being a folder, not for its
    // name.
    ASSERT_TRUE(CreateDirectoryW(wide(dir + u"\\x.vbs"), nullptr));
    ASSERT_TRUE(SetFileAttributesW(wide(dir + u"\\hidden.vbs"), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW(wide(dir + u"\\system.vbs"), FILE_ATTRIBUTE_SYSTEM));
    // The marks are read back because setting them can succeed on a file system that does not keep
    // them, and then the expectations below would not hold.
    if (!(GetFileAttributesW(wide(dir + u"\\hidden.vbs")) & FILE_ATTRIBUTE_HIDDEN) ||
        !(GetFileAttributesW(wide(dir + u"\\system.vbs")) & FILE_ATTRIBUTE_SYSTEM))
        GTEST_SKIP() << "this file system keeps no hidden or system marks";

    // novbs.txt has the letters but no dot before them, so the wildcard passes it by. The dot
    // sorts before x, which puts a.vbs.old ahead of a.vbsx.
    EXPECT_EQ(sorted(files.list(dir + u"\\*.vbs*")),
              (std::vector<Text>{u"a.vbs", u"a.vbs.old", u"a.vbsx"}));
    EXPECT_EQ(files.list(dir + u"\\*.js*"), std::vector<Text>{u"b.js"});
    EXPECT_EQ(files.list(dir + u"\\*.pl"), std::vector<Text>{});
}

TEST_F(WinPlatformFiles, MissingFolderOrImpossibleNameListsNothing) {
    EXPECT_TRUE(files.list(dir + u"\\nothere\\*.vbs*").empty());
    write(u"a.vbs", "x");
    EXPECT_TRUE(files.list(dir + u"\\a.vbs\\*.vbs*").empty());  // a file is no folder
    EXPECT_TRUE(files.list(dir + u"\\" + Text(400, u'a') + u"\\*.vbs*").empty());
    EXPECT_TRUE(files.list(Text()).empty());
    // Repeated separators count as one, also when they make the pattern longer than MAX_PATH.
    EXPECT_EQ(files.list(dir + Text(300, u'\\') + u"*.vbs*"), std::vector<Text>{u"a.vbs"});
}

TEST_F(WinPlatformFiles, PathsLongerThanMaxPathListAndRead) {
    const std::wstring wideDir(dir.begin(), dir.end());
    const std::wstring folder = testfiles::pathOfLength(wideDir, 400);
    // 400 characters is well past MAX_PATH (260), so plain Win32 paths would not reach this
    // folder. The test makes its files through the testfiles helpers for that reason.
    ASSERT_EQ(folder.size(), 400u);
    ASSERT_TRUE(testfiles::makeFolders(folder)) << GetLastError();
    ASSERT_TRUE(testfiles::writeFile(folder + L"\\long.vbs", "long"));
    const Text longFolder(folder.begin(), folder.end());

    EXPECT_EQ(files.list(longFolder + u"\\*.vbs*"), std::vector<Text>{u"long.vbs"});
    const std::vector<std::uint8_t> bytes = files.readAll(longFolder + u"\\long.vbs");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "long");
    EXPECT_TRUE(files.list(longFolder + u"\\nothere\\*.vbs*").empty());
    try {
        files.readAll(longFolder + u"\\gone.vbs");
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), kErrFileNotFound);
        // Looks for the folder as the caller wrote it, anywhere in the description, so the wording
        // around the path is free to change.
        EXPECT_NE(failure.description().find(longFolder), Text::npos);
    }
}

// Stands in for FindFirstFileW and FindNextFileW as Windows documents them: a failure returns
// INVALID_HANDLE_VALUE or FALSE and sets the thread's last error; the end of a listing is
// FALSE with ERROR_NO_MORE_FILES.
struct FakeFind {
    // The fake calls are plain functions with no object to hand them state, so their settings are
    // static and carry over from one listing to the next.
    static inline DWORD firstError = 0;  // 0: the listing starts with one entry
    static inline DWORD nextError = ERROR_NO_MORE_FILES;
    // Goes up with each successful first and down with each close; 0 after a listing means every
    // handle handed out was closed.
    static inline int open = 0;

    static HANDLE WINAPI first(LPCWSTR, LPWIN32_FIND_DATAW entry) {
        if (firstError != 0) {
            SetLastError(firstError);
            return INVALID_HANDLE_VALUE;
        }
        *entry = WIN32_FIND_DATAW{};
        entry->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        lstrcpyW(entry->cFileName, L"a.vbs");
        ++open;
        // A made-up value that is neither null nor INVALID_HANDLE_VALUE. The fake next and close
        // ignore it, so it must not reach the real calls.
        return reinterpret_cast<HANDLE>(0x1234);
    }
    static BOOL WINAPI next(HANDLE, LPWIN32_FIND_DATAW) {
        // A listing has one entry at most: this ends it at once, and nextError decides whether
        // that is the regular end or a failure.
        SetLastError(nextError);
        return FALSE;
    }
    static BOOL WINAPI close(HANDLE) {
        --open;
        return TRUE;
    }
};

TEST(WinPlatformListing, OnlyANonexistentFolderOrMatchListsNothingAndAnyOtherFailureFails) {
    const FindCalls fake = {FakeFind::first, FakeFind::next, FakeFind::close};
    const Text pattern = u"C:\\Plug\\vbscripts\\*.vbs*";
    for (DWORD error :
         {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_NO_MORE_FILES, ERROR_DIRECTORY,
          ERROR_INVALID_NAME, ERROR_FILENAME_EXCED_RANGE, ERROR_BAD_NETPATH, ERROR_BAD_NET_NAME}) {
        FakeFind::firstError = error;
        EXPECT_TRUE(listFolder(pattern, fake).empty()) << error;
    }
    // With these errors the folder may well exist and hold files, so an empty list would pass a
    // failure off as an empty folder.
    for (DWORD error : {ERROR_ACCESS_DENIED, ERROR_NOT_READY, ERROR_SHARING_VIOLATION,
                        ERROR_NETNAME_DELETED, ERROR_NOT_ENOUGH_MEMORY, ERROR_GEN_FAILURE}) {
        FakeFind::firstError = error;
        try {
            listFolder(pattern, fake);
            // ADD_FAILURE lets the loop go on to the remaining errors, where FAIL would leave the
            // test at the first one.
            ADD_FAILURE() << "no failure for error " << error;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), 75) << error;
            EXPECT_NE(failure.description().find(pattern), Text::npos) << error;
        }
    }

    // A listing cut short part-way fails too, and closes its handle.
    FakeFind::firstError = 0;
    // The listing now yields a.vbs and then breaks off; the entry already found must not be
    // returned as if it were the whole list.
    FakeFind::nextError = ERROR_NETNAME_DELETED;
    EXPECT_THROW(listFolder(pattern, fake), Failure);
    EXPECT_EQ(FakeFind::open, 0);
    // Back to the regular end, which also leaves the shared setting at its starting value.
    FakeFind::nextError = ERROR_NO_MORE_FILES;
    EXPECT_EQ(listFolder(pattern, fake), std::vector<Text>{u"a.vbs"});
    EXPECT_EQ(FakeFind::open, 0);
}

TEST_F(WinPlatformFiles, ReadAllGivesEveryByte) {
    // The length is given because the zero byte would otherwise end the string after A. The seven
    // bytes include CR LF and values above 0x7F, which a text-mode read or a character conversion
    // would change.
    std::string bytes("A\0B\xE9\xFF\r\n", 7);
    EXPECT_EQ(files.readAll(write(u"mixed.vbs", bytes)),
              std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_TRUE(files.readAll(write(u"empty.vbs", "")).empty());

    // Three bytes over 6 MiB, so reading in blocks of any even size ends with a partly filled one.
    std::string large(6 * 1024 * 1024 + 3, '\0');
    // i * 7 alone repeats every 256 bytes; i / 4096 shifts the pattern by one every 4 KiB. Byte 0
    // is 0 and byte 4096 is 1, so a block of that size read twice or skipped shows up.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
    std::vector<std::uint8_t> read = files.readAll(write(u"large.vbs", large));
    // Must stop the test on a mismatch: std::equal below takes its length from read and would run
    // past the end of large.
    ASSERT_EQ(read.size(), large.size());
    EXPECT_TRUE(std::equal(read.begin(), read.end(), large.begin(), [](std::uint8_t a, char b) {
        return a == static_cast<std::uint8_t>(b);
    }));
}

TEST_F(WinPlatformFiles, ReadAllOfAVanishedFileFailsNamingIt) {
    Text path = write(u"gone.vbs", "x");
    ASSERT_TRUE(DeleteFileW(wide(path)));
    try {
        files.readAll(path);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), kErrFileNotFound);
        EXPECT_NE(failure.description().find(path), Text::npos) << asciiOnly(failure.description());
    }
    EXPECT_THROW(files.readAll(dir + u"\\nothere\\a.vbs"), Failure);
    EXPECT_THROW(files.readAll(dir), Failure);  // a folder is no file
}

TEST_F(WinPlatformFiles, ReadAllSharesAFileOpenForWriting) {
    Text path = write(u"busy.vbs", "abc");
    // The writer lets others read, but a reader must in turn allow the writing that is already
    // going on, or its open fails with a sharing violation.
    HANDLE writer = CreateFileW(wide(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(files.readAll(path).size(), 3u);
    // Closed before TearDown, since an open handle without delete sharing would keep the folder
    // from being removed.
    CloseHandle(writer);
}

TEST_F(WinPlatformFiles, ModuleFolderHoldsTheModuleFile) {
    Text folder = files.moduleFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), u'\\');
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    Text program(reinterpret_cast<const char16_t*>(self), n);
    // Takes what follows the last separator. Without one, npos + 1 wraps to 0 and the whole string
    // is kept.
    Text name = program.substr(program.rfind(u'\\') + 1);
    std::vector<Text> listed = files.list(folder + u"\\*.exe");
    const Text wanted = fakes::lowerAscii(name);
    // Windows file names ignore case, and the listing and GetModuleFileNameW may spell the same
    // name differently, so both sides are lowered first.
    EXPECT_NE(std::find_if(listed.begin(), listed.end(),
                           [&](const Text& t) { return fakes::lowerAscii(t) == wanted; }),
              listed.end());
}

TEST(WinPlatformCodePage, DecodesEveryByteAndRoundTripsLatinText) {
    SystemCodePage page;
    // The round trip needs an ANSI code page that has both accented letters, as 1252 does.
    const Text accented = u"caf\u00E9 \u00FC";
    std::string encoded = page.encode(accented);
    EXPECT_EQ(page.decode(reinterpret_cast<const std::uint8_t*>(encoded.data()), encoded.size()),
              accented);
    // The exact bytes are known for code page 1252, so they are compared on such systems alone;
    // there the two letters are 0xE9 and 0xFC.
    if (GetACP() == 1252) {
        EXPECT_EQ(encoded, "caf\xE9 \xFC");
    }
    const std::uint8_t withNul[] = {'a', 0, 'b', 0};
    // The count passed in sets the length, not the first zero: all four bytes come back, the last
    // zero included.
    EXPECT_EQ(page.decode(withNul, 4), Text(u"a\0b\0", 4));
    EXPECT_EQ(page.decode(withNul, 0), u"");
    EXPECT_EQ(page.encode(u""), "");
    EXPECT_EQ(page.encode(Text(u"x\0y", 3)), std::string("x\0y", 3));
}

}  // namespace
}  // namespace tessarin::win
