// The program as the desktop meets it: started from a shell with --version, --help or a wrong
// command line, and installed with its entry, metainfo, file type, icons and manual page.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/ledgerquill.h"
#include "platform/runtime/error.h"
#include "tests/support/entries.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

const std::string kAppId = SCRIVELANDER_APP_ID;

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Single quotes around a word for the shell.
std::string quoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs a shell command in `dir` with `env` (NAME=value words) before it.
Outcome run(const TempDir& dir, const std::string& env, const std::string& command) {
    const std::string out = dir.file("out.txt");
    const std::string err = dir.file("err.txt");
    const std::string line = "cd " + quoted(dir.path()) + " && env " + env + " " + command + " >" +
                             quoted(out) + " 2>" + quoted(err) + " </dev/null";
    const int status = std::system(line.c_str());
    Outcome r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readAll(out);
    r.err = readAll(err);
    return r;
}

// Where the program is started from: a desktop session (here its headless stand-in), or a text
// console, ssh or a package build, where there is no display at all.
enum class Display { Offscreen, None };

// The program started headless, with a configuration folder of its own.
class CommandLine : public ::testing::Test {
protected:
    Outcome program(const std::string& arguments, Display display = Display::Offscreen) {
        const std::string screen = display == Display::Offscreen
                                       ? "QT_QPA_PLATFORM=offscreen"
                                       : "-u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY";
        const std::string env = screen + " XDG_CONFIG_HOME=" + quoted(config_.path()) +
                                " XDG_RUNTIME_DIR=" + quoted(runtime_.path());
        return run(work_, env, quoted(SCRIVELANDER_PROGRAM) + " " + arguments);
    }
    // Nothing the program writes at its start has been written.
    bool startedNothing() const { return fs::is_empty(config_.path()); }

    TempDir work_, config_, runtime_;
};

TEST_F(CommandLine, VersionPrintsTheNameAndVersionAndEnds) {
    for (const Display display : {Display::Offscreen, Display::None})
        for (const char* option : {"--version", "-v"}) {
            const Outcome r = program(option, display);
            EXPECT_EQ(r.code, 0) << option << r.err;
            EXPECT_EQ(r.out, std::string("Scrivelander ") + SCRIVELANDER_VERSION + "\n") << option;
            EXPECT_TRUE(startedNothing()) << option;
        }
}

TEST_F(CommandLine, HelpNamesTheFileAndTheOptionsAndEnds) {
    for (const Display display : {Display::Offscreen, Display::None})
        for (const char* option : {"--help", "-h"}) {
            const Outcome r = program(option, display);
            EXPECT_EQ(r.code, 0) << option << r.err;
            EXPECT_NE(r.out.find("Usage: " SCRIVELANDER_PROGRAM " [options] [FILE]"),
                      std::string::npos)
                << r.out;
            EXPECT_NE(r.out.find("The class file (.svl) to open."), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("--version"), std::string::npos) << r.out;
            EXPECT_TRUE(startedNothing()) << option;
        }
}

TEST_F(CommandLine, AWrongCommandLineIsToldWithTheUsageAndTheProgramDoesNotStart) {
    struct Case {
        const char* arguments;
        const char* why;
    };
    for (const Display display : {Display::Offscreen, Display::None})
        for (const Case& c : {Case{"--frobnicate", "Unknown option 'frobnicate'."},
                              Case{"--help-all", "Unknown option 'help-all'."},
                              Case{"one.svl two.svl", "Name one class file at most."}}) {
            const Outcome r = program(c.arguments, display);
            EXPECT_EQ(r.code, 1) << c.arguments << r.err;
            EXPECT_TRUE(r.out.empty()) << r.out;
            EXPECT_NE(r.err.find(std::string("Scrivelander: ") + c.why), std::string::npos)
                << r.err;
            EXPECT_NE(r.err.find("Usage: " SCRIVELANDER_PROGRAM " [options] [FILE]"),
                      std::string::npos)
                << r.err;
            EXPECT_TRUE(startedNothing()) << c.arguments;
        }
}

