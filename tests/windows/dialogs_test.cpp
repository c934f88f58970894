// Message boxes, the file dialog and halt through the user seam.

#include "platform/runtime/dialogs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/runtime/charset.h"

#include "platform/testing/scripted_user.h"
#include "tests/support/scripted_test.h"

namespace {

using DialogsTest = testing_support::ScriptedTest;

TEST_F(DialogsTest, MessageBoxShowsLinesAndReturnsTheButtonPressed) {
    user.answer(rt::Button::No);
    const int pressed =
        rt::message("First line|Second line", "Caption", rt::Icon::Question,
                    rt::Button::Yes + rt::Button::No + rt::Button::Cancel, rt::Button::Yes);
    EXPECT_EQ(pressed, rt::Button::No);
    ASSERT_EQ(user.messages().size(), 1u);
    const rt::MessageRequest& box = user.messages()[0];
    EXPECT_EQ(box.text, "First line\nSecond line");
    EXPECT_EQ(box.caption, "Caption");
    EXPECT_EQ(box.icon, rt::Icon::Question);
    EXPECT_EQ(box.buttons, 70);
    EXPECT_EQ(box.defaultButton, rt::Button::Yes);
}

// A text from a class file goes into a message as it is: a "|" in it breaks no line, and the byte
// that starts a reference to a character of a file's name refers to nothing in it.
TEST_F(DialogsTest, ATextInsertedIntoAMessageShowsEachOfItsCharactersAsItself) {
    struct Case {
        const char* name;
        const char* text;   // as the program holds it
        const char* shows;  // in the message, UTF-8
    };
    const Case kCases[] = {
        {"Bar", "Smith|Jones", "Smith|Jones"},
        {"Accents",
         "Müller – Kañ"
         "a",
         "M\u00FCller \u2013 Ka\u00F1a"},
        {"ReferenceByte",
         "Ali\u0081"
         "41;ce",
         "Ali\u0081"
         "41;ce"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        user.answer(rt::Button::Ok);
        rt::message("The entry of " + rt::literal(c.text) + " is saved.|Next line", "Caption",
                    rt::Icon::None, rt::Button::Ok);
        ASSERT_FALSE(user.messages().empty());
        EXPECT_EQ(std::string(user.messages().back().text),
                  std::string("The entry of ") + c.shows + " is saved.\nNext line");
    }
}

TEST_F(DialogsTest, SaveDialogAddsTheExtensionOnlyWhenThereIsNone) {
    struct Case {
        const char* typed;
        rt::FileMode mode;
        const char* stored;
        const char* filter = "Scrivelander|*.svl|ALL|*.*";
    } cases[] = {
        {"/tmp/class", rt::FileMode::Save, "/tmp/class.svl"},
        {"/tmp/class.svl", rt::FileMode::Save, "/tmp/class.svl"},
        {"/tmp/class.bak", rt::FileMode::Save, "/tmp/class.bak"},
        {"/tmp/v1.0/class", rt::FileMode::Save, "/tmp/v1.0/class.svl"},
        {"/tmp/class", rt::FileMode::Open, "/tmp/class"},
        {"/tmp/class", rt::FileMode::Save, "/tmp/class.csv", "Spreadsheet (CSV)|*.csv|ALL|*.*"},
    };
    for (const Case& c : cases) {
        rt::Path<100> path;
        user.chooseFile(c.typed);
        ASSERT_TRUE(rt::fileDialog("Title", path, c.filter, c.mode)) << c.typed;
        EXPECT_EQ(path.str(), c.stored) << c.typed;
    }
    EXPECT_EQ(user.fileRequests().front().filter, "Scrivelander|*.svl|ALL|*.*");
}

// The width counts characters, whatever their bytes: a path of 20 Cyrillic and Chinese
// characters fits a variable of 20, one of 21 does not, and the path is kept as the system
// names it.
TEST_F(DialogsTest, APathTheVariableCannotHoldIsRefusedAndAskedAgain) {
    const std::string folder = "/tmp/Классы/";  // "Классы"
    const std::string fang = "芳";              // a Chinese character, three bytes
    const std::string twenty = folder + fang + fang + fang + fang + ".svl";  // 20 of 36 bytes
    rt::Path<20> path = "old.svl";
    user.chooseFile("/a/folder/with/a/long/name/class.svl");  // 36 characters
    user.answer(rt::Button::Ok);
    user.chooseFile(folder + fang + fang + fang + fang + fang + ".svl");  // 21 characters
    user.answer(rt::Button::Ok);
    user.chooseFile(twenty);
    ASSERT_TRUE(rt::fileDialog("Open", path, "Scrivelander|*.svl", rt::FileMode::Open));
    EXPECT_EQ(path.str(), twenty);
    EXPECT_EQ(user.fileRequests().size(), 3u);
    ASSERT_EQ(user.messages().size(), 2u);
    for (const rt::MessageRequest& box : user.messages())
        EXPECT_EQ(box.text,
                  "The path of the file is longer than 20 characters and cannot be kept.\n"
                  "Choose a file in a folder with a shorter path.");
}

// A trailing blank would be dropped by the variable, and the program would act on another file:
// refused, and the dialog asked again at the name that was typed.
TEST_F(DialogsTest, ANameEndingInABlankIsRefusedAndTheDialogAimsAtIt) {
    rt::Path<40> path = "old.svl";
    user.chooseFile("/tmp/class.svl ");
    user.answer(rt::Button::Ok);
    user.chooseFile("/tmp/other");
    ASSERT_TRUE(rt::fileDialog("Save", path, "Scrivelander|*.svl", rt::FileMode::Save));
    EXPECT_EQ(path.str(), "/tmp/other.svl");
    ASSERT_EQ(user.fileRequests().size(), 2u);
    EXPECT_EQ(user.fileRequests()[1].path, "/tmp/class.svl ");
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_NE(user.messages()[0].text.find("ends with a blank"), std::string::npos);
}

// The dialog asks before a file of the name it returns is replaced; a name completed with ".svl"
// after it returned was never asked about, so it is asked about here.
TEST_F(DialogsTest, ASaveNameCompletedAfterTheDialogIsAskedAboutWhenItsFileExists) {
    std::ofstream(files_.file("victim.svl")) << "kept";
    struct Case {
        const char* typed;
        int answer;  // 0: no question
    } cases[] = {
        {"victim", rt::Button::Yes},
        {"victim.svl", 0},  // the dialog asked about that very name
        {"fresh", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::size_t before = user.messages().size();
        rt::Path<100> path;
        user.chooseFile(files_.file(c.typed));
        if (c.answer) user.answer(c.answer);
        ASSERT_TRUE(rt::fileDialog("Save", path, "Scrivelander|*.svl", rt::FileMode::Save));
        EXPECT_EQ(path.str(), files_.file(c.typed) + (c.answer || c.typed[0] == 'f' ? ".svl" : ""));
        ASSERT_EQ(user.messages().size(), before + (c.answer ? 1 : 0));
        if (c.answer) {
            EXPECT_EQ(user.messages().back().text,
                      files_.file("victim.svl") + " already exists.\nDo you want to replace it?");
            EXPECT_EQ(user.messages().back().defaultButton, rt::Button::No);
        }
    }
}

// No: the dialog comes back at the name it asked about, and the next name typed is the one taken.
TEST_F(DialogsTest, NoToReplacingAsksAgainAndTakesTheNextName) {
    std::ofstream(files_.file("victim.svl")) << "kept";
    rt::Path<100> path = "old.svl";
    user.chooseFile(files_.file("victim"));
    user.answer(rt::Button::No);
    user.chooseFile(files_.file("other"));
    ASSERT_TRUE(rt::fileDialog("Save", path, "Scrivelander|*.svl", rt::FileMode::Save));
    EXPECT_EQ(path.str(), files_.file("other.svl"));
    ASSERT_EQ(user.fileRequests().size(), 2u);
    EXPECT_EQ(user.fileRequests()[0].path, "old.svl");
    EXPECT_EQ(user.fileRequests()[1].path, files_.file("victim.svl"));
    EXPECT_EQ(user.messages().size(), 1u);
}

TEST_F(DialogsTest, CancelledDialogLeavesTheVariable) {
    rt::Path<100> path = "/tmp/keep.svl";
    user.cancelFile();
    EXPECT_FALSE(rt::fileDialog("Open", path, "Scrivelander|*.svl", rt::FileMode::Open));
    EXPECT_EQ(path.str(), "/tmp/keep.svl");
}

TEST_F(DialogsTest, HaltShowsItsBoxThenEndsWithTheCode) {
    user.answer(rt::Button::Ok);
    try {
        rt::halt(0, "Disk Error");
        FAIL() << "halt returned";
    } catch (const rt::Halted& h) {
        EXPECT_EQ(h.code, 0);
    }
    EXPECT_TRUE(user.halted());
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].caption, "Halt");
    EXPECT_EQ(user.messages()[0].text, "Disk Error");
    EXPECT_EQ(user.messages()[0].icon, rt::Icon::Stop);
}

TEST_F(DialogsTest, HelpFileGetsItsExtension) {
    rt::setHelpFile("ROZEV");
    EXPECT_EQ(rt::helpFile(), "ROZEV.HLP");
    rt::setHelpFile("rOzev.hlp");
    EXPECT_EQ(rt::helpFile(), "rOzev.hlp");
}

}  // namespace
