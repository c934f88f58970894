// Find: the find tab, what matches, and the marking of the found text.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "browse/find_text.h"
#include "tests/browse/browse_fixture.h"

namespace {

using testing_support::BrowseTest;
using testing_support::Entry;

class FindTest : public BrowseTest {
protected:
    // Asks for `text` in the find dialog.
    void findText(const std::string& text, bool ignoreCase) {
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKFIND)); });
        user.then([&, text, ignoreCase] {
            EXPECT_EQ(user.caption(), "Find Matching Book Entries");
            user.replace(DialogFeq::FINDSTRING, text);
            if (user.isChecked(DialogFeq::IGNORECASE) != ignoreCase)
                user.click(DialogFeq::IGNORECASE);
            user.click(DialogFeq::OK);
        });
    }
};

TEST_F(FindTest, IgnoringCaseFindsEveryFieldIncludingComments) {
    start({{"Adams", "", "Holes"},
           {"Baker", "", "B", "", "", "I dug HOLES"},
           {"Clark", "", "C", "", "", "", "holes!"},
           {"Dunn", "", "Wonder"}});
    findText("holes", true);
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Has \"holes\""}));
        EXPECT_EQ(user.currentTab(MainFeq::SHEET), "Has \"holes\"");
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (Holes)", "Baker (B)", "Clark (C)"}));
        EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKSAVE)));
        EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKUNDO)));
        user.click(rt::buttonOf(MainFeq::BOOKFIND));
    });
    user.then([&] {
        EXPECT_EQ(user.fieldText(DialogFeq::FINDSTRING), "HOLES");
        EXPECT_TRUE(user.isChecked(DialogFeq::IGNORECASE));
        user.click(DialogFeq::CANCEL);
    });
    run();
}

TEST_F(FindTest, WithoutIgnoringCaseOnlyTheExactCaseMatches) {
    start({{"Adams", "", "Holes"}, {"Baker", "", "HOLES"}, {"Clark", "", "holes"}});
    findText("holes", false);
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Clark (holes)"}); });
    run();
}

TEST_F(FindTest, ATextCanRunAcrossTheEndOfOneFieldIntoTheNext) {
    // The last name's blanks run into the first name: "Adams" padded to 20, then "Jo".
    start({{"Adams", "Jo", "Holes"}, {"Baker", "Jo", "Wonder"}});
    findText("ms" + std::string(15, ' ') + "Jo", false);
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"}); });
    run();
}

TEST_F(FindTest, AnEntryWithoutNamesIsListedByItsTitleKey) {
    start({{"Adams", "", "Holes"}});
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKNEW)); });
    user.then([&] { user.type(MainFeq::LDQ_TITLE, "Holes Again"); });
    user.answer(rt::Button::Ok);                             // told it has no student name
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 1); });  // keeps it: it has a title
    findText("Holes", false);
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (Holes)", "Holes Again"}));
    });
    run();
}

TEST_F(FindTest, NoMatchSaysSoAndKeepsTheDisplayedEntryAndItsEdits) {
    start({{"Adams", "", "Holes"}, {"Baker", "", "Wonder"}});
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Holes, revised"); });
    user.answer(rt::Button::Ok);
    findText("nothing like it", false);
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].text, "No Matching Books Were Found");
        EXPECT_EQ(user.messages()[0].caption, "Find Matching Book Entries");
        EXPECT_EQ(user.messages()[0].icon, rt::Icon::None);
        EXPECT_EQ(tabs(), std::vector<std::string>{"ALL"});
        user.focus(MainFeq::LDQ_TITLE);
    });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    run();
    // The save wrote the displayed entry, not the last record the search read.
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Baker/Wonder", "Adams/Holes, revised"}));
}

TEST_F(FindTest, ATextOfBlanksDoesNothing) {
    start({{"Adams", "", "Holes"}});
    findText("   ", false);
    user.then([&] {
        EXPECT_EQ(tabs(), std::vector<std::string>{"ALL"});
        EXPECT_TRUE(user.messages().empty());
    });
    run();
}

TEST_F(FindTest, PickingAnotherTabRemovesTheFindTabAndBringsUndoBack) {
    start({{"Adams", "", "Holes", "Unit 1"}, {"Baker", "", "Wonder"}});
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Holes 2"); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    findText("Holes", false);
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 1", "Has \"Holes\""}));
        EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKUNDO)));
        pickTab("Unit 1");
    });
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 1"}));
        EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKUNDO)));
        EXPECT_TRUE(user.isEnabled(MainFeq::BOOKUNDO));
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams (Holes 2)"});
    });
    run();
}

