// Where the data is read from and where the user's files go: the build tree against an
// installed layout made in a temporary folder.
#include "platform/DataFolders.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fresh folder for each test, removed afterwards.
class TempFolder : public ::testing::Test {
  protected:
    ScratchDir scratch;
    const std::string dir = scratch.dir;
};

TEST(DataFolders, BuildTreeReadsFromTheWorkingFolder) {
    // The test program is not installed: no folder, and names stay relative.
    EXPECT_STREQ(dataFolder(), "");
    char path[64];
    EXPECT_STREQ(dataFile("gfx/board.TGA", path, sizeof path), "gfx/board.TGA");
    char tiny[4];
    EXPECT_STREQ(dataFile("books.dat", tiny, sizeof tiny), "");
    char error[256] = "";
    char before[4096], after[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    EXPECT_TRUE(enterUserFolder(error, sizeof error));
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);
}

TEST_F(TempFolder, InstallationIsRecognisedByItsShareFolder) {
    ASSERT_EQ(mkdir((dir + "/bin").c_str(), 0755), 0);
    char out[4096];
    EXPECT_FALSE(installedDataFolder((dir + "/bin/quendar").c_str(), out, sizeof out));
    EXPECT_STREQ(out, "");
    ASSERT_EQ(mkdir((dir + "/share").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/share/quendar").c_str(), 0755), 0);
    EXPECT_TRUE(installedDataFolder((dir + "/bin/quendar").c_str(), out, sizeof out));
    EXPECT_EQ(std::string(out), dir + "/share/quendar/");
    EXPECT_FALSE(installedDataFolder("quendar", out, sizeof out));
    char small[8];
    EXPECT_FALSE(installedDataFolder((dir + "/bin/quendar").c_str(), small, sizeof small));
    // A file of that name is not the data folder.
    ASSERT_EQ(rmdir((dir + "/share/quendar").c_str()), 0);
    std::ofstream(dir + "/share/quendar") << "";
    EXPECT_FALSE(installedDataFolder((dir + "/bin/quendar").c_str(), out, sizeof out));
}

TEST(DataFolders, UserFolderFollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder; // null: none
    } cases[] = {
        {"/x/data", "/home/u", "/x/data/quendar"},
        {nullptr, "/home/u", "/home/u/.local/share/quendar"},
        {"", "/home/u", "/home/u/.local/share/quendar"},
        {"relative/data", "/home/u", "/home/u/.local/share/quendar"},
        {"/x/data", nullptr, "/x/data/quendar"},
        {nullptr, nullptr, nullptr},
        {nullptr, "relative", nullptr},
    };
    for (const Case& c : cases) {
        char out[256] = "unchanged";
        bool ok = userFolderFor(c.xdg, c.home, out, sizeof out);
        EXPECT_EQ(ok, c.folder != nullptr) << (c.xdg ? c.xdg : "-") << (c.home ? c.home : "-");
        EXPECT_STREQ(out, c.folder ? c.folder : "");
    }
    char small[10];
    EXPECT_FALSE(userFolderFor("/x/data", nullptr, small, sizeof small));
}

TEST_F(TempFolder, UserFolderIsMadeAndGetsTheDefaultSettingsOnce) {
    const std::string defaults = dir + "/default.cfg";
    std::ofstream(defaults) << "; defaults\nMaxDepth = 4\n";
    const std::string folder = dir + "/home/.local/share/quendar";
    char error[256] = "";
    ASSERT_TRUE(prepareUserFolder(folder.c_str(), defaults.c_str(), error, sizeof error)) << error;
    struct stat st;
    for (const std::string& made : {dir + "/home", dir + "/home/.local", folder}) {
        ASSERT_EQ(stat(made.c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    EXPECT_EQ(readFile(folder + "/quendar.cfg"), "; defaults\nMaxDepth = 4\n");

    // The user's own settings are never replaced.
    std::ofstream(folder + "/quendar.cfg") << "MaxDepth = 6\n";
    ASSERT_TRUE(prepareUserFolder(folder.c_str(), defaults.c_str(), error, sizeof error)) << error;
    EXPECT_EQ(readFile(folder + "/quendar.cfg"), "MaxDepth = 6\n");

    // Without a default the folder is still made; the game then starts with its defaults.
    const std::string other = dir + "/other";
    ASSERT_TRUE(prepareUserFolder(other.c_str(), (dir + "/none.cfg").c_str(), error, sizeof error));
    EXPECT_NE(access((other + "/quendar.cfg").c_str(), F_OK), 0);
}

TEST_F(TempFolder, UserFolderThatCannotBeMadeIsReported) {
    std::ofstream(dir + "/file") << "";
    struct Case {
        std::string folder;
        const char* says;
    } cases[] = {
        {dir + "/file/quendar", "Cannot make the folder"},
        {dir + "/file", "Cannot use the folder"},
    };
    for (const Case& c : cases) {
        char error[512] = "";
        EXPECT_FALSE(prepareUserFolder(c.folder.c_str(), "/nonexistent", error, sizeof error));
        EXPECT_EQ(std::string(error).rfind(c.says, 0), 0u) << error;
        EXPECT_NE(std::string(error).find(dir + "/file"), std::string::npos) << error;
    }
}

} // namespace

// Paths shown to the player: inside the home folder they start with "~", else they are whole.
TEST(DataFolders, PathsInTheHomeFolderAreShownWithATilde) {
    struct Case {
        const char* path;
        const char* home;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/ann/.local/share/quendar/previous.qdr", "/home/ann",
         "~/.local/share/quendar/previous.qdr"},
        {"/home/ann/game.qdr", "/home/ann/", "~/game.qdr"},
        {"/home/anna/game.qdr", "/home/ann", "/home/anna/game.qdr"},
        {"/home/ann", "/home/ann", "/home/ann"},
        {"/tmp/previous.qdr", "/home/ann", "/tmp/previous.qdr"},
        {"/home/ann/game.qdr", nullptr, "/home/ann/game.qdr"},
        {"/home/ann/game.qdr", "home/ann", "/home/ann/game.qdr"},
        {"/game.qdr", "/", "/game.qdr"},
    };
    for (const Case& c : cases) {
        char out[DataPathSize];
        EXPECT_STREQ(homeShortenedFor(c.path, c.home, out, sizeof out), c.shown)
            << c.path << " with home " << (c.home ? c.home : "(none)");
    }
    // The working folder's own files by their whole path.
    char path[DataPathSize];
    ASSERT_TRUE(workingFolderFile("previous.qdr", path, sizeof path));
    char folder[DataPathSize];
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
    EXPECT_EQ(std::string(path), std::string(folder) + "/previous.qdr");
}
