// A class file named when the program is started.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/charset.h"
#include "platform/runtime/command_line.h"
#include "tests/browse/browse_fixture.h"

namespace {

using testing_support::BrowseTest;

std::string remembered() {
    return rt::getIni("CurrentFile", "LedgerquillFile", "", "Scrivelander.INI");
}

class CommandLineTest : public BrowseTest {
protected:
    CommandLineTest() {
        // The file opened last, which a named file takes the place of.
        lastOpened = files_.file("last.svl");
        makeFile({{"Last", "Opened", "Before"}}, lastOpened);
        remember(lastOpened);
    }
    ~CommandLineTest() override { rt::readCommandLine({"scrivelander"}); }

    std::string lastOpened;
};

TEST_F(CommandLineTest, TheNamedFileOpensInsteadOfTheLastAndIsRememberedForTheNextStart) {
    makeFile({{"Adams", "Jo", "Holes"}});
    rt::readCommandLine({"scrivelander", path});
    user.then([&] {
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"});
        EXPECT_EQ(user.caption(), "'Scrivelander'" + std::string(26, ' ') + " (" + path + ")");
    });
    run();
    EXPECT_TRUE(user.fileRequests().empty());
    EXPECT_TRUE(user.messages().empty());
    EXPECT_EQ(remembered(), path);

    // Started again without a file, the program opens the one named last time.
    rt::readCommandLine({"scrivelander"});
    restart();
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"}); });
    run();
    EXPECT_TRUE(user.fileRequests().empty());
}

TEST_F(CommandLineTest, ARelativeNameIsRememberedAsTheFullPath) {
    makeFile({{"Adams", "Jo", "Holes"}});
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(files_.path());
    rt::readCommandLine({"scrivelander", "./sub/../class.svl"});
    std::filesystem::current_path(before);
    EXPECT_EQ(rt::commandLineFile(), path);
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"}); });
    run();
    EXPECT_EQ(remembered(), path);
}

TEST_F(CommandLineTest, WithoutAFileTheFileOpenedLastOpensAsAlways) {
    rt::readCommandLine({"scrivelander"});
    EXPECT_EQ(rt::commandLineFile(), "");
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Last, Opened (Before)"}); });
    run();
    EXPECT_TRUE(user.messages().empty());
    EXPECT_EQ(remembered(), lastOpened);
}

// A named file that cannot be opened is explained in plain words, then the Open File dialog asks
// for another; the file opened last stays remembered until another one opens.
struct BadName {
    const char* what;
    std::string name;       // relative to the test's folder, UTF-8
    std::string told;       // the message's text after the name
    bool nameShown = true;  // whether the message names the file
};

class CommandLineBadNameTest : public CommandLineTest,
                               public ::testing::WithParamInterface<BadName> {};

TEST_P(CommandLineBadNameTest, IsExplainedAndTheOpenFileDialogAsksAgain) {
    const BadName& bad = GetParam();
    const std::string named = files_.file(bad.name);
    rt::readCommandLine({"scrivelander", named});
    user.answer(rt::Button::Ok);
    user.cancelFile();
    user.then([&] { EXPECT_TRUE(rows().empty()); });
    run();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].caption, "Open File");
    const std::string shown = bad.nameShown ? named : "The file named on the command line";
    EXPECT_EQ(std::string(user.messages()[0].text),
              shown + " cannot be opened.\n" + bad.told + "\nChoose another file.");
    ASSERT_EQ(user.fileRequests().size(), 1u);
    EXPECT_EQ(user.fileRequests()[0].title, "Open a Different File");
    EXPECT_EQ(remembered(), lastOpened);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CommandLineBadNameTest,
    ::testing::Values(BadName{"Missing", "no such class.svl", "There is no such file."},
                      BadName{"InAMissingFolder", "gone/class.svl", "There is no such file."},
                      BadName{"TooLong", std::string(120, 'x') + ".svl",
                              "Its path is longer than 100 characters and cannot be kept."},
                      // A "|" in the name shows as itself.
                      BadName{"TooLongWithABar",
                              std::string(60, 'x') + "|" + std::string(60, 'y') + ".svl",
                              "Its path is longer than 100 characters and cannot be kept."},
                      // Named in its own characters.
                      BadName{"MissingInCyrillic", "Классы/4а.svl", "There is no such file."}),
    [](const auto& info) { return std::string(info.param.what); });