TEST_F(FindTest, AFindFromTheFindTabListsItsMatchesThereAndTheTabGoesAsBefore) {
    start({{"Adams", "", "Holes", "Unit 1"}, {"Baker", "", "Wonder"}, {"Clark", "", "Wonder"}});
    findText("Holes", false);
    findText("Wonder", false);
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 1", "Has \"Wonder\""}));
        EXPECT_EQ(user.currentTab(MainFeq::SHEET), "Has \"Wonder\"");
        EXPECT_EQ(rows(), (std::vector<std::string>{"Baker (Wonder)", "Clark (Wonder)"}));
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Baker");
        EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKSAVE)));
        pickTab("ALL");
    });
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 1"}));
        EXPECT_EQ(rows().size(), 3u);
    });
    run();
}

TEST_F(FindTest, TheLastMarkedFieldKeepsTheFocusWithTheTextSelected) {
    start({{"Holmes", "", "Wonder", "", "", "Mr Holmes and I"}});
    findText("olm", false);
    user.then([&] {
        EXPECT_EQ(user.focused(), MainFeq::LDQ_REPORT);
        EXPECT_EQ(user.selectedText(MainFeq::LDQ_REPORT), (std::pair<int, int>{5, 7}));
        EXPECT_EQ(user.selectedText(MainFeq::LDQ_LASTNAME), (std::pair<int, int>{2, 4}));
    });
    run();
}

// Names with accented letters are found in the stored records, exactly and ignoring case, and
// the marks fall on the characters found, counted as characters however many bytes each takes.
TEST_F(FindTest, AccentedNamesAreFoundAndTheFoundCharactersMarked) {
    struct Case {
        const char* name;
        const char* text;
        bool ignoreCase;
        std::vector<std::string> rows;
        std::pair<int, int> lastName;
        std::pair<int, int> report;
    };
    const Case kCases[] = {
        {"exact, after accented letters", "ller", false, {"Müller (Emil)"}, {3, 6}, {5, 8}},
        {"an accented letter itself", "é", false, {"Éléonore (Lupin)"}, {3, 3}, {0, 0}},
        {"ignoring case, small letters", "éléonore", true, {"Éléonore (Lupin)"}, {1, 8}, {0, 0}},
        {"ignoring case, a letter of the 0x80 block",
         "šimek",
         true,
         {"Šimek (Krtek)"},
         {1, 5},
         {3, 7}},
        {"exact does not take the other case", "šimek", false, {}, {0, 0}, {0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        start({{"Müller", "", "Emil", "", "", "A Müller story"},
               {"Éléonore", "", "Lupin"},
               {"Šimek", "", "Krtek", "", "", "O ŠIMEK"}});
        findText(c.text, c.ignoreCase);
        user.then([&] {
            if (c.rows.empty()) {
                ASSERT_EQ(user.messages().size(), 1u);
                EXPECT_EQ(user.messages()[0].text, "No Matching Books Were Found");
                return;
            }
            EXPECT_EQ(rows(), c.rows);
            EXPECT_EQ(user.selectedText(MainFeq::LDQ_LASTNAME), c.lastName);
            EXPECT_EQ(user.selectedText(MainFeq::LDQ_REPORT), c.report);
        });
        if (c.rows.empty()) user.answer(rt::Button::Ok);
        run();
        restart();
    }
}

TEST_F(FindTest, OnTheFindTabEnteringAFieldOtherThanChapterDisablesSave) {
    start({{"Adams", "", "Holes"}});
    findText("Holes", false);
    user.then([&] { user.focus(MainFeq::LDQ_AUTHOR); });
    user.then([&] {
        EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKSAVE)));
        user.focus(MainFeq::LDQ_CHAPTER);
    });
    user.then([&] { EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKSAVE))); });
    run();
}

}  // namespace

