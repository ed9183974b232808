// A plug-in directory whose path is longer than MAX_PATH: every language's scripts are listed,
// read and loaded, and they answer commands.
#include <gtest/gtest.h>

#include "win/e2e/e2e_fixture.h"
#include "win/support/long_paths.h"

namespace tessarin::e2e {
namespace {

class LongPathTest : public PluginTest {
  protected:
    void TearDown() override {
        testfiles::removeTree(dir_);  // what the fixture's own removal cannot reach
        PluginTest::TearDown();
    }

    void write(const std::wstring& relative, const std::string& text) {
        const std::wstring path = longDir_ + L"\\" + relative;
        ASSERT_TRUE(testfiles::makeFolders(path.substr(0, path.rfind(L'\\')))) << GetLastError();
        std::string bytes;
        for (char c : text) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
        ASSERT_TRUE(testfiles::writeFile(path, bytes)) << GetLastError();
    }

    std::wstring longDir_;
};

TEST_F(LongPathTest, APluginDirectoryOf300CharactersLoadsAndAnswers) {
    longDir_ = testfiles::pathOfLength(dir_, 300);
    ASSERT_EQ(longDir_.size(), 300u);
    // The stand-in engines: PerlScript runs JScript text, Python runs VBScript text.
    write(L"vbscripts\\a.vbs", vbsClaim("vbs", "from VBScript"));
    write(L"jscripts\\b.js", jsClaim("js", "from JScript"));
    write(L"perlscripts\\c.pl", jsClaim("pl", "from PerlScript"));
    write(L"python\\d.py", vbsClaim("py", "from Python"));
    ASSERT_EQ(setPluginDir(longDir_), ERROR_SUCCESS);

    CallResult init = initialize();
    ASSERT_TRUE(init.result.isTrue()) << init.describe();
    EXPECT_TRUE(boxes_.boxes().empty()) << toUtf8(boxes_.boxes().front().text);
    EXPECT_EQ(command(L"vbs").text, L"from VBScript");
    EXPECT_EQ(command(L"js").text, L"from JScript");
    EXPECT_EQ(command(L"pl").text, L"from PerlScript");
    EXPECT_EQ(command(L"py").text, L"from Python");
}

}  // namespace
}  // namespace tessarin::e2e
