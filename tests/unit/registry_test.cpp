// Reading a registry value as text, and finding the plug-in directory.
#include <gtest/gtest.h>

#include <stdexcept>

#include "fakes/fake_codepage.h"
#include "fakes/fake_registry.h"
#include "host/registry.h"

namespace tessarin {
namespace {

// The fake registry is filled through these byte strings, while the reads go by kHostKeyPath and
// kPluginDirValue from the host header. The tests find their values only as long as both pairs
// name the same key and value.
constexpr char kPath[] = "SOFTWARE\\Quendal\\Vantro2";
constexpr char kValue[] = "PluginDir";

// Supplies the fallback folder. The two file calls have to exist for the interface, and they
// answer empty.
class ModuleFolderOnly : public FileSystem {
  public:
    std::vector<Text> list(const Text&) override { return {}; }
    std::vector<std::uint8_t> readAll(const Text&) override { return {}; }
    Text moduleFolder() override { return u"C:\\Module\\Folder"; }
};

class RegistryTest : public ::testing::Test {
  protected:
    fakes::FakeRegistry registry;
    fakes::FakeCodePage codePage;
    ModuleFolderOnly files;

    // Runs after each test of this fixture, so each one also checks that its reads paired every
    // counted open with a close, the missing-key test included.
    void TearDown() override {
        EXPECT_EQ(registry.keysLeftOpen(), 0u);
        EXPECT_EQ(registry.closes, registry.opens);
    }