namespace {

// An entry saved since the load is found once, as it is now: its earlier version is not listed.
TEST_F(FindTest, AnEntrySavedSinceTheLoadIsListedOnceAsSaved) {
    start({{"Adams", "", "Holes"}, {"Baker", "", "Wonder"}});
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Holes Again"); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    findText("Holes", false);
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Adams (Holes Again)"}); });
    run();
}

// A date that is not a date, left by a click on another row: told once, before the move; the
// entry stays shown with the text to correct.
TEST_F(FindTest, ADateThatIsNotADateKeepsTheEntryWhenAnotherRowIsClicked) {
    start({{"Adams", "", "Holes"}, {"Baker", "", "Wonder"}});
    user.then([&] { user.replace(MainFeq::LDQ_DATE, "13/45/26"); });
    user.answer(rt::Button::Ok);
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 2); });
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_NE(user.messages()[0].text.find("is not a date"), std::string::npos);
        EXPECT_EQ(user.selectedRow(MainFeq::BOOKLIST), 1);
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Adams");
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_DATE), "13/45/26");
        EXPECT_EQ(user.focused(), MainFeq::LDQ_DATE);
        user.replace(MainFeq::LDQ_DATE, "9/14/26");
    });
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 2); });
    user.then([&] { EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Baker"); });
    run();
    EXPECT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Baker/Wonder", "Adams/Holes"}));
}

}  // namespace

namespace {

// The live record of a last name, as the file holds it now.
LDQRecord storedEntryOf(const std::string& last, const std::vector<LDQRecord>& all) {
    for (const LDQRecord& r : all)
        if (r.DELETED == 0 && r.LASTNAME.str() == last) return r;
    ADD_FAILURE() << "no live entry " << last;
    return {};
}

// New on the find tab: the entry belongs to no chapter, no chapter tab is made for the find's
// text, and once saved it is listed on the find tab under its name and shown.
TEST_F(FindTest, NewOnTheFindTabTakesNoChapterFromTheFind) {
    start({{"Novak", "", "Holes"}, {"Adams", "", "Wonder", "Unit 1"}});
    findText("Novak", false);
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKNEW)); });
    user.then([&] {
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_CHAPTER), "");
        user.type(MainFeq::LDQ_LASTNAME, "Dunn");
    });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 1", "Has \"Novak\""}));
        EXPECT_EQ(user.currentTab(MainFeq::SHEET), "Has \"Novak\"");
        EXPECT_EQ(rows(), (std::vector<std::string>{"Dunn ()", "Novak (Holes)"}));
        EXPECT_EQ(user.selectedRow(MainFeq::BOOKLIST), 1);
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Dunn");
        EXPECT_EQ(storedEntryOf("Dunn", records()).CHAPTER.str(), "");
        pickTab("ALL");
    });
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 1"}));
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (Wonder)", "Dunn ()", "Novak (Holes)"}));
    });
    run();
}

// Teacher Only on the find tab saves the grade with what was typed into the entry, and the
// teacher stays on that entry of the find tab.
TEST_F(FindTest, TeacherOnlyOnTheFindTabSavesAndStaysOnTheEntry) {
    start({{"Novak", "", "Holes"}, {"Novakova", "", "Wonder"}, {"Adams", "", "A"}});
    findText("Novak", false);
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 2); });
    user.then([&] { user.replace(MainFeq::LDQ_REPORT, "Fixed typo"); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKTEACHER)); });
    user.then([&] {
        user.type(DialogFeq::LDQ_GRADE, "A");
        user.click(DialogFeq::OK);
    });
    user.then([&] {
        EXPECT_EQ(user.currentTab(MainFeq::SHEET), "Has \"Novak\"");
        EXPECT_EQ(rows(), (std::vector<std::string>{"Novak (Holes)", "Novakova (Wonder)"}));
        EXPECT_EQ(user.selectedRow(MainFeq::BOOKLIST), 2);
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Novakova");
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_REPORT), "Fixed typo");
    });
    run();
    const LDQRecord saved = storedEntryOf("Novakova", records());
    EXPECT_EQ(saved.REPORT.str(), "Fixed typo");
    EXPECT_EQ(saved.GRADE.str(), "A");
}

