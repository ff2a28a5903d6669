/*
 * Exercises the code that reaches outside the engine: reading files by path or file address,
 * opening web links, starting programs, and keeping paths within a folder. A file request works on
 * its own after construction, so the tests wait for it before they look at its error or bytes. The
 * link tests swap in a launcher that only collects argument lists, so no browser opens, while the
 * spawn test starts a real program and polls for its effect.
 */
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/engine_fixture.hpp"
#include "platform/system/application.hpp"
#include "platform/system/file_request.hpp"

#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using cbtest::TempDir;

// Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
// statement, so the file is complete on return.
void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// ---------------------------------------------------------------- file requests

TEST(FileRequest, ReadsAPlainPathAndAFileAddressWithEscapes) {
    TempDir dir;
    // The length is explicit because the text would otherwise end at the zero byte. Together with
    // the 0xff it shows that contents come back untouched.
    const std::string bytes("pic\0ture\xff", 9);
    writeFile(dir.path / "a b.jpg", bytes);
    {
        cb::FileRequest abandoned((dir.path / "a b.jpg").string());  // destroyed while it may still be reading
    }
    // A folder whose name looks like escapes itself reads back only when escaped.
    const fs::path odd = dir.path / "50%41 off #?%";
    // Read as an escape, %41 is the letter A, so an unescaped address would point to a folder
    // named "50A off" instead.
    fs::create_directories(odd);
    writeFile(odd / "a b.jpg", bytes);
    for (const std::string& location : {(dir.path / "a b.jpg").string(), "file://" + dir.path.string() + "/a%20b.jpg",
                                        "file://localhost" + dir.path.string() + "/a%20b.jpg",
                                        "file:///" + dir.path.string() + "/a b.jpg",
                                        "file://" + cb::escapeForFileAddress((odd / "a b.jpg").string())}) {
        cb::FileRequest r(location);
        ASSERT_TRUE(r.wait(10s)) << location;
        EXPECT_TRUE(r.done());
        EXPECT_EQ(r.error(), "") << location;
        EXPECT_EQ(std::string(r.text()), bytes) << location;
    }
}

TEST(FileRequest, FailuresAreErrorTextsWithNoBytes) {
    TempDir dir;
    writeFile(dir.path / "inside.txt", "x");
    struct Case {
        std::string location;
        fs::path within;
        std::string errorPart;
    };
    // An empty second field sets no folder limit. In the last case the path climbs out of sub and
    // then out of the temporary folder. Since sub is never created, the answer "outside" instead
    // of "no such file" shows that the limit is checked before the file is looked for.
    const std::vector<Case> cases = {
        {(dir.path / "missing.jpg").string(), {}, "no such file"},
        {"file://" + dir.path.string() + "/missing.jpg", {}, "no such file"},
        {dir.path.string(), {}, "not a file"},
        {"http://example.com/a.jpg", {}, "only files"},
        {"file://otherhost/a.jpg", {}, "absolute path"},
        {"file://" + dir.path.string() + "/bad%2", {}, "percent escape"},
        {"file://" + dir.path.string() + "/bad%zz", {}, "percent escape"},
        {"", {}, "empty"},
        {(dir.path / "sub" / ".." / ".." / "inside.txt").string(), dir.path / "sub", "outside"},
    };
    for (const auto& c : cases) {
        cb::FileRequest r(c.location, c.within);
        ASSERT_TRUE(r.wait(10s)) << c.location;
        EXPECT_NE(r.error().find(c.errorPart), std::string::npos) << c.location << " gave: " << r.error();
        EXPECT_TRUE(r.bytes().empty());
    }
    // The accepted counterpart: the same kind of limit lets through a file that lies in the
    // folder.
    cb::FileRequest ok((dir.path / "inside.txt").string(), dir.path);
    ASSERT_TRUE(ok.wait(10s));
    EXPECT_EQ(ok.error(), "");
}

// ---------------------------------------------------------------- links

struct LinkTest : cbtest::EngineFixture {
    // Declared before app, whose launcher writes into it, so it is built first and destroyed last.
    std::vector<std::vector<std::string>> launched;
    cb::Application app{engine, [this](const std::vector<std::string>& argv) {
                            launched.push_back(argv);
                            return true;
                        }};
};

