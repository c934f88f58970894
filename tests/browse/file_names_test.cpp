// Class files named in any script: opened from the command line, the Open File dialog and the
// Recent Files menu, copied with Save File As and restored from a backup, remembered for the next
// start and named as they are in the caption, the messages and the menu. A path's limit counts
// characters, whatever bytes they take.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/backups.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/command_line.h"
#include "tests/browse/browse_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BrowseTest;
using testing_support::Entry;

const std::string kCyrillicFolder = "\u041A\u043B\u0430\u0441\u0441\u044B";  // "Классы"
const std::string kWang = "\u738B";                                          // three bytes

std::string remembered() {
    return rt::getIni("CurrentFile", "LedgerquillFile", "", "Scrivelander.INI");
}

std::string caption(const std::string& file) {
    return "'Scrivelander'" + std::string(26, ' ') + " (" + file + ")";
}

class FileNamesTest : public BrowseTest {
protected:
    FileNamesTest() { fs::create_directories(files_.file(kCyrillicFolder)); }
    ~FileNamesTest() override { rt::readCommandLine({"scrivelander"}); }

    // A path in the Cyrillic folder of exactly `characters` characters, filled up with a Chinese
    // character of three bytes.
    std::string pathOf(std::size_t characters) const {
        const std::string start = files_.file(kCyrillicFolder) + "/";
        std::string path = start;
        while (rt::characterCount(path) + 4 < characters) path += kWang;
        return path + ".svl";
    }

    struct Name {
        const char* what;
        std::string path;
    };
    // The names every way of naming a class is tried with.
    std::vector<Name> names() const {
        return {
            {"DashAndUmlauts", files_.file("Klasse 4\u00E4 \u2013 L\u00E4sning.svl")},
            {"CyrillicFolder", files_.file(kCyrillicFolder + "/4\u0430.svl")},
            {"Chinese", files_.file("\u738B\u82B3.svl")},
            {"HundredCharacters", pathOf(100)},
        };
    }

    // The main window's caption and the Recent Files menu's first item, read as they show.
    void expectNamed(const std::string& file) {
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"});
        EXPECT_EQ(user.caption(), caption(file));
        EXPECT_EQ(user.fieldText(MainFeq::RECENTFILE1), "&1 " + file);
    }
};

TEST_F(FileNamesTest, AClassOfAnyNameOpensFromTheCommandLineAndTheDialogAndIsRemembered) {
    const std::string other = files_.file("other.svl");
    makeFile({{"Baker", "Al", "Wonder"}}, other);
    for (const Name& name : names()) {
        SCOPED_TRACE(name.what);
        ASSERT_LE(rt::characterCount(name.path), 100u);
        makeFile({{"Adams", "Jo", "Holes"}}, name.path);

        // Named on the command line.
        rt::readCommandLine({"scrivelander", name.path});
        restart();
        user.then([&] { expectNamed(name.path); });
        run();
        rt::readCommandLine({"scrivelander"});
        EXPECT_EQ(remembered(), name.path);

        // The next start opens it again from the settings, and the menu still names it; another
        // class comes to the top of the list and this one can be picked from it.
        restart();
        user.then([&] { expectNamed(name.path); });
        user.then([&] { user.click(MainFeq::FILEOPEN); });
        user.chooseFile(other);
        user.then([&] {
            EXPECT_EQ(user.fieldText(MainFeq::RECENTFILE1 + 1), "&2 " + name.path);
            user.click(MainFeq::RECENTFILE1 + 1);
        });
        user.then([&] { expectNamed(name.path); });

        // Chosen with the Open File dialog.
        user.then([&] { user.click(MainFeq::FILEOPEN); });
        user.chooseFile(other);
        user.then([&] { user.click(MainFeq::FILEOPEN); });
        user.chooseFile(name.path);
        user.then([&] { expectNamed(name.path); });
        run();
        EXPECT_EQ(remembered(), name.path);
        EXPECT_EQ(rt::getIni("RecentFiles", "File1", "", "Scrivelander.INI"), name.path);
        EXPECT_TRUE(user.messages().empty());
        EXPECT_EQ(liveNames(name.path), std::vector<std::string>{"Adams/Holes"});
    }
    EXPECT_TRUE(user.failures().empty());
}

// One character more than the 100 is told in plain words, naming the path as it is, and nothing
// is cut: no other file opens and the settings keep the class opened before.
TEST_F(FileNamesTest, APathOfOneHundredAndOneCharactersIsToldAndNeverCut) {
    const std::string tooLong = pathOf(101);
    ASSERT_EQ(rt::characterCount(tooLong), 101u);
    ASSERT_LT(tooLong.size(), 300u);
    makeFile({{"Adams", "Jo", "Holes"}}, tooLong);
    start({{"Baker", "Al", "Wonder"}});

    rt::readCommandLine({"scrivelander", tooLong});
    restart();
    user.answer(rt::Button::Ok);
    user.cancelFile();
    user.then([&] { EXPECT_TRUE(rows().empty()); });
    run();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(std::string(user.messages()[0].text),
              tooLong +
                  " cannot be opened.\nIts path is longer than 100 characters and cannot be "
                  "kept.\nChoose another file.");

    rt::readCommandLine({"scrivelander"});
    restart();
    user.then([&] { user.click(MainFeq::FILEOPEN); });
    user.chooseFile(tooLong);
    user.answer(rt::Button::Ok);
    user.cancelFile();
    user.then([&] {
        EXPECT_EQ(rows(), std::vector<std::string>{"Baker, Al (Wonder)"});
        EXPECT_EQ(user.caption(), caption(path));
    });
    run();
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(user.messages()[1].text,
              "The path of the file is longer than 100 characters and cannot be kept.\nChoose a "
              "file in a folder with a shorter path.");
    EXPECT_EQ(remembered(), path);
    EXPECT_EQ(LEDGERQUILLFILE.str(), path);
}