// Typed into an entry on the find tab, where Save is not offered, then left: the teacher is
// asked, and the answer decides; Cancel stays on the entry with the text.
TEST_F(FindTest, EditsOnTheFindTabAreSavedOrDroppedOnlyAsTheTeacherAnswers) {
    struct Case {
        const char* name;
        std::function<void()> leave;
        int answer;
        const char* stored;  // Novak's report in the file afterwards
        const char* tab;     // the tab shown afterwards
        const char* shown;   // the last name shown afterwards
        int row;             // and its row
    };
    const Case cases[] = {
        {"TabClickYes", [&] { pickTab("ALL"); }, rt::Button::Yes, "Fixed typo", "ALL", "Adams", 1},
        {"TabClickNo", [&] { pickTab("ALL"); }, rt::Button::No, "", "ALL", "Adams", 1},
        {"TabClickCancel", [&] { pickTab("ALL"); }, rt::Button::Cancel, "", "Has \"Novak\"",
         "Novak", 1},
        {"RowClickYes", [&] { user.pickRow(MainFeq::BOOKLIST, 2); }, rt::Button::Yes, "Fixed typo",
         "Has \"Novak\"", "Novakova", 2},
        {"RowClickCancel", [&] { user.pickRow(MainFeq::BOOKLIST, 2); }, rt::Button::Cancel, "",
         "Has \"Novak\"", "Novak", 1},
        {"LetterButtonYes", [&] { pickLetter('O'); }, rt::Button::Yes, "Fixed typo",
         "Has \"Novak\"", "Novakova", 2},
        {"ListByTitleYes", [&] { user.click(MainFeq::LISTBYTITLE); }, rt::Button::Yes, "Fixed typo",
         "ALL", "Adams", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start({{"Novak", "", "Holes"}, {"Novakova", "", "Wonder"}, {"Adams", "", "A"}});
        const std::size_t before = user.messages().size();
        findText("Novak", false);
        user.then([&] { user.replace(MainFeq::LDQ_REPORT, "Fixed typo"); });
        user.then([&] {
            EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKSAVE)));
            c.leave();
        });
        user.answer(c.answer);
        user.then([&] {
            ASSERT_EQ(user.messages().size(), before + 1);
            EXPECT_EQ(user.messages().back().text,
                      "The changes to this entry have not been saved.\nSave them now?");
            EXPECT_EQ(user.currentTab(MainFeq::SHEET), c.tab);
            EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), c.shown);
            EXPECT_EQ(user.selectedRow(MainFeq::BOOKLIST), c.row);
            if (c.answer == rt::Button::Cancel) {
                EXPECT_EQ(user.fieldText(MainFeq::LDQ_REPORT), "Fixed typo");
            }
            EXPECT_EQ(storedEntryOf("Novak", records()).REPORT.str(), c.stored);
        });
        if (c.answer == rt::Button::Cancel) user.answer(rt::Button::No);  // at Exit
        run();
        restart();
    }
}

// Deleting an entry on the find tab, or discarding a new one made there, takes its row out of
// the find; the find tab stays while it lists anything.
TEST_F(FindTest, DeletingOnTheFindTabKeepsTheOtherMatches) {
    start({{"Novak", "", "Holes"}, {"Novakova", "", "Wonder"}, {"Adams", "", "A"}});
    findText("Novak", false);
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKNEW)); });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Novak (Holes)", "Novakova (Wonder)", ""}));
        user.click(rt::buttonOf(MainFeq::BOOKDELETE));  // the new entry goes
    });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Novak (Holes)", "Novakova (Wonder)"}));
        user.pickRow(MainFeq::BOOKLIST, 1);
    });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKDELETE)); });  // Novak goes
    user.then([&] {
        EXPECT_EQ(user.currentTab(MainFeq::SHEET), "Has \"Novak\"");
        EXPECT_EQ(rows(), std::vector<std::string>{"Novakova (Wonder)"});
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Novakova");
        user.click(rt::buttonOf(MainFeq::BOOKDELETE));  // the last match goes: back to ALL
    });
    user.then([&] {
        EXPECT_EQ(tabs(), std::vector<std::string>{"ALL"});
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams (A)"});
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Adams");
    });
    run();
    EXPECT_EQ(liveNames(), std::vector<std::string>{"Adams/A"});
}

}  // namespace

