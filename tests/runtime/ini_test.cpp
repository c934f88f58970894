/*
 * Checks the reading and writing of settings files by calling rt::getIni and rt::putIni on real
 * files and comparing the bytes on disk. The fixture points XDG_CONFIG_HOME at a temporary folder,
 * so a bare file name lands below it and the user's own settings stay out of the tests. The value
 * comes back from getIni, while the outcome is left in rt::errorCode: 0 for success, 75 for a
 * refused entry, 90 for a file system failure that rt::fileError describes. A later call replaces
 * that outcome, so the tests check it before making the next one.
 */
#include "platform/runtime/ini.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/error.h"
#include "tests/support/temp_dir.h"
#include "tests/support/without_root_powers.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own configuration folder through XDG_CONFIG_HOME.
class IniTest : public testing::Test {
protected:
    // HOME is saved too, although it is not changed here, because a test sets it to try the
    // fallback folder. Saving has to come before setenv, which overwrites the old value.
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        root_ = dir_.path();
        saveEnv("XDG_CONFIG_HOME", xdg_);
        saveEnv("HOME", home_);
        ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    }
    // The environment belongs to the whole process, so values left behind would reach the tests
    // that run afterwards.
    void TearDown() override {
        restoreEnv("XDG_CONFIG_HOME", xdg_);
        restoreEnv("HOME", home_);
    }
    std::string folder() const { return root_ + "/Scrivelander"; }
    std::string path(const std::string& file) const { return folder() + "/" + file; }

    // Takes a full path and creates the folders above it. The stream is a temporary, so the file
    // is flushed and closed when the statement ends, and a getIni that follows sees the whole
    // content.
    void writeRaw(const std::string& file, const std::string& content) {
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // mismatch in the caller's comparison.
    static std::string readRaw(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::vector<std::string> filesIn(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        // The directory iterator gives the names in no fixed order.
        std::sort(names.begin(), names.end());
        return names;
    }

    testing_support::TempDir dir_;
    std::string root_;

private:
    // An unset variable leaves saved without a value, which differs from a variable set to an
    // empty text: restoreEnv unsets the first and sets the second again.
    static void saveEnv(const char* name, std::optional<std::string>& saved) {
        if (const char* v = std::getenv(name)) saved = v;
    }
    static void restoreEnv(const char* name, const std::optional<std::string>& saved) {
        if (saved)
            ::setenv(name, saved->c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::optional<std::string> xdg_;
    std::optional<std::string> home_;
};

// A bare name is placed in the configuration folder; a name with a slash, absolute or relative, is
// returned as it is. When XDG_CONFIG_HOME is unset, empty or relative, the folder is found under
// .config in HOME.
TEST_F(IniTest, ConfigFolderFollowsTheEnvironment) {
    EXPECT_EQ(rt::configFolder(), folder());
    EXPECT_EQ(rt::iniPath("Scrivelander.INI"), path("Scrivelander.INI"));
    EXPECT_EQ(rt::iniPath("/etc/other.ini"), "/etc/other.ini");
    EXPECT_EQ(rt::iniPath("sub/other.ini"), "sub/other.ini");

    ::setenv("HOME", "/home/teacher", 1);
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(rt::configFolder(), "/home/teacher/.config/Scrivelander");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(rt::configFolder(), "/home/teacher/.config/Scrivelander");
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored
    EXPECT_EQ(rt::configFolder(), "/home/teacher/.config/Scrivelander");
}

TEST_F(IniTest, MissingFileReadsTheDefault) {
    // An old error is planted so that the 0 below shows that getIni cleared it; a missing file
    // counts as no error.
    rt::setError(33);
    EXPECT_EQ(rt::getIni("CurrentFile", "LedgerquillFile", "none", "Scrivelander.INI"), "none");
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_FALSE(fs::exists(folder())) << "reading creates nothing";
}

TEST_F(IniTest, WriteCreatesFolderAndFileAndReadsBack) {
    rt::putIni("CurrentFile", "LedgerquillFile", "/home/teacher/class 4b.svl", "Scrivelander.INI");
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(readRaw(path("Scrivelander.INI")),
              "[CurrentFile]\nLedgerquillFile=/home/teacher/class 4b.svl\n");
    EXPECT_EQ(rt::getIni("CurrentFile", "LedgerquillFile", "", "Scrivelander.INI"),
              "/home/teacher/class 4b.svl");
    EXPECT_EQ(filesIn(folder()), std::vector<std::string>{"Scrivelander.INI"})
        << "no temporary file is left beside it";

    // Another key, another section, and a rewrite.
    rt::putIni("BookSplash", "XPosit", "120", "DUDU.INI");
    rt::putIni("BookSplash", "YPosit", "80", "DUDU.INI");
    rt::putIni("BookSplash", "XPosit", "121", "DUDU.INI");
    EXPECT_EQ(rt::errorCode(), 0);
    // The second write of XPosit changed its line in place: one entry remains, still ahead of
    // YPosit.
    EXPECT_EQ(readRaw(path("DUDU.INI")), "[BookSplash]\nXPosit=121\nYPosit=80\n");
}

TEST_F(IniTest, SectionsAndKeysIgnoreCase) {
    rt::putIni("CurrentFile", "LedgerquillFile", "a.svl", "Scrivelander.INI");
    EXPECT_EQ(rt::getIni("currentfile", "LEDGERQUILLFILE", "", "Scrivelander.INI"), "a.svl");
    // Blanks around the section and key asked for do not count.
    EXPECT_EQ(rt::getIni(" CURRENTFILE ", "ledgerquillfile ", "", "Scrivelander.INI"), "a.svl");
    rt::putIni("CURRENTFILE", "ledgerquillFILE", "b.svl", "Scrivelander.INI");
    // The entry keeps its spelling; only the value changes.
    EXPECT_EQ(readRaw(path("Scrivelander.INI")), "[CurrentFile]\nLedgerquillFile=b.svl\n");
    EXPECT_EQ(rt::getIni("CurrentFile", "LedgerquillFile", "", "Scrivelander.INI"), "b.svl");
    // Names must match whole: Ledgerquill is only the beginning of a key and Current of a section,
    // so both give the default.
    EXPECT_EQ(rt::getIni("CurrentFile", "Ledgerquill", "dflt", "Scrivelander.INI"), "dflt");
    EXPECT_EQ(rt::getIni("Current", "LedgerquillFile", "dflt", "Scrivelander.INI"), "dflt");
}

TEST_F(IniTest, WritingKeepsOtherSectionsCommentsAndUnknownLines) {
    const std::string before =
        "; written by hand\n"
        "loose line without equals\n"
        "[BookSplash]\n"
        "Maximize=0\n"
        "  XPosit = 10\n"
        "\n"
        "# a comment with key=value inside\n"
        "[Other]\n"
        "XPosit=999\n"
        "[booksplash]\n"
        "Width=300\n";
    writeRaw(path("DUDU.INI"), before);

    // Only the key is trimmed; the blank after the equals sign belongs to the value.
    EXPECT_EQ(rt::getIni("BookSplash", "XPosit", "", "DUDU.INI"), " 10");
    EXPECT_EQ(rt::getIni("BookSplash", "Width", "", "DUDU.INI"), "300")
        << "a section that appears twice is read in both places";
    EXPECT_EQ(rt::getIni("", "loose line without equals", "no", "DUDU.INI"), "no");

    // A changed entry keeps everything left of its equals sign, so "  XPosit = 10" becomes "
    // XPosit =11". Height is new and goes after the last entry of the first BookSplash block,
    // before the blank line that ends it. Width already stands in the second block and is changed
    // there, not added to the first. Third does not exist, so it is put at the end of the file
    // after a blank line.
    rt::putIni("BookSplash", "XPosit", "11", "DUDU.INI");
    rt::putIni("BookSplash", "Height", "200", "DUDU.INI");
    rt::putIni("Other", "New", "x", "DUDU.INI");
    rt::putIni("Third", "Key", "v", "DUDU.INI");
    rt::putIni("BookSplash", "Width", "301", "DUDU.INI");
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(readRaw(path("DUDU.INI")),
              "; written by hand\n"
              "loose line without equals\n"
              "[BookSplash]\n"
              "Maximize=0\n"
              "  XPosit =11\n"
              "Height=200\n"
              "\n"
              "# a comment with key=value inside\n"
              "[Other]\n"
              "XPosit=999\n"
              "New=x\n"
              "[booksplash]\n"
              "Width=301\n"
              "\n"
              "[Third]\n"
              "Key=v\n");
}

TEST_F(IniTest, CrLfFilesStayCrLf) {
    writeRaw(path("DUDU.INI"), "[BookSplash]\r\nXPosit=10\r\n");
    EXPECT_EQ(rt::getIni("BookSplash", "XPosit", "", "DUDU.INI"), "10");
    rt::putIni("BookSplash", "XPosit", "12", "DUDU.INI");
    // A new key adds a line, and that line has to take the ending the file already uses, or the
    // file would end up with both kinds.
    rt::putIni("BookSplash", "YPosit", "5", "DUDU.INI");
    EXPECT_EQ(readRaw(path("DUDU.INI")), "[BookSplash]\r\nXPosit=12\r\nYPosit=5\r\n");
}

TEST_F(IniTest, ValuesAreStoredAsGiven) {
    struct Case {
        const char* key;
        // A string and not a char pointer, because the Nul case holds three bytes with a zero in
        // the middle, where a pointer's text would end after the a.
        std::string value;
    };
    const Case kCases[] = {
        {"Blanks", "  padded  "},
        {"Empty", ""},
        {"Equals", "a=b=c"},
        {"Utf8",
         "Zö"
         "e"},
        {"Dash", "/home/t/Klasse 4ä – Läsning.svl"},
        {"Cyrillic", "/home/t/Классы/4а.svl"},
        {"Chinese", "/home/t/王芳.svl"},
        {"Brackets", "[not a section]"},
        {"Semicolon", "; not a comment"},
        {"Nul", std::string("a\0b", 3)},
    };
    // All values are written before the first is read, so a value such as [not a section] that a
    // later write took for a section header would show up as damage here.
    for (const Case& c : kCases) rt::putIni("Values", c.key, c.value, "values.ini");
    for (const Case& c : kCases)
        EXPECT_EQ(rt::getIni("Values", c.key, "default", "values.ini"), c.value) << c.key;
}

// Earlier versions wrote their values in Windows-1252: such a value is not UTF-8 and reads as
// the characters it meant; a value that is UTF-8 reads as it is. Written again, it is UTF-8.
TEST_F(IniTest, AnOldWindows1252ValueReadsAsItsCharacters) {
    struct Case {
        const char* key;
        std::string raw;   // the bytes in the file
        std::string read;  // UTF-8
    };
    // In the Accents row the byte E9 is followed by a blank, which UTF-8 does not allow, so the
    // value is read as Windows-1252: E9 becomes é and 80 becomes the euro sign.
    const Case kCases[] = {
        {"Accents", "C:\\Klasse\\Jos\xE9 \x80 \x93quoted\x94", "C:\\Klasse\\José € “quoted”"},
        {"Dash", "/home/t/Klasse 4\xE4 \x96 L\xE4sning.svl", "/home/t/Klasse 4ä – Läsning.svl"},
        {"Ascii", "/home/t/class.svl", "/home/t/class.svl"},
        {"Utf8", "/home/t/4а.svl", "/home/t/4а.svl"},
    };
    std::string raw = "[CurrentFile]\r\n";
    for (const Case& c : kCases) raw += std::string(c.key) + "=" + c.raw + "\r\n";
    writeRaw(path("old.ini"), raw);
    for (const Case& c : kCases) {
        EXPECT_EQ(rt::getIni("CurrentFile", c.key, "", "old.ini"), c.read) << c.key;
        EXPECT_EQ(rt::errorCode(), 0) << c.key;
    }
    // The value is read as UTF-8 and stored that way, so the single bytes E4 and 96 give way to
    // longer sequences, while the line keeps its CR LF ending.
    rt::putIni("CurrentFile", "Dash", rt::getIni("CurrentFile", "Dash", "", "old.ini"), "old.ini");
    EXPECT_NE(readRaw(path("old.ini")).find("Dash=/home/t/Klasse 4ä – Läsning.svl\r\n"),
              std::string::npos);
}

TEST_F(IniTest, WhatALineCannotHoldIsRefused) {
    rt::putIni("S", "K", "kept", "refuse.ini");
    const std::string before = readRaw(path("refuse.ini"));
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Such entries would not read back as given: a line break would start another line, a=b would
    // split at its first equals sign, a key beginning with [ or ; would look like a section or a
    // comment, and the bracket in S] would close the header early.
    constexpr Case kCases[] = {
        {"S", "K", "two\nlines"},
        {"S", "K", "cr\r"},
        {"S", "", "v"},
        {"S", "   ", "v"},
        {"S", "a=b", "v"},
        {"S", "[K", "v"},
        {"S", ";K", "v"},
        {"S", "#K", "v"},
        {"S]", "K", "v"},
        {"S\n", "K", "v"},
        {"S", "K\nX", "v"},
        // Not UTF-8: it would read back as other characters.
        {"S", "K", "Jos\xE9"},
        {"S", "K\xE9", "v"},
        {"S\xE9", "K", "v"},
    };
    for (const Case& c : kCases) {
        rt::putIni(c.section, c.key, c.value, "refuse.ini");
        EXPECT_EQ(rt::errorCode(), 75) << c.section << "/" << c.key << "/" << c.value;
    }
    // Compared once after the loop, since a single accepted entry would already have changed the
    // bytes.
    EXPECT_EQ(readRaw(path("refuse.ini")), before);
    EXPECT_EQ(rt::getIni("S", "K", "", "refuse.ini"), "kept");
}

TEST_F(IniTest, GarbageFilesDoNotCrashAndAreKept) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string garbage = "binary follows\n";
    for (int i = 0; i < 20000; ++i) garbage += static_cast<char>(random() & 0xFF);
    garbage += "\n[unclosed section\n=value without key\n[]\n";
    // Long lines, the file still within the size of a settings file that is read.
    garbage += std::string(1 << 18, 'x') + "=" + std::string(1 << 18, 'y') + "\n";
    garbage += std::string(300000, '[') + "\n";
    garbage += "no newline at the end";
    // The content comes to about 844,000 bytes, of which the long entry takes 524,290; the limit
    // is 1,048,576. Anyone adding more garbage has to stay below it, or the reads give error 90.
    writeRaw(path("garbage.ini"), garbage);

    EXPECT_EQ(rt::getIni("Section", "Key", "dflt", "garbage.ini"), "dflt");
    EXPECT_EQ(rt::errorCode(), 0);
    // The [] line written just before the long entry opens the section with the empty name. The
    // key is stored in small x and asked for in capital X, so case is ignored at this length too.
    EXPECT_EQ(rt::getIni("", std::string(1 << 18, 'X'), "", "garbage.ini"),
              std::string(1 << 18, 'y'));

    rt::putIni("Section", "Key", "value", "garbage.ini");
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(rt::getIni("Section", "Key", "", "garbage.ini"), "value");
    const std::string after = readRaw(path("garbage.ini"));
    EXPECT_EQ(after.substr(0, garbage.size()), garbage) << "the old lines are kept";
    // The last old line had no end: the first line break closes it, and the second leaves a blank
    // line before the new section.
    EXPECT_EQ(after.substr(garbage.size()), "\n\n[Section]\nKey=value\n");
}

TEST_F(IniTest, AFileNamedWithAFolderIsUsedThere) {
    const std::string file = root_ + "/elsewhere/deeper/settings.ini";
    // The missing folders above the file are created, but the configuration folder is not, since
    // nothing is stored there.
    rt::putIni("S", "K", "v", file);
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(readRaw(file), "[S]\nK=v\n");
    EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(IniTest, ReplacingKeepsTheFileMode) {
    rt::putIni("S", "K", "1", "mode.ini");
    // A mode that a newly created file would not usually get, so a replacement that failed to take
    // over the old file's mode would be noticed.
    ASSERT_EQ(::chmod(path("mode.ini").c_str(), 0640), 0);
    rt::putIni("S", "K", "2", "mode.ini");
    struct stat st {};
    ASSERT_EQ(::stat(path("mode.ini").c_str(), &st), 0);
    // The mask drops the file type bits, which st_mode holds together with the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(rt::getIni("S", "K", "", "mode.ini"), "2");
}

TEST_F(IniTest, WritingThroughALinkKeepsTheLink) {
    const std::string real = root_ + "/real.ini";
    writeRaw(real, "[S]\nK=1\n");
    fs::create_directories(folder());
    fs::create_symlink(real, path("link.ini"));
    // Putting a new file in the place of the link itself would turn it into a plain file and leave
    // real.ini with the old value.
    rt::putIni("S", "K", "2", "link.ini");
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_TRUE(fs::is_symlink(path("link.ini")));
    EXPECT_EQ(readRaw(real), "[S]\nK=2\n");
}

// Failures that happen also for root: a folder that is a file, a file that is a folder.
TEST_F(IniTest, SystemFailuresGiveError90AndChangeNothing) {
    writeRaw(root_ + "/plain", "I am a file");
    // The parent of settings.ini is a plain file, so the path cannot be followed and the system
    // answers ENOTDIR.
    rt::putIni("S", "K", "v", root_ + "/plain/settings.ini");
    EXPECT_EQ(rt::errorCode(), 90);
    EXPECT_EQ(rt::fileErrorCode(), std::to_string(ENOTDIR));
    EXPECT_FALSE(rt::fileError().empty());
    EXPECT_EQ(readRaw(root_ + "/plain"), "I am a file");

    fs::create_directories(path("folder.ini"));
    rt::putIni("S", "K", "v", "folder.ini");
    EXPECT_EQ(rt::errorCode(), 90);
    EXPECT_TRUE(fs::is_directory(path("folder.ini")));
    // Unlike a missing file, a folder in the file's place is an error for reading too: the default
    // comes back, but with code 90.
    EXPECT_EQ(rt::getIni("S", "K", "dflt", "folder.ini"), "dflt");
    EXPECT_EQ(rt::errorCode(), 90);

    // A write that succeeds must also clear the system's error number kept from the failure
    // before.
    rt::putIni("S", "K", "v", "fine.ini");
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(rt::fileErrorCode(), "");
}

TEST_F(IniTest, ANamedPipeInTheSettingsPlaceIsRefusedWithoutWaiting) {
    fs::create_directories(folder());
    // Opening a pipe for reading normally waits until another process opens it for writing, so an
    // ordinary open would hang the test at the calls below.
    ASSERT_EQ(::mkfifo(path("Scrivelander.INI").c_str(), 0600), 0);
    EXPECT_EQ(rt::getIni("CurrentFile", "LedgerquillFile", "dflt", "Scrivelander.INI"), "dflt");
    EXPECT_EQ(rt::errorCode(), 90);
    EXPECT_EQ(rt::fileError(), "Not a regular file");
    rt::putIni("CurrentFile", "LedgerquillFile", "/x/class.svl", "Scrivelander.INI");
    EXPECT_EQ(rt::errorCode(), 90);
    EXPECT_EQ(rt::fileError(), "Not a regular file");
    EXPECT_TRUE(fs::is_fifo(path("Scrivelander.INI")));
}

// A settings file of the program holds a few hundred bytes. One far larger is not read (each
// start would wait on it) and not rewritten, whatever it holds.
TEST_F(IniTest, AnOversizedSettingsFileIsNeitherReadNorChanged) {
    const std::string entry = "[CurrentFile]\nLedgerquillFile=/x/class.svl\n";
    // The limit itself is still allowed: 1u << 20 is 1,048,576 bytes and is read, and one byte
    // more is refused.
    const struct {
        const char* name;
        std::uintmax_t size;
        bool read;
    } cases[] = {
        {"AtTheLimit", 1u << 20, true},
        {"OneByteOver", (1u << 20) + 1, false},
        {"FiftyMegabytes", 50u << 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".ini";
        // The entry stands at the very start, where a reader that merely stopped at the limit
        // would still find it; getting the default shows that an oversized file is refused as a
        // whole.
        writeRaw(path(file), entry);
        fs::resize_file(path(file), c.size);  // the rest reads as one line of zero bytes
        EXPECT_EQ(rt::getIni("CurrentFile", "LedgerquillFile", "dflt", file),
                  c.read ? "/x/class.svl" : "dflt");
        EXPECT_EQ(rt::errorCode(), c.read ? 0 : 90);
        EXPECT_EQ(rt::fileErrorCode(), c.read ? "" : std::to_string(EFBIG));
        if (c.read) continue;
        EXPECT_EQ(rt::fileError(),
                  "The settings file is larger than any settings file of the program (over 1 MB); "
                  "it was neither read nor changed");
        rt::putIni("CurrentFile", "LedgerquillFile", "/y/other.svl", file);
        EXPECT_EQ(rt::errorCode(), 90);
        EXPECT_EQ(rt::fileErrorCode(), std::to_string(EFBIG));
        EXPECT_EQ(fs::file_size(path(file)), c.size);
        // Reads back only as many bytes as the entry has, not the whole 50 MB.
        std::ifstream in(path(file), std::ios::binary);
        std::string start(entry.size(), '\0');
        in.read(start.data(), static_cast<std::streamsize>(start.size()));
        EXPECT_EQ(start, entry);
    }
}

TEST_F(IniTest, FolderWithoutWritePermissionGivesError90) {
    rt::putIni("CurrentFile", "LedgerquillFile", "old.svl", "Scrivelander.INI");
    ASSERT_EQ(rt::errorCode(), 0);
    const std::string before = readRaw(path("Scrivelander.INI"));
    // Mode 0555 lets the folder be listed and entered, but no file can be created, renamed or
    // removed in it. It is set after the first write, which needs the folder open.
    ASSERT_EQ(::chmod(folder().c_str(), 0555), 0);

    {
        // Root is not bound by permission bits, so without this the write would succeed when the
        // tests run as root. The block limits it to the one call.
        const testing_support::WithoutRootPowers asAnyUser;
        rt::putIni("CurrentFile", "LedgerquillFile", "new.svl", "Scrivelander.INI");
    }
    EXPECT_EQ(rt::errorCode(), 90);
    EXPECT_EQ(rt::error(), "File System Error");
    EXPECT_EQ(rt::fileErrorCode(), std::to_string(EACCES));
    EXPECT_FALSE(rt::fileError().empty());
    EXPECT_EQ(readRaw(path("Scrivelander.INI")), before);
    // A failed write must not leave a temporary file behind either.
    EXPECT_EQ(filesIn(folder()), std::vector<std::string>{"Scrivelander.INI"});
    EXPECT_EQ(rt::getIni("CurrentFile", "LedgerquillFile", "", "Scrivelander.INI"), "old.svl");
}

}  // namespace