// Save File As writes the copy under the name chosen, opens it and names it; its target holds 80
// characters, counted as characters too.
TEST_F(FileNamesTest, SaveFileAsCopiesTheClassUnderANameOfAnyScript) {
    std::vector<Name> targets = names();
    targets.pop_back();  // the 100 characters are more than a copy's name holds
    targets.push_back({"EightyCharacters", pathOf(80)});
    start({{"Adams", "Jo", "Holes"}});
    for (const Name& target : targets) {
        SCOPED_TRACE(target.what);
        restart();
        user.then([&] { user.click(MainFeq::FILESAVEAS); });
        user.chooseFile(target.path);
        user.then([&] { expectNamed(target.path); });
        run();
        EXPECT_EQ(remembered(), target.path);
        EXPECT_EQ(liveNames(target.path), std::vector<std::string>{"Adams/Holes"});
        remember(path);
    }
    EXPECT_TRUE(user.messages().empty());

    // A copy onto a class of a Cyrillic name that holds entries asks first, naming both.
    const std::string cyrillic = targets[1].path;
    restart();
    user.then([&] { user.click(MainFeq::FILESAVEAS); });
    user.chooseFile(cyrillic);
    user.answer(rt::Button::No);
    user.then([&] { EXPECT_EQ(user.caption(), caption(path)); });
    run();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(std::string(user.messages()[0].text),
              cyrillic + " is a class file that holds 1 entry.\nReplace it with a copy of " + path +
                  "? Its entries will be lost.");

    // One character more than 80 is told, and the dialog asks again.
    restart();
    user.then([&] { user.click(MainFeq::FILESAVEAS); });
    user.chooseFile(pathOf(81));
    user.answer(rt::Button::Ok);
    user.cancelFile();
    run();
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(user.messages()[1].text,
              "The path of the file is longer than 80 characters and cannot be kept.\nChoose a "
              "file in a folder with a shorter path.");
    EXPECT_FALSE(fs::exists(pathOf(81)));
}

// A class in the Cyrillic folder keeps its backups, lists them under its own name and restores
// one under a Cyrillic name beside it.
TEST_F(FileNamesTest, RestoreFromBackupNamesAndWritesACyrillicFile) {
    const std::string cls = files_.file(kCyrillicFolder + "/4\u0430.svl");
    Entry old{"Adams", "", "Hole"};
    old.deleted = 1;
    makeFile({{"Adams", "Jo", "Holes"}, old}, cls);
    remember(cls);
    run();  // the open removes the old version and keeps a backup first
    ASSERT_EQ(backupsOf(cls).size(), 1u);

    const std::string restored =
        files_.file(kCyrillicFolder + "/4\u0430 \u043A\u043E\u043F\u0438\u044F.svl");
    restart();
    user.then([&] { user.click(MainFeq::FILERESTORE); });
    user.then([&] {
        EXPECT_EQ(user.caption(), "Restore from Backup");
        EXPECT_EQ(user.fieldText(DialogFeq::STRING1), "&Backups of 4\u0430.svl:");
        user.pickRow(DialogFeq::BACKUPLIST, 1);
        user.chooseFile(restored);
        user.click(DialogFeq::OK);
    });
    user.then([&] { expectNamed(restored); });
    run();
    ASSERT_EQ(user.fileRequests().size(), 1u);
    EXPECT_EQ(user.fileRequests()[0].path, files_.file(kCyrillicFolder + "/4\u0430 restored.svl"));
    EXPECT_EQ(liveNames(restored), std::vector<std::string>{"Adams/Holes"});
    EXPECT_EQ(remembered(), restored);
    EXPECT_TRUE(user.messages().empty());
}

// Settings written by earlier versions hold their paths in Windows-1252: the class they name
// opens, and the settings are written again in UTF-8.
TEST_F(FileNamesTest, AClassRememberedInWindows1252ByAnEarlierVersionStillOpens) {
    const std::string cls = files_.file("Klasse 4\u00E4 \u2013 L\u00E4sning.svl");
    makeFile({{"Adams", "Jo", "Holes"}}, cls);
    std::string old;
    ASSERT_TRUE(rt::fromUtf8(cls, old));
    ASSERT_FALSE(rt::isUtf8(old));
    const std::string ini = rt::iniPath("Scrivelander.INI");
    fs::create_directories(fs::path(ini).parent_path());
    std::ofstream(ini, std::ios::binary) << "[CurrentFile]\r\nLedgerquillFile=" << old
                                         << "\r\n[RecentFiles]\r\nFile1=" << old << "\r\n";
    user.then([&] { expectNamed(cls); });
    run();
    EXPECT_TRUE(user.messages().empty());
    std::ifstream in(ini, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(written, "[CurrentFile]\r\nLedgerquillFile=" + cls + "\r\n[RecentFiles]\r\nFile1=" +
                           cls + "\r\nFile2=\r\nFile3=\r\nFile4=\r\nFile5=\r\n");
}

}  // namespace
