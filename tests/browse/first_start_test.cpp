// Where the file dialogs start: at the first start the teacher is offered New File beside Open
// File, and Save File As starts on the class's own name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/browse/browse_fixture.h"

namespace {

using testing_support::BrowseTest;

using FirstStartTest = BrowseTest;

// Nothing named anywhere: the teacher is asked whether to make a class file or open one, and the
// answer leads to the dialog of that command (or to none), and to the file it stores.
TEST_F(FirstStartTest, TheFirstStartOffersNewFileAndOpenFile) {
    struct Case {
        const char* name;
        int answer;
        const char* dialog;  // "" for none
        std::vector<std::string> rows;
        std::size_t records;  // in the file the window works on afterwards
    };
    const Case cases[] = {
        {"new file", rt::Button::Yes, "Create a New File", {}, 1},
        {"open file", rt::Button::No, "Open a Different File", {"Adams, Jo (Holes)"}, 2},
        {"cancel", rt::Button::Cancel, "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string existing = files_.file(std::string(c.name) + " existing.svl");
        const std::string made = files_.file(std::string(c.name) + " made.svl");
        makeFile({{"Adams", "Jo", "Holes"}}, existing);
        user.answer(c.answer);
        if (*c.dialog) user.chooseFile(c.answer == rt::Button::Yes ? made : existing);
        const std::size_t asked = user.fileRequests().size();
        const std::size_t told = user.messages().size();
        user.then([&] { EXPECT_EQ(rows(), c.rows); });
        run();
        ASSERT_EQ(user.messages().size(), told + 1);
        const rt::MessageRequest& offer = user.messages().back();
        EXPECT_EQ(offer.caption, "Open or Create a Class File");
        EXPECT_EQ(offer.text,
                  "No class file is open.\nMake a class file for a new class with New File, or "
                  "open the class file of a class you already keep with Open File.");
        EXPECT_EQ(offer.buttons, rt::Button::Yes + rt::Button::No + rt::Button::Cancel);
        ASSERT_EQ(offer.labels.size(), 2u);
        EXPECT_EQ(offer.labels[0].text, "&New File...");
        EXPECT_EQ(offer.labels[1].text, "&Open File...");
        ASSERT_EQ(user.fileRequests().size(), asked + (*c.dialog ? 1 : 0));
        const std::string remembered =
            rt::getIni("CurrentFile", "LedgerquillFile", "", "Scrivelander.INI");
        if (*c.dialog) {
            EXPECT_EQ(user.fileRequests().back().title, c.dialog);
            EXPECT_EQ(records(remembered).size(), c.records);
        } else {
            EXPECT_EQ(remembered, "");
        }
        // The next start opens what was chosen, without asking.
        restart();
        writeSetting(SETTING::CURRENTFILE, "");
    }
}

// Save File As starts on the name of the class the window works on, whichever was opened last;
// cancelled, it leaves the target name as it was.
TEST_F(FirstStartTest, SaveFileAsStartsOnTheClassesOwnName) {
    start({{"Adams", "Jo", "Holes"}});
    const std::string other = files_.file("other class.svl");
    makeFile({{"Baker", "Al", "Wonder"}}, other);
    user.cancelFile();
    user.then([&] { user.click(MainFeq::FILESAVEAS); });
    user.chooseFile(other);
    user.then([&] {
        EXPECT_EQ(CHANGEFILE.str(), "");
        user.click(MainFeq::FILEOPEN);
    });
    user.cancelFile();
    user.then([&] { user.click(MainFeq::FILESAVEAS); });
    run();
    const auto& asked = user.fileRequests();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].title, "Save File As ...");
    EXPECT_EQ(asked[0].path, path);
    EXPECT_EQ(asked[2].title, "Save File As ...");
    EXPECT_EQ(asked[2].path, other);
}

}  // namespace