    // Gives the bare result of a read, so a test can tell an empty value from kNotFound.
    // pluginDir() answers both with the module folder.
    Text read() {
        return ReadRegString(registry, codePage, kHkeyLocalMachine, kHostKeyPath, kPluginDirValue);
    }
    Text pluginDir() { return GetPluginDir(registry, codePage, files); }
    // Stores the bytes just as given, with no NUL added, so a test can choose a size that
    // setString cannot produce.
    void setData(std::uint32_t type, std::vector<std::uint8_t> data) {
        registry.setValue(kHkeyLocalMachine, kPath, kValue, {type, std::move(data)});
    }
};

TEST_F(RegistryTest, StringValueReadsExactly) {
    registry.setString(kHkeyLocalMachine, kPath, kValue, "C:\\Program Files\\Chat\\Plugins");
    EXPECT_EQ(read(), u"C:\\Program Files\\Chat\\Plugins");
    EXPECT_EQ(registry.lastUnicodeQuerySize, 2 * kRegistryBufferSize);  // 2048 units
    EXPECT_EQ(registry.queries, 1);
    EXPECT_EQ(pluginDir(), u"C:\\Program Files\\Chat\\Plugins");
}

// Neither a trailing backslash nor a space after it is trimmed, so whoever joins a file name to
// the directory must reckon with both endings.
TEST_F(RegistryTest, TrailingSeparatorIsKept) {
    registry.setString(kHkeyLocalMachine, kPath, kValue, "D:\\Plugins\\ ");
    EXPECT_EQ(pluginDir(), u"D:\\Plugins\\ ");
    registry.setString(kHkeyLocalMachine, kPath, kValue, "D:\\Plugins\\");
    EXPECT_EQ(pluginDir(), u"D:\\Plugins\\");
}

// Two ways to be empty: a lone NUL, and no bytes at all. With size 0 there is no last byte to
// drop, so taking one off unchecked would wrap around. Both read as empty text, not as kNotFound,
// and both lead to the module folder.
TEST_F(RegistryTest, EmptyStringFallsBackToTheModuleFolder) {
    registry.setString(kHkeyLocalMachine, kPath, kValue, "");
    EXPECT_EQ(read(), u"");
    EXPECT_EQ(pluginDir(), u"C:\\Module\\Folder");
    setData(1, {});  // size 0
    EXPECT_EQ(read(), u"");
    EXPECT_EQ(pluginDir(), u"C:\\Module\\Folder");
}

// The limit counts the NUL. A value that fills the buffer is complete, and one byte more makes it
// not found instead of cutting it short, so a truncated path is never used as the directory.
TEST_F(RegistryTest, BufferSizedValueReadsWholeAndLargerIsNotFound) {
    registry.setString(kHkeyLocalMachine, kPath, kValue, std::string(2047, 'x'));  // 2048 with NUL
    EXPECT_EQ(read(), Text(2047, u'x'));
    registry.setString(kHkeyLocalMachine, kPath, kValue, std::string(2048, 'y'));  // 2049
    EXPECT_EQ(read(), kNotFound);
    EXPECT_EQ(pluginDir(), u"C:\\Module\\Folder");
}

// Short numbers are padded with zeros, so 7 reads as 007. The values from 0x80000000 up show that
// the number is taken as unsigned and gets no minus sign.
TEST_F(RegistryTest, DwordIsDecimalWithAtLeastThreeDigits) {
    const std::pair<std::uint32_t, Text> cases[] = {
        {0, u"000"},
        {7, u"007"},
        {42, u"042"},
        {999, u"999"},
        {1234, u"1234"},
        {0x80000000u, u"2147483648"},
        {0xFFFFFFFFu, u"4294967295"},
    };
    for (const auto& [value, expected] : cases) {
        // The bytes go in lowest first: 1234 is 0x04D2 and is stored as D2 04 00 00.
        setData(kRegDword,
                {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                 static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
        EXPECT_EQ(read(), expected) << value;
    }
}

// The stored size is not used for binary data. Three bytes come back followed by the spaces the
// buffer was filled with, up to its full length.
TEST_F(RegistryTest, BinaryGivesTheWholeBuffer) {
    setData(kRegBinary, {'a', 0x00, 0xE9});
    // The explicit length 3 is needed because the literal holds a NUL, and without it the text
    // would end after the first letter.
    const Text expected = Text(u"a\0\u00E9", 3) + Text(kRegistryBufferSize - 3, u' ');
    EXPECT_EQ(read(), expected);
}

TEST_F(RegistryTest, OtherTextTypesAreNotInterpreted) {
    // The variable name comes back unexpanded, and only the closing NUL is dropped, as for a plain
    // string.
    registry.setString(kHkeyLocalMachine, kPath, kValue, "%SystemRoot%\\x", 2);  // REG_EXPAND_SZ
    EXPECT_EQ(read(), u"%SystemRoot%\\x");
    // REG_MULTI_SZ: everything but the last NUL.
    setData(7, {'a', 0, 'b', 0, 0});
    EXPECT_EQ(read(), Text(u"a\0b\0", 4));
}

// Bytes above 0x7F go through the code page: 0xE9 becomes é and 0x80 the euro sign. Six stored
// bytes less the NUL give five characters.
TEST_F(RegistryTest, NonAsciiTextEndsWhereTheDataEnds) {
    setData(1, {'C', ':', '\\', 0xE9, 0x80, 0});
    EXPECT_EQ(read(), u"C:\\\u00E9\u20AC");
}

// A folder outside the ANSI code page comes from the Unicode form of a string value; whether
// the value is read at all is decided by its size in the code page, as the ANSI query decides
// it (the same buffer limit).
TEST_F(RegistryTest, StringValuesAreReadInTheirUnicodeForm) {
    const Text cyrillic = u"C:\\Program Files\\\u0412\u0430\u043D\u0442\u0440\u043E";
    registry.setUnicodeString(kHkeyLocalMachine, kPath, kValue, cyrillic);
    EXPECT_EQ(read(), cyrillic);
    EXPECT_EQ(pluginDir(), cyrillic);
    const Text cjk = u"%APPDATA%\\\u63D2\u4EF6";
    registry.setUnicodeString(kHkeyLocalMachine, kPath, kValue, cjk, 2);  // REG_EXPAND_SZ
    EXPECT_EQ(read(), cjk);
    registry.setUnicodeString(kHkeyLocalMachine, kPath, kValue, u"");
    EXPECT_EQ(pluginDir(), u"C:\\Module\\Folder");

    registry.setUnicodeString(kHkeyLocalMachine, kPath, kValue, Text(2047, u'\u0416'));
    EXPECT_EQ(read(), Text(2047, u'\u0416'));
    registry.setUnicodeString(kHkeyLocalMachine, kPath, kValue, Text(2048, u'\u0416'));
    EXPECT_EQ(read(), kNotFound);

    // Every other type is the ANSI query's, with its 2048-byte buffer.
    registry.lastQuerySize = 0;
    setData(kRegDword, {7, 0, 0, 0});
    EXPECT_EQ(read(), u"007");
    EXPECT_EQ(registry.lastQuerySize, kRegistryBufferSize);
    setData(7, {'a', 0xE9, 0, 0});
    EXPECT_EQ(read(), Text(u"a\u00E9\0", 3));
}

// The key is stored under the bytes E9 and 80, so the lookup succeeds only if the reader turns the
// UTF-16 path and name into those same bytes before it opens and queries.
TEST_F(RegistryTest, PathAndNameAreEncodedInTheCodePage) {
    registry.setString(kHkeyLocalMachine, "SOFTWARE\\Caf\xE9", "N\x80me", "found");
    EXPECT_EQ(
        ReadRegString(registry, codePage, kHkeyLocalMachine, u"SOFTWARE\\Caf\u00E9", u"N\u20ACme"),
        u"found");
}

// Three different misses in turn: no key, a key without the value, and the value present only
// under HKEY_CURRENT_USER, which is root 0x80000001.
TEST_F(RegistryTest, MissingKeyOrValueIsNotFound) {
    EXPECT_EQ(read(), kNotFound);
    EXPECT_EQ(pluginDir(), u"C:\\Module\\Folder");
    registry.addKey(kHkeyLocalMachine, kPath);
    EXPECT_EQ(read(), kNotFound);
    EXPECT_EQ(pluginDir(), u"C:\\Module\\Folder");
    // Another root does not count.
    registry.setString(0x80000001u, kPath, kValue, "C:\\Elsewhere");
    EXPECT_EQ(pluginDir(), u"C:\\Module\\Folder");
}

// Nothing is remembered between calls: the second one opens the key again and sees the changed
// value.
TEST_F(RegistryTest, ValueIsReadAfreshOnEveryCall) {
    registry.setString(kHkeyLocalMachine, kPath, kValue, "C:\\First");
    EXPECT_EQ(pluginDir(), u"C:\\First");
    registry.setString(kHkeyLocalMachine, kPath, kValue, "C:\\Second");
    EXPECT_EQ(pluginDir(), u"C:\\Second");
    EXPECT_EQ(registry.opens, 2);
}

// A key that failed to open is not closed by the reader: only the keys it opened are.
class StartUpReaderTest : public RegistryTest {
  protected:
    // Leaves out the base's comparison of closes with opens. The reader in a test body is
    // destroyed before this runs, so the key it kept must be closed by now.
    void TearDown() override { EXPECT_EQ(registry.keysLeftOpen(), 0u); }
};

// The reader of one start-up: one open, a query per read, the close when it goes.
TEST_F(StartUpReaderTest, QueriesAnewOnOneOpenKey) {
    registry.setString(kHkeyLocalMachine, kPath, kValue, "C:\\First");
    {
        // The inner block ends the reader's life before the close is counted below. Within it four
        // reads make four queries on a single open, and the key stays open between them.
        PluginDirReader reader(registry, codePage, files);
        EXPECT_EQ(reader.read(), u"C:\\First");
        EXPECT_EQ(reader.read(), u"C:\\First");
        registry.setString(kHkeyLocalMachine, kPath, kValue, "C:\\Second");
        EXPECT_EQ(reader.read(), u"C:\\Second");
        registry.setString(kHkeyLocalMachine, kPath, kValue, "");
        EXPECT_EQ(reader.read(), u"C:\\Module\\Folder");
        EXPECT_EQ(registry.opens, 1);
        EXPECT_EQ(registry.queries, 4);
        EXPECT_EQ(registry.keysLeftOpen(), 1u);
    }
    EXPECT_EQ(registry.closes, 1);
}

// A key deleted (and maybe made anew) under the kept handle, and a key that appears only after
// a read found none: each read still gives what a fresh open, query and close would.
TEST_F(StartUpReaderTest, FollowsTheKeyThroughDeletionAndCreation) {
    PluginDirReader reader(registry, codePage, files);
    EXPECT_EQ(reader.read(), u"C:\\Module\\Folder");  // no key yet
    registry.setString(kHkeyLocalMachine, kPath, kValue, "C:\\Made");
    EXPECT_EQ(reader.read(), u"C:\\Made");
    // Deleting the key makes the kept handle stale. The next read must notice this and open the
    // new key, or it would miss the value stored there.
    registry.deleteKey(kHkeyLocalMachine, kPath);
    registry.setString(kHkeyLocalMachine, kPath, kValue, "C:\\Anew");
    EXPECT_EQ(reader.read(), u"C:\\Anew");
    EXPECT_EQ(reader.read(), u"C:\\Anew");
    registry.deleteKey(kHkeyLocalMachine, kPath);
    EXPECT_EQ(reader.read(), u"C:\\Module\\Folder");
    EXPECT_EQ(read(), kNotFound);
    EXPECT_EQ(registry.keysLeftOpen(), 0u);  // a key that failed to open is not kept
    registry.setString(kHkeyLocalMachine, kPath, kValue, "C:\\Back");
    EXPECT_EQ(reader.read(), u"C:\\Back");
}

// A registry that answers success but claims more data than the buffer holds, or shrinks it.
class LyingRegistry : public fakes::FakeRegistry {
  public:
    // The size reported back to the caller, whatever was really stored.
    std::uint32_t claimedSize = 0;
    // How many bytes of the buffer survive the query. The default leaves the full length.
    std::size_t keepBytes = kRegistryBufferSize;
    bool throwOnQuery = false;

    std::int32_t queryValue(RegistryKey key, const std::string& name, std::uint32_t& type,
                            std::vector<std::uint8_t>& data, std::uint32_t& size) override {
        if (throwOnQuery) throw std::runtime_error("query failed");
        return lie(FakeRegistry::queryValue(key, name, type, data, size), data, size);
    }
    // The Unicode query lies the same way.
    std::int32_t queryUnicodeValue(RegistryKey key, const Text& name, std::uint32_t& type,
                                   std::vector<std::uint8_t>& data, std::uint32_t& size) override {
        if (throwOnQuery) throw std::runtime_error("query failed");
        return lie(FakeRegistry::queryUnicodeValue(key, name, type, data, size), data, size);
    }

  private:
    std::int32_t lie(std::int32_t result, std::vector<std::uint8_t>& data,
                     std::uint32_t& size) const {
        data.resize(keepBytes);
        size = claimedSize;
        return result;
    }
};

TEST(RegistryRobustnessTest, NeverReadsPastTheBuffer) {
    LyingRegistry registry;
    fakes::FakeCodePage codePage;
    registry.setString(kHkeyLocalMachine, kPath, kValue, "abc");
    registry.claimedSize = 100000;
    const Text text =
        ReadRegString(registry, codePage, kHkeyLocalMachine, kHostKeyPath, kPluginDirValue);
    // The Unicode form, as far as the buffer the call left goes: 1,024 units less the cut one.
    EXPECT_EQ(text, u"abc" + Text(kRegistryBufferSize / 2 - 4, u'\0'));
    registry.setValue(kHkeyLocalMachine, kPath, kValue, {7, {'a', 'b', 'c', 0}});
    EXPECT_EQ(ReadRegString(registry, codePage, kHkeyLocalMachine, kHostKeyPath, kPluginDirValue),
              Text(u"abc\0", 4) + Text(kRegistryBufferSize - 4, u' '));

    registry.setValue(kHkeyLocalMachine, kPath, kValue, {kRegDword, {5, 0, 0, 0}});
    registry.keepBytes = 1;
    registry.claimedSize = 4;
    // The bytes the call dropped count as the buffer's spaces.
    EXPECT_EQ(ReadRegString(registry, codePage, kHkeyLocalMachine, kHostKeyPath, kPluginDirValue),
              decimalText(0x20202005));
    EXPECT_EQ(registry.keysLeftOpen(), 0u);
}

// The exception must not reach the caller. It becomes kNotFound, and the key opened before the
// query is still closed exactly once.
TEST(RegistryRobustnessTest, AThrowingQueryIsNotFoundAndClosesTheKey) {
    LyingRegistry registry;
    fakes::FakeCodePage codePage;
    registry.setString(kHkeyLocalMachine, kPath, kValue, "abc");
    registry.throwOnQuery = true;
    EXPECT_EQ(ReadRegString(registry, codePage, kHkeyLocalMachine, kHostKeyPath, kPluginDirValue),
              kNotFound);
    EXPECT_EQ(registry.closes, 1);
    EXPECT_EQ(registry.keysLeftOpen(), 0u);
}

}  // namespace
}  // namespace tessarin