namespace {

// Find in a class file of the second version, whose records hold their texts in UTF-8: each
// text field searched by itself, exactly or by its case folding, and the marks on the characters
// found however many bytes each takes and however long its folding is.
class SecondVersionFindTest : public FindTest {
protected:
    // A class whose names the entry fields show in a file of either version: last, first,
    // title, chapter, author, report.
    static std::vector<Entry> westernClass() {
        return {
            {"Müller", "Jürgen", "Holes", "", "Sachar", "Müller read it twice"},
            {"Çelik", "Elif", "Die Straße"},
            {"Østergaard", "Åse", "Momo"},
            {"Ibáñez", "José", "Cien años"},
        };
    }
};

// Typed into the find window: the matches listed on the find tab and the marks in the fields,
// counted in characters where a character takes two bytes. No capital I is looked for ignoring
// case: a Turkish desktop folds it to the dotless i.
TEST_F(SecondVersionFindTest, TypedTextsAreFoundInTheirFieldsAndTheFoundCharactersMarked) {
    using Marks = std::pair<int, int>;
    const Marks none{0, 0};
    struct Case {
        const char* name;
        const char* text;
        bool ignoreCase;
        std::vector<std::string> rows;
        MainFeq field;  // where the marks are checked (and the last name unless it is that)
        Marks marks;
        Marks lastName;
    };
    const Case kCases[] = {
        {"exact, an accented letter",
         "Mü",
         false,
         {"Müller, Jürgen (Holes)"},
         MainFeq::LDQ_REPORT,
         {1, 2},
         {1, 2}},
        {"exact, after it, counted in characters",
         "r read",
         false,
         {"Müller, Jürgen (Holes)"},
         MainFeq::LDQ_REPORT,
         {6, 11},
         none},
        {"exact takes no other case", "müller", false, {}, MainFeq::LDQ_LASTNAME, none, none},
        {"ignoring case, after a letter of two bytes",
         "STERGAARD",
         true,
         {"Østergaard, Åse (Momo)"},
         MainFeq::LDQ_LASTNAME,
         {2, 10},
         {2, 10}},
        {"capital SS marks the sharp s",
         "STRASSE",
         true,
         {"Çelik, Elif (Die Straße)"},
         MainFeq::LDQ_TITLE,
         {5, 10},
         none},
        {"the sharp s ignoring case",
         "straße",
         true,
         {"Çelik, Elif (Die Straße)"},
         MainFeq::LDQ_TITLE,
         {5, 10},
         none},
        {"capital SS exactly is not the sharp s",
         "STRASSE",
         false,
         {},
         MainFeq::LDQ_LASTNAME,
         none,
         none},
        {"ignoring case, small letters",
         "østergaard",
         true,
         {"Østergaard, Åse (Momo)"},
         MainFeq::LDQ_LASTNAME,
         {1, 10},
         {1, 10}},
        {"ignoring case, capitals",
         "BÁÑEZ",
         true,
         {"Ibáñez, José (Cien años)"},
         MainFeq::LDQ_LASTNAME,
         {2, 6},
         {2, 6}},
        {"a first name",
         "jürgen",
         true,
         {"Müller, Jürgen (Holes)"},
         MainFeq::LDQ_FIRSTNAME,
         {1, 6},
         none},
        // Texts of two neighbouring fields: last and first name, title and author.
        {"not from the last name into the first",
         "rJ",
         false,
         {},
         MainFeq::LDQ_LASTNAME,
         none,
         none},
        {"not from the title into the author", "sSa", false, {}, MainFeq::LDQ_LASTNAME, none, none},
        {"nor ignoring case", "ESSA", true, {}, MainFeq::LDQ_LASTNAME, none, none},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        start(westernClass(), 2);
        const std::size_t before = user.messages().size();
        findText(c.text, c.ignoreCase);
        user.then([&] {
            if (c.rows.empty()) {
                ASSERT_EQ(user.messages().size(), before + 1);
                EXPECT_EQ(user.messages().back().text, "No Matching Books Were Found");
                return;
            }
            EXPECT_EQ(tabs().back(), std::string("Has \"") + c.text + "\"");
            EXPECT_EQ(rows(), c.rows);
            EXPECT_EQ(user.selectedText(c.field), c.marks);
            if (c.field != MainFeq::LDQ_LASTNAME) {
                EXPECT_EQ(user.selectedText(MainFeq::LDQ_LASTNAME), c.lastName);
            }
        });
        if (c.rows.empty()) user.answer(rt::Button::Ok);
        run();
        restart();
    }
}

// The find text of a second-version file in a field of every script, exactly and by its case
// folding: the first character found and the characters the find covers.
TEST(FindTextTest, EveryScriptIsFoundExactlyAndIgnoringCase) {
    struct Case {
        const char* field;
        const char* text;
        bool ignoreCase;
        int first;
        int count;
    };
    const Case kCases[] = {
        {"Nguyễn", "NGUYỄN", true, 1, 6},
        {"Nguyễn", "nguyễn", false, 0, 0},
        {"Łukasz", "łUKASZ", true, 1, 6},
        {"Şahin", "ŞaHin", true, 1, 5},
        {"Şahin", "ŞAH", true, 1, 3},
        {"Ștefănescu", "ĂNES", true, 5, 4},
        {"Die Straße", "STRASSE", true, 5, 6},
        {"Die Straße", "SS", true, 9, 1},
        {"Αλέξανδρος", "ΑΛΈΞΑΝΔΡΟΣ", true, 1, 10},
        {"Αλέξανδρος", "αλέξανδροσ", true, 1, 10},
        {"Αλέξανδρος", "Αλέξανδροσ", false, 0, 0},
        {"Οδύσσεια", "ΣΣ", true, 4, 2},
        {"Александрова", "АЛЕКСАНДРОВА", true, 1, 12},
        {"Александрова", "александрова", false, 0, 0},
        {"王芳", "芳", false, 2, 1},
        {"김민준", "민준", true, 2, 2},
        {"الحسيني", "سين", false, 4, 3},
        {"כהן", "הן", true, 2, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.field) + " / " + c.text);
        const FindText::Marks m = FindText(c.text, c.ignoreCase).in(c.field);
        EXPECT_EQ((std::pair<int, int>{m.first, m.count}), (std::pair<int, int>{c.first, c.count}));
        EXPECT_EQ(m.found(), c.first != 0);
    }
}

