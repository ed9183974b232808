// The listing rules of the in-memory file system, which the loading tests rely on, and the
// letter case the fakes compare names without.
#include <gtest/gtest.h>

#include "fakes/ascii_case.h"
#include "fakes/fake_files.h"

namespace tessarin::fakes {
namespace {

// Pins how the fakes compare names and paths, so that a loading test does not pass or fail through
// a quirk of its fake. Folding is checked at its edges: the characters just outside the ASCII
// letter ranges and a non-ASCII capital must stay as they are.
TEST(FakeTextTest, LowerAsciiFoldsAsciiLettersOnly) {
    EXPECT_EQ(lowerAscii(u"TrUe\u00C4@[`{"), u"true\u00C4@[`{");
}

// A pattern has to cover the whole name, and a star may stand for nothing: *.js* accepts .js,
// while *.pl rejects a.plx.
TEST(FakeFileSystemTest, WildcardsMatchAsTheSystemDoes) {
    const struct {
        const char16_t* pattern;
        const char16_t* name;
        bool matches;
    } cases[] = {
        {u"*.vbs*", u"a.vbs", true}, {u"*.vbs*", u"a.vbsx", true}, {u"*.vbs*", u"a.vbs.old", true},
        {u"*.vbs*", u"A.VBS", true}, {u"*.vbs*", u"a.vb", false},  {u"*.vbs*", u"vbs", false},
        {u"*.pl", u"a.pl", true},    {u"*.pl", u"a.plx", false},   {u"*.pl", u"a.pl.pl", true},
        {u"?.js", u"a.js", true},    {u"?.js", u"ab.js", false},   {u"*.js*", u".js", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FakeFileSystem::matches(c.pattern, c.name), c.matches)
            << asciiOnly(c.pattern) << " " << asciiOnly(c.name);
}

TEST(FakeFileSystemTest, PathsCompareWithoutCaseAndRepeatedSeparators) {
    FakeFileSystem files;
    files.addFile(u"C:\\Dir\\Sub\\a.txt", "abc");
    EXPECT_EQ(files.list(u"c:\\dir\\\\SUB\\*.TXT"), std::vector<Text>{u"a.txt"});
    EXPECT_EQ(files.readAll(u"C:/dir//sub/A.txt"), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    // A listing covers the named directory only, so a file in Sub is not found from Dir.
    EXPECT_TRUE(files.list(u"C:\\Dir\\*.txt").empty());
    // A file marked as unreadable and one that does not exist fail alike, with a Failure.
    files.failReadOf(u"C:\\Dir\\Sub\\a.txt");
    EXPECT_THROW(files.readAll(u"C:\\Dir\\Sub\\a.txt"), Failure);
    EXPECT_THROW(files.readAll(u"C:\\Dir\\Sub\\missing.txt"), Failure);
}

}  // namespace
}  // namespace tessarin::fakes