// `cmake --install` into a folder of the test's own, once for all the checks below.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new TempDir;
        const Outcome r = run(*prefix_, "",
                              "cmake --install " + quoted(SCRIVELANDER_BUILD_DIR) + " --prefix " +
                                  quoted((fs::path(prefix_->path()) / "usr").string()));
        installLog_ = r.out + r.err;
        installed_ = r.code == 0;
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(installed_) << installLog_; }

    static fs::path usr() { return fs::path(prefix_->path()) / "usr"; }
    static fs::path file(const std::string& relative) { return usr() / relative; }

    static TempDir* prefix_;
    static bool installed_;
    static std::string installLog_;
};
TempDir* Installed::prefix_ = nullptr;
bool Installed::installed_ = false;
std::string Installed::installLog_;

// Width and height of a PNG, from its header chunk; {0, 0} when it is not a PNG.
std::pair<int, int> pngSize(const fs::path& png) {
    const std::string b = readAll(png);
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR"))
        return {0, 0};
    auto be32 = [&](std::size_t at) {
        int v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

TEST_F(Installed, EveryFileTheDesktopNeedsIsInItsPlace) {
    const fs::path program = file("bin/scrivelander");
    ASSERT_TRUE(fs::is_regular_file(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none);
    for (const std::string& f :
         {"share/applications/" + kAppId + ".desktop", "share/metainfo/" + kAppId + ".metainfo.xml",
          "share/mime/packages/" + kAppId + ".xml",
          "share/icons/hicolor/scalable/apps/" + kAppId + ".svg",
          std::string("share/man/man1/scrivelander.1.gz"),
          std::string("share/doc/scrivelander/copyright"),
          std::string("share/doc/scrivelander/changelog.gz")})
        EXPECT_TRUE(fs::is_regular_file(file(f))) << f;
    EXPECT_NE(readAll(file("share/icons/hicolor/scalable/apps/" + kAppId + ".svg")).find("<svg"),
              std::string::npos);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(pngSize(file("share/icons/hicolor/" + dir + "/apps/" + kAppId + ".png")),
                  std::make_pair(size, size))
            << dir;
    }
}

// The value of `key` in a desktop entry's text, or "" when the entry has no such line; `count`
// is how many lines set it.
std::string entryValue(const std::string& text, const std::string& key, int* count = nullptr) {
    std::istringstream lines(text);
    std::string line, value;
    int n = 0;
    while (std::getline(lines, line))
        if (line.compare(0, key.size() + 1, key + "=") == 0) {
            value = line.substr(key.size() + 1);
            ++n;
        }
    if (count) *count = n;
    return value;
}

TEST_F(Installed, TheDesktopEntryValidatesAndOpensAFileWithTheProgram) {
    const fs::path entry = file("share/applications/" + kAppId + ".desktop");
    const Outcome r = run(*prefix_, "", "desktop-file-validate " + quoted(entry.string()));
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("hint"), std::string::npos) << r.out;
    const std::string text = readAll(entry);
    EXPECT_NE(text.find("\nExec=scrivelander %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nMimeType=" SCRIVELANDER_MIME_TYPE ";\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=" + kAppId + "\n"), std::string::npos) << text;

    // Exactly one of the menus' main categories, so the program is listed once.
    int categoryLines = 0;
    std::istringstream categories(entryValue(text, "Categories", &categoryLines));
    EXPECT_EQ(categoryLines, 1) << text;
    std::vector<std::string> main;
    for (std::string c; std::getline(categories, c, ';');)
        for (const char* m :
             {"AudioVideo", "Audio", "Video", "Development", "Education", "Game", "Graphics",
              "Network", "Office", "Science", "Settings", "System", "Utility"})
            if (c == m) main.push_back(c);
    EXPECT_EQ(main, std::vector<std::string>{"Education"}) << text;
}

// The desktop ties the running program to its entry by the window class: every window the
// program shows on a real display carries the class the entry names.
TEST_F(Installed, TheProgramsWindowsCarryTheClassItsEntryNames) {
    int lines = 0;
    const std::string wmClass = entryValue(
        readAll(file("share/applications/" + kAppId + ".desktop")), "StartupWMClass", &lines);
    ASSERT_EQ(lines, 1);
    ASSERT_FALSE(wmClass.empty());

    const Outcome r = run(
        *prefix_, "", quoted(SCRIVELANDER_WINDOW_CLASS) + " " + quoted(file("bin/scrivelander")));
    if (r.code == 77) GTEST_SKIP() << r.out << r.err;
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // xprop writes `WM_CLASS(STRING) = "instance", "class"`.
    std::istringstream out(r.out);
    int windows = 0;
    for (std::string line; std::getline(out, line); ++windows) {
        const std::size_t comma = line.rfind("\", \"");
        ASSERT_EQ(line.rfind("WM_CLASS(STRING) = \"", 0), 0u) << line;
        ASSERT_NE(comma, std::string::npos) << line;
        EXPECT_EQ(line.substr(comma + 4), wmClass + "\"") << line;
    }
    EXPECT_GE(windows, 1) << r.out;
}

TEST_F(Installed, TheMetainfoValidatesAndNamesTheDeveloperTheSiteAndAScreenshot) {
    const fs::path info = file("share/metainfo/" + kAppId + ".metainfo.xml");
    const Outcome r =
        run(*prefix_, "", "appstreamcli validate --no-net --pedantic " + quoted(info.string()));
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // Nothing beyond the pedantic notes: no error, warning or information.
    std::istringstream notes(r.out);
    for (std::string line; std::getline(notes, line);)
        for (const char* level : {"E: ", "W: ", "I: "})
            EXPECT_NE(line.rfind(level, 0), 0u) << r.out;
    const std::string text = readAll(info);
    EXPECT_NE(text.find("<id>" + kAppId + "</id>"), std::string::npos);
    EXPECT_NE(text.find("<release version=\"" SCRIVELANDER_VERSION "\""), std::string::npos);
    EXPECT_NE(text.find("<developer_name>"), std::string::npos) << text;
    EXPECT_NE(text.find("<url type=\"homepage\">https://scrivelander.org</url>"), std::string::npos)
        << text;
    EXPECT_NE(text.find("<screenshot type=\"default\">"), std::string::npos) << text;
}

// The package's changelog is compressed as the system keeps it, and its newest entry is this
// version of the program.
TEST_F(Installed, TheChangelogOpensWithThisVersion) {
    const Outcome r = run(
        *prefix_, "", "gzip -dc " + quoted(file("share/doc/scrivelander/changelog.gz").string()));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("scrivelander (" SCRIVELANDER_VERSION ") ", 0), 0u) << r.out;
}

