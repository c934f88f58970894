// The about box, the teacher's window and the error check, through the scripted user.

#include "common/small_windows.h"

#include <gtest/gtest.h>

#include "app/startup.h"
#include "browse/globals.h"
#include "common/equates.h"
#include "data/ledgerquill.h"
#include "platform/runtime/error.h"
#include "platform/runtime/window.h"
#include "tests/support/scripted_test.h"

namespace {

// Drives the teacher's window, the about box and the error message through a scripted user. Steps
// and message answers are queued first; the call that opens the window or shows the message then
// uses them up and returns. Results are read afterwards from the record buffer LDQ and from
// user.messages(), which keeps each message shown. The error tests set the runtime's error state
// just before CHECKERROR, since that state decides what it shows.
class SmallWindowsTest : public testing_support::ScriptedTest {
protected:
    SmallWindowsTest() { initGlobals(); }
};

TEST_F(SmallWindowsTest, TeacherWindowEditsTheRecordBufferAndTheCloseBoxKeepsIt) {
    LDQ.LASTNAME = "Adams";
    user.then([&] {
        EXPECT_EQ(user.caption(), "Teacher's Comments");
        // The grade field holds two characters, so of "A+B" only "A+" is kept.
        user.type(DialogFeq::LDQ_GRADE, "A+B");
        // The line break typed as \n is stored as \r\n, as the check on COMMENTS shows.
        user.type(DialogFeq::LDQ_COMMENTS, "Fine work.\nRead more.");
    });
    // Closing by the close box keeps what was typed, just as OK does; there is no way of
    // cancelling in this test.
    user.then([&] { user.closeBox(); });
    TEACHERWIN();
    EXPECT_EQ(LDQ.GRADE.view(), "A+");
    EXPECT_EQ(LDQ.COMMENTS.str(), "Fine work.\r\nRead more.");
    EXPECT_EQ(LDQ.LASTNAME.str(), "Adams");
}

TEST_F(SmallWindowsTest, TeacherWindowShowsTheEntryAndOkKeepsEdits) {
    LDQ.GRADE = "B";
    LDQ.COMMENTS = "Good start";
    user.then([&] {
        EXPECT_EQ(user.fieldText(DialogFeq::LDQ_GRADE), "B");
        EXPECT_EQ(user.fieldText(DialogFeq::LDQ_COMMENTS), "Good start");
        // Replaces the "B" already shown, so the grade ends as "C" alone, while the untouched
        // comment must come back unchanged.
        user.replace(DialogFeq::LDQ_GRADE, "C");
    });
    user.then([&] { user.click(DialogFeq::OK); });
    TEACHERWIN();
    EXPECT_EQ(LDQ.GRADE.str(), "C");
    EXPECT_EQ(LDQ.COMMENTS.str(), "Good start");
}

TEST_F(SmallWindowsTest, CommentsStopAtTheirThousandCharacters) {
    // 990 characters leave room for ten: of the 20 typed next, ten are stored, which makes 1000,
    // and the later paste finds no room.
    user.then([&] { user.paste(DialogFeq::LDQ_COMMENTS, std::string(990, 'a')); });
    user.then([&] {
        user.type(DialogFeq::LDQ_COMMENTS, std::string(20, 'b'));  // ten fit, the rest is refused
    });
    user.then([&] { user.paste(DialogFeq::LDQ_COMMENTS, "more"); });  // nothing fits
    // Answers the message about the limit. One answer is queued and exactly one message is
    // expected, so the refusals do not each bring up their own.
    user.answer(rt::Button::Ok);
    user.then([&] { user.click(DialogFeq::OK); });
    TEACHERWIN();
    EXPECT_EQ(LDQ.COMMENTS.str().size(), 1000u);
    EXPECT_EQ(LDQ.COMMENTS.str().substr(990), std::string(10, 'b'));
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_NE(user.messages()[0].text.find("1000 characters"), std::string::npos);
}

TEST_F(SmallWindowsTest, AboutBoxClosesWithOk) {
    user.then([&] {
        EXPECT_EQ(user.caption(), "About Scrivelander");
        EXPECT_EQ(user.fieldText(DialogFeq::STRING12), "Scrivelander V1.0");
        EXPECT_EQ(user.fieldText(DialogFeq::STRING14), "Written by:");
        user.click(DialogFeq::OK);
    });
    ABOUTLEDGERQUILL();
    EXPECT_EQ(rt::currentWindow(), nullptr);
}

TEST_F(SmallWindowsTest, CheckErrorShowsNothingWithoutAnError) {
    // Clears what an earlier call may have left, since CHECKERROR goes by the current error state.
    rt::clearError();
    CHECKERROR("Can't Add Chapter");
    EXPECT_TRUE(user.messages().empty());
}

TEST_F(SmallWindowsTest, CheckErrorShowsTheErrorTextUnderTheCaption) {
    rt::setError(2);
    user.answer(rt::Button::Ok);
    CHECKERROR("Can't Open New File");
    ASSERT_EQ(user.messages().size(), 1u);
    const rt::MessageRequest& box = user.messages()[0];
    // The leading spaces are part of the message text, so the comparison has to include them.
    EXPECT_EQ(box.text, "          File Not Found");
    EXPECT_EQ(box.caption, "Can't Open New File");
    EXPECT_EQ(box.icon, rt::Icon::Exclamation);
    EXPECT_EQ(box.buttons, rt::Button::Ok);
    EXPECT_EQ(box.defaultButton, 0);
}

// The error's text, the file and the system's reason are shown as they are: a "|" in them does not
// start a line.
TEST_F(SmallWindowsTest, CheckErrorShowsABarInTheErrorTheFileAndTheReasonAsItself) {
    // The text given here takes the place of the standard text for the code. With no system reason
    // set, the second line ends after the file name.
    rt::setError(rt::InvalidDataFile, "Invalid|page");
    user.answer(rt::Button::Ok);
    CHECKERROR("Can't Select Ledgerquill", "/tmp/a|b.svl");
    // A file error brings its own reason, which follows the path after a colon and gets a full
    // stop. The number 28 does not appear in the message.
    rt::setFileError(28, "No space|left");
    user.answer(rt::Button::Ok);
    CHECKERROR("Can't Add Saved Record", "/tmp/a|b.svl");
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(user.messages()[0].text, "          Invalid|page\n/tmp/a|b.svl");
    EXPECT_EQ(user.messages()[1].text, "          File System Error\n/tmp/a|b.svl: No space|left.");
}

}  // namespace