// Every way a file name comes in passes the one check the Open File dialog makes: a name ending
// in a blank would open the file without it, and a path longer than the name holds would open a
// cut one. Each is told, and nothing else opens. At start the Open File dialog then asks for a
// file; from the window, the file open before stays open. (The settings file keeps no blanks at
// the end of a value, so a remembered name cannot end in one.)
TEST_F(CommandLineTest, ANameTheFileNameCannotHoldIsToldHoweverItComesIn) {
    enum class Way { CommandLine, Remembered, Recent, Dropped };
    struct Case {
        const char* what;
        Way way;
        bool endsInABlank;
    };
    const Case cases[] = {
        {"CommandLineBlank", Way::CommandLine, true}, {"CommandLineLong", Way::CommandLine, false},
        {"RememberedLong", Way::Remembered, false},   {"RecentLong", Way::Recent, false},
        {"DroppedBlank", Way::Dropped, true},         {"DroppedLong", Way::Dropped, false},
    };
    makeFile({{"Adams", "Jo", "Holes"}});
    const std::string longName = files_.file(std::string(120, 'x') + ".svl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = c.endsInABlank ? path + " " : longName;
        const std::string told =
            c.endsInABlank ? "\"" + name +
                                 "\" cannot be opened.\nIts name ends with a blank, which cannot "
                                 "be kept.\nChoose another file."
                           : name +
                                 " cannot be opened.\nIts path is longer than 100 characters and "
                                 "cannot be kept.\nChoose another file.";
        remember(c.way == Way::Remembered ? name : lastOpened);
        rt::putIni("RecentFiles", "File1", c.way == Way::Recent ? name : "", "Scrivelander.INI");
        rt::readCommandLine({"scrivelander"});
        if (c.way == Way::CommandLine) rt::readCommandLine({"scrivelander", name});
        restart();
        const bool atStart = c.way == Way::CommandLine || c.way == Way::Remembered;
        if (atStart) {
            user.answer(rt::Button::Ok);
            user.cancelFile();
        } else {
            // The file opened last goes to the top of the list; the name comes second.
            user.then([&] {
                if (c.way == Way::Recent) return user.click(MainFeq::RECENTFILE1 + 1);
                user.dropFile(name);
            });
            user.answer(rt::Button::Ok);
        }
        user.then([&] {
            EXPECT_EQ(rows(), atStart ? std::vector<std::string>{}
                                      : std::vector<std::string>{"Last, Opened (Before)"});
        });
        const std::size_t toldBefore = user.messages().size();
        const std::size_t askedBefore = user.fileRequests().size();
        run();
        EXPECT_EQ(user.messages().size(), toldBefore + 1);
        if (user.messages().size() > toldBefore) {
            EXPECT_EQ(user.messages().back().text, told);
        }
        EXPECT_EQ(user.fileRequests().size(), askedBefore + (atStart ? 1 : 0));
        EXPECT_EQ(remembered(), c.way == Way::Remembered ? name : lastOpened);
    }
}

TEST_F(CommandLineTest, ANamedFileThatIsNotAClassFileIsExplained) {
    const std::string notes = files_.file("notes.svl");
    std::FILE* f = std::fopen(notes.c_str(), "w");
    std::fputs("Shopping list: milk, bread\n", f);
    std::fclose(f);
    rt::readCommandLine({"scrivelander", notes});
    user.answer(rt::Button::Ok);
    user.chooseFile(lastOpened);
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Last, Opened (Before)"}); });
    run();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].text, notes +
                                           " cannot be opened.\nIt is not a Scrivelander class "
                                           "file.\nChoose another file.");
    EXPECT_EQ(user.fileRequests().size(), 1u);
}

}  // namespace