// The same finds in a file of each version: a file of the first version is searched as it
// always was, one run of Windows-1252 bytes with letters taken in upper case, so "straße" does
// not find "STRASSE" there and a text may run through a field's blanks into the next field.
TEST_F(SecondVersionFindTest, AFirstVersionFileIsSearchedAsBefore) {
    struct Case {
        const char* name;
        int version;
        const char* text;
        bool ignoreCase;
        std::vector<std::string> rows;
    };
    const std::string intoFirstName = "ms" + std::string(15, ' ') + "Jo";
    const Case kCases[] = {
        {"sharp s, first version", 1, "straße", true, {"Baker (Die Straße)"}},
        {"sharp s, second version",
         2,
         "straße",
         true,
         {"Adams, Jo (STRASSE)", "Baker (Die Straße)"}},
        {"capital SS, first version", 1, "STRASSE", true, {"Adams, Jo (STRASSE)"}},
        {"capital SS, second version",
         2,
         "STRASSE",
         true,
         {"Adams, Jo (STRASSE)", "Baker (Die Straße)"}},
        {"through the blanks, first version",
         1,
         intoFirstName.c_str(),
         false,
         {"Adams, Jo (STRASSE)"}},
        {"through the blanks, second version", 2, intoFirstName.c_str(), false, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        start({{"Adams", "Jo", "STRASSE"}, {"Baker", "", "Die Straße"}}, c.version);
        const std::size_t before = user.messages().size();
        findText(c.text, c.ignoreCase);
        user.then([&] {
            if (c.rows.empty()) {
                ASSERT_EQ(user.messages().size(), before + 1);
                EXPECT_EQ(user.messages().back().text, "No Matching Books Were Found");
                return;
            }
            EXPECT_EQ(rows(), c.rows);
        });
        if (c.rows.empty()) user.answer(rt::Button::Ok);
        run();
        restart();
    }
}

// In either version only the live records are searched: an entry saved since the load is listed
// once, as it is now. The find window then offers the text looked for: in a file of the first
// version in upper case, as it was searched, in one of the second version as it was typed (its
// folding is what was searched).
TEST_F(SecondVersionFindTest, OnlyTheSavedVersionOfAnEntryIsFound) {
    for (const int version : {1, 2}) {
        SCOPED_TRACE(version);
        start({{"Adams", "", "Holes"}, {"Baker", "", "Wonder"}}, version);
        user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Holes Again"); });
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
        findText("holes", true);
        user.then([&] {
            EXPECT_EQ(rows(), std::vector<std::string>{"Adams (Holes Again)"});
            user.click(rt::buttonOf(MainFeq::BOOKFIND));
        });
        user.then([&] {
            EXPECT_EQ(user.fieldText(DialogFeq::FINDSTRING), version == 1 ? "HOLES" : "holes");
            user.click(DialogFeq::CANCEL);
        });
        run();
        restart();
    }
}

}  // namespace