TEST_F(LinkTest, OpensHttpAndHttpsAsOneArgumentWithNoShell) {
    // A shell would split or expand this text at several places; it must arrive whole as the one
    // argument after xdg-open.
    const std::string tricky = "https://example.com/a?b=1&c=$(touch${IFS}x);echo${IFS}'y'|z";
    EXPECT_TRUE(app.openLink(tricky));
    EXPECT_TRUE(app.openLink("HTTP://Example.com"));
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", tricky}));
    EXPECT_EQ(launched[1], (std::vector<std::string>{"xdg-open", "HTTP://Example.com"}));
    EXPECT_EQ(app.openedLinks().size(), 2u);
}

TEST_F(LinkTest, RefusesEverythingElseWithALogLine) {
    // Covers other schemes, missing slashes, an empty host, blanks and line breaks, and texts with
    // a leading dash that a program could take for an option.
    for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "http", "http:example.com", "https:/x",
                            "-http://example.com", "--help", "ftp://example.com", "https://", "http:///path",
                            "http://exa mple.com", "http://example.com\n--version", ""}) {
        cb::Logger::instance().clearCapture();
        EXPECT_FALSE(app.openLink(url)) << url;
        EXPECT_TRUE(loggedPart("refused to open")) << url;
    }
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(app.openedLinks().empty());
}

TEST_F(LinkTest, AFailedLaunchIsLoggedNotThrown) {
    app.setLauncher([](const std::vector<std::string>&) { return false; });
    EXPECT_FALSE(app.openLink("https://example.com"));
    EXPECT_TRUE(loggedPart("could not start xdg-open"));
}

TEST(SpawnProgram, PassesArgumentsLiterallyToTheProgram) {
    TempDir dir;
    const fs::path odd = dir.path / "a;touch b";  // a shell would run a second command here
    ASSERT_TRUE(cb::spawnProgram({"touch", odd.string()}));
    // A successful start does not mean that the program has finished, so this polls for up to 500
    // times 10 ms, about 5 seconds.
    for (int k = 0; k < 500 && !fs::exists(odd); ++k) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(fs::exists(odd));
    EXPECT_FALSE(fs::exists(dir.path / "b"));
    // A shell's second command would have created b in the working directory, so that place is
    // checked too.
    EXPECT_FALSE(fs::exists("b"));
    EXPECT_FALSE(cb::spawnProgram({"cellblock-no-such-program"}));
    EXPECT_FALSE(cb::spawnProgram({}));
}

// ---------------------------------------------------------------- the rest

TEST(Application, QuitPlatformAndFolders) {
    cb::EngineConfig config;
    config.platform = cb::Platform::Phone;
    config.dataDir = "/opt/cellblock/assets";
    config.userDataDir = "/home/p/.local/share/cellblock-run";
    cb::Engine engine(config);
    cb::Application app(engine);
    EXPECT_TRUE(app.isPhone());
    EXPECT_EQ(app.dataDir(), config.dataDir);
    EXPECT_EQ(app.userDataDir(), config.userDataDir);
    EXPECT_TRUE(app.openLink("https://example.com"));  // no launcher: recorded only
    EXPECT_EQ(app.openedLinks(), std::vector<std::string>{"https://example.com"});
    // Quitting only raises a request on the engine, so the flag must be down before the call for
    // the later check to mean anything.
    EXPECT_FALSE(engine.quitRequested());
    app.quit();
    EXPECT_TRUE(engine.quitRequested());
}

TEST(PathInside, KeepsPathsInsideTheirFolder) {
    const fs::path root = "/data";
    EXPECT_EQ(cb::pathInside(root, "GUserSplash.jpg"), fs::path("/data/GUserSplash.jpg"));
    // A ".." is allowed as long as the resolved path stays inside: a/../b.jpg ends at /data/b.jpg,
    // while a/../../x would end at /x and is refused.
    EXPECT_EQ(cb::pathInside(root, "a/../b.jpg"), fs::path("/data/b.jpg"));
    for (const char* bad : {"", "../x", "a/../../x", "/etc/passwd", ".."}) EXPECT_FALSE(cb::pathInside(root, bad)) << bad;
}

}  // namespace