TEST_F(Installed, TheManualPageFormatsWithoutWarnings) {
    const Outcome r = run(*prefix_, "MANWIDTH=80",
                          "man --warnings -l " + quoted(file("share/man/man1/scrivelander.1.gz")));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_NE(r.out.find("scrivelander - keep the book reports of a class"), std::string::npos)
        << r.out;
}

// With the file type installed into a private data folder, the desktop knows a class file by its
// name and, renamed, by its content; another SQLite database is not taken for one.
TEST_F(Installed, ClassFilesAreKnownByTheirNameAndByTheirContent) {
    TempDir data, files;
    fs::create_directories(fs::path(data.path()) / "mime/packages");
    fs::copy_file(file("share/mime/packages/" + kAppId + ".xml"),
                  fs::path(data.path()) / "mime/packages" / (kAppId + ".xml"));
    const std::string env = "XDG_DATA_HOME=" + quoted(data.path()) + " XDG_CURRENT_DESKTOP=GNOME";
    const Outcome update = run(
        files, env, "update-mime-database " + quoted((fs::path(data.path()) / "mime").string()));
    ASSERT_EQ(update.code, 0) << update.err;

    // A class file as the program makes it, and the same file under a name that says nothing.
    const std::string classFile = files.file("reading group.svl");
    LEDGERQUILLFILE = classFile;
    LEDGERQUILL.create();
    ASSERT_EQ(rt::errorCode(), 0) << rt::error();
    fs::copy_file(classFile, files.file("renamed.dat"));
    // Another program's database.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(files.file("other.db").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA application_id=1; CREATE TABLE t(x);", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    struct Case {
        const char* name;
        std::string type;
    };
    for (const Case& c : {Case{"reading group.svl", SCRIVELANDER_MIME_TYPE},
                          Case{"renamed.dat", SCRIVELANDER_MIME_TYPE},
                          Case{"other.db", "application/vnd.sqlite3"}}) {
        const Outcome r = run(files, env, std::string("xdg-mime query filetype ") + quoted(c.name));
        EXPECT_EQ(r.code, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, c.type + "\n") << c.name;
    }
}

}  // namespace

namespace {

// With SCRIVELANDER_SHOTS naming a folder, the check leaves its screenshots there.
std::string shots() {
    const char* dir = std::getenv("SCRIVELANDER_SHOTS");
    if (!dir || !*dir) return {};
    return " " + quoted(dir) + " " + quoted(SCRIVELANDER_DARK_PROGRAM);
}

// Writes a class file of `entries` to `path`.
void makeClassFile(const std::string& path, const std::vector<testing_support::Entry>& entries) {
    LEDGERQUILLFILE = path;
    LEDGERQUILL.create();
    ASSERT_EQ(rt::errorCode(), 0) << rt::error();
    LEDGERQUILL.open();
    LEDGERQUILL.begin();
    LDQ.clear();
    LEDGERQUILL.add();
    for (const testing_support::Entry& e : entries) {
        testing_support::fill(LDQ, e);
        BUILDKEYS();
        LEDGERQUILL.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::error();
    }
    LEDGERQUILL.commit();
    ASSERT_EQ(rt::errorCode(), 0) << rt::error();
    LEDGERQUILL.close();
}

// On a real display with a screen reader's bus: session_check.py presses the keys and reads the
// accessibility tree, over a class file of two chapters; then it opens every window at twice the
// scale over a class file long enough for its report to stay on screen a while.
TEST(Session, KeyboardAndScreenReaderUsersReachEveryControl) {
    TempDir files;
    const std::string small = files.file("class.svl");
    ASSERT_NO_FATAL_FAILURE(
        makeClassFile(small, {testing_support::Entry{"Adams", "Jo", "Holes", "Group A"},
                              testing_support::Entry{"Baker", "Al", "Wonder", "Group B"}}));
    std::vector<testing_support::Entry> many;
    for (int i = 0; i < 8000; ++i)
        many.push_back({"Pupil" + std::to_string(i), "Jo", "Book " + std::to_string(i % 97),
                        i % 2 == 0 ? "Group A" : "Group B"});
    const std::string large = files.file("large.svl");
    ASSERT_NO_FATAL_FAILURE(makeClassFile(large, many));
    const std::string line =
        quoted(SCRIVELANDER_SESSION_PYTHON) + " " + quoted(SCRIVELANDER_SESSION_CHECK) + " " +
        quoted(SCRIVELANDER_PROGRAM) + " " + quoted(small) + " " + quoted(large) + shots();
    const Outcome r = run(files, "", line);
    if (r.code == 77) GTEST_SKIP() << r.out << r.err;
    EXPECT_EQ(r.code, 0) << r.out << r.err;
}

}  // namespace
