// The main window as keyboard users and the desktop meet it: menu letters, shortcuts, the class
// files opened last and class files dropped on the window.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/runtime/ini.h"
#include "tests/browse/browse_fixture.h"

namespace {

using testing_support::BrowseTest;
using testing_support::Entry;

using DesktopUse = BrowseTest;

// The File menu's items below its own: the class files opened last, newest first.
std::vector<std::string> recentItems(rt::Window& w) {
    // Relies on the five items having consecutive numbers. Items that do not exist are skipped, so
    // the result has as many names as the menu shows, in menu order.
    std::vector<std::string> items;
    for (int feq = static_cast<int>(MainFeq::RECENTFILE1);
         feq <= static_cast<int>(MainFeq::RECENTFILE5); ++feq)
        if (w.exists(feq)) items.push_back(w.text(feq));
    return items;
}

// Each menu opens with its letter, even from the field whose prompt once claimed it.
TEST_F(DesktopUse, EachMenuOpensWithItsLetterFromAnyField) {
    start({{"Adams", "Jo", "Holes"}});
    const struct {
        const char* keys;
        const char* menu;
    } cases[] = {
        {"Alt+F", "&File"}, {"Alt+S", "&Student"}, {"Alt+R", "&Reports"}, {"Alt+H", "&Help"}};
    std::vector<std::string> opened;
    for (const auto& c : cases) {
        // The step runs later, inside run(), when this loop is over. Capturing `c` by reference
        // still works because it refers to an element of `cases`, not to a copy made for one turn
        // of the loop.
        user.then([&] {
            user.focus(MainFeq::LDQ_FIRSTNAME);
            user.keys(c.keys);
        });
        // The menu is read in a step of its own, after the keys have been handled. Escape then
        // closes it, so that the next Alt letter starts from the window again.
        user.then([&] {
            opened.push_back(user.openMenu());
            user.keys("Escape");
        });
    }
    run();
    // Stops here if a step was missed, since the loop below pairs the two lists by index.
    ASSERT_EQ(opened.size(), std::size(cases));
    for (std::size_t i = 0; i < opened.size(); ++i) EXPECT_EQ(opened[i], cases[i].menu);
}

// "&Last Name:" and "&List by Title" share a letter: the first in tab order keeps it. First,
// whose letter the File menu takes, is reached by Tab.
TEST_F(DesktopUse, AltLGoesToLastNameAndTabGoesOnToFirst) {
    start({{"Adams", "Jo", "Holes"}});
    rt::AnyControl onAltL = 0, onTab = 0;
    user.then([&] {
        // Starts on a control that is neither of the two expected, so a key that did nothing would
        // show up as the wrong focus.
        user.focus(MainFeq::LDQ_REPORT);
        user.keys("Alt+L");
    });
    user.then([&] {
        onAltL = user.focused();
        user.keys("Tab");
    });
    user.then([&] { onTab = user.focused(); });
    run();
    EXPECT_EQ(onAltL, MainFeq::LDQ_LASTNAME);
    EXPECT_EQ(onTab, MainFeq::LDQ_FIRSTNAME);
    EXPECT_EQ(LISTBYTITLE, 0) << "Alt+L must not tick List by Title";
}

TEST_F(DesktopUse, ControlSSavesAndControlZUndoes) {
    start({{"Adams", "Jo", "Holes"}});
    std::vector<std::string> afterSave;
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Wonder"); });
    user.then([&] { user.keys("Ctrl+S"); });
    // The names are noted between save and undo, because run() returns only after both. The saved
    // row is then picked so that Ctrl+Z has an entry to act on.
    user.then([&] {
        afterSave = liveNames();
        user.pickRow(MainFeq::BOOKLIST, 1);
    });
    user.then([&] { user.keys("Ctrl+Z"); });
    run();
    EXPECT_EQ(afterSave, std::vector<std::string>{"Adams/Wonder"});
    EXPECT_EQ(liveNames(), std::vector<std::string>{"Adams/Holes"});
}

TEST_F(DesktopUse, ControlFFindsAndControlOOpensAFile) {
    start({{"Adams", "Jo", "Holes"}});
    std::string findCaption;
    user.then([&] {
        user.pickRow(MainFeq::BOOKLIST, 1);
        user.keys("Ctrl+F");
    });
    // Find's window has to be closed before Ctrl+O, or the shortcut would go to it instead of the
    // main window.
    user.then([&] {
        findCaption = user.caption();
        user.click(DialogFeq::CANCEL);
    });
    user.then([&] { user.keys("Ctrl+O"); });
    user.cancelFile();
    run();
    EXPECT_EQ(findCaption, "Find Matching Book Entries");
    ASSERT_EQ(user.fileRequests().size(), 1u);
    EXPECT_EQ(user.fileRequests()[0].title, "Open a Different File");
}

TEST_F(DesktopUse, ControlQEndsTheProgram) {
    start({{"Adams", "Jo", "Holes"}});
    // Started directly below rather than through run(), so that the shortcut alone has to end the
    // program.
    user.then([&] { user.keys("Ctrl+Q"); });
    // No Exit click follows: when Ctrl+Q does not end the loop, the script runs out and says so.
    DISPLAYLEDGERQUILL();
    EXPECT_TRUE(user.failures().empty());
}

TEST_F(DesktopUse, ControlTabGoesThroughTheTabsAndShowsEachTabsEntries) {
    start({{"Adams", "Jo", "Holes", "Group A"}, {"Baker", "Al", "Wonder", "Group B"}});
    std::vector<std::string> seen;
    user.then([&] {
        user.pickRow(MainFeq::BOOKLIST, 1);
        user.keys("Ctrl+Tab");
    });
    user.then([&] {
        // Tab name and first row are noted together, so a tab that changes without its list being
        // refilled is caught. at(0) throws on an empty list instead of reading past its end.
        seen.push_back(user.currentTab(MainFeq::SHEET) + ": " + rows().at(0));
        user.keys("Ctrl+Tab");
    });
    user.then([&] {
        seen.push_back(user.currentTab(MainFeq::SHEET) + ": " + rows().at(0));
        user.keys("Ctrl+Shift+Tab");
    });
    // Group A is expected again: Ctrl+Shift+Tab goes one tab back from Group B.
    user.then([&] { seen.push_back(user.currentTab(MainFeq::SHEET) + ": " + rows().at(0)); });
    run();
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Group A: Adams, Jo (Holes)", "Group B: Baker, Al (Wonder)",
                                        "Group A: Adams, Jo (Holes)"}));
}

TEST_F(DesktopUse, TheFilesOpenedLastAreOfferedNewestFirstOnceEachAtMostFive) {
    // Six files, one more than the menu holds, so the oldest has to drop out. The third has an
    // ampersand in its name, which menu text treats specially.
    std::vector<std::string> files;
    for (const char* name : {"one", "two", "Tom & Jerry", "four", "five", "six"}) {
        files.push_back(files_.file(std::string(name) + ".svl"));
        makeFile({{name, "Jo", "Holes"}}, files.back());
    }
    // The first file is opened by the start itself; the other five go through Open File.
    remember(files[0]);
    for (std::size_t i = 1; i < files.size(); ++i) {
        user.then([&] { user.click(MainFeq::FILEOPEN); });
        user.chooseFile(files[i]);
    }
    // Opened again, a file moves to the top and is not listed twice.
    user.then([&] { user.click(MainFeq::FILEOPEN); });
    // Before this the list is six, five, four, Tom & Jerry, two, with "one" already pushed out.
    // Opening "four" again moves it from third place to the top, and the others keep their order.
    user.chooseFile(files[3]);
    std::vector<std::string> items;
    user.then([&] { items = recentItems(window()); });
    run();
    // In menu text a single ampersand marks the letter to press, so one that belongs to the name
    // is doubled. This is only the expected text; no file has this name.
    const std::string tom = files_.file("Tom && Jerry.svl");
    EXPECT_EQ(items, (std::vector<std::string>{"&1 " + files[3], "&2 " + files[5], "&3 " + files[4],
                                               "&4 " + tom, "&5 " + files[1]}));

    // The next start offers them again, and picking one opens it as Open File would.
    restart();
    std::vector<std::string> offered;
    // The start reopens "four", which is already on top, so the list has to be the same as before.
    // The item picked is the fourth, Tom & Jerry.
    user.then([&] {
        offered = recentItems(window());
        user.click(MainFeq::RECENTFILE1 + 3);
    });
    user.then([&] {
        EXPECT_EQ(rows(), std::vector<std::string>{"Tom & Jerry, Jo (Holes)"});
        // The caption and the settings hold the name with its single ampersand; only the menu
        // doubles it.
        EXPECT_NE(user.caption().find("(" + files[2] + ")"), std::string::npos);
        EXPECT_EQ(recentItems(window()).at(0), "&1 " + tom);
    });
    run();
    EXPECT_EQ(offered, items);
    EXPECT_EQ(rt::getIni("CurrentFile", "LedgerquillFile", "", "Scrivelander.INI"), files[2]);
}

TEST_F(DesktopUse, ARecentFileThatIsGoneIsExplainedAndAnotherAskedFor) {
    const std::string gone = files_.file("gone.svl");
    makeFile({{"Gone", "Jo", "Holes"}}, gone);
    start({{"Adams", "Jo", "Holes"}});
    user.then([&] { user.click(MainFeq::FILEOPEN); });
    user.chooseFile(gone);
    // Now "gone" is on top and the first file second. The file is deleted while it is the open
    // one, and the program then moves to the first file.
    user.then([&] {
        std::remove(gone.c_str());
        user.click(MainFeq::RECENTFILE1 + 1);  // the first file; the second is "gone"
    });
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"}); });
    // Opening the first file put it on top and moved "gone" to second place, so the same item now
    // names the deleted file.
    user.then([&] { user.click(MainFeq::RECENTFILE1 + 1); });
    user.answer(rt::Button::Ok);
    user.cancelFile();
    run();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].text,
              gone + " cannot be opened.\nThere is no such file.\nChoose another file.");
    // The first request came from Open File at the beginning, the second from the failed recent
    // file.
    ASSERT_EQ(user.fileRequests().size(), 2u);
    EXPECT_EQ(user.fileRequests()[1].title, "Open a Different File");
}

TEST_F(DesktopUse, AClassFileDroppedOnTheWindowOpensAsOpenFileWould) {
    const std::string other = files_.file("other class.svl");
    makeFile({{"Baker", "Al", "Wonder"}}, other);
    start({{"Adams", "Jo", "Holes"}});
    // Typing and dropping share one step, so the new title is still unsaved when the file arrives.
    user.then([&] {
        user.replace(MainFeq::LDQ_TITLE, "Typed but not saved");
        user.dropFile(other);
    });
    user.then([&] {
        EXPECT_EQ(rows(), std::vector<std::string>{"Baker, Al (Wonder)"});
        EXPECT_NE(user.caption().find("(" + other + ")"), std::string::npos);
        // The dropped file joins the recent files just like one chosen in the dialog.
        EXPECT_EQ(recentItems(window()).at(0), "&1 " + other);
    });
    run();
    EXPECT_EQ(rt::getIni("CurrentFile", "LedgerquillFile", "", "Scrivelander.INI"), other);
    // As with Open File, what was typed is kept before the other file is opened.
    EXPECT_EQ(liveNames(path), std::vector<std::string>{"Adams/Typed but not saved"});
}

TEST_F(DesktopUse, ADroppedFileThatIsNoClassFileIsExplainedAndAnotherAskedFor) {
    const std::string notes = files_.file("notes.txt");
    std::FILE* f = std::fopen(notes.c_str(), "w");
    std::fputs("Shopping list: milk, bread\n", f);
    std::fclose(f);
    // The name alone has 124 characters, over the limit of 100 whatever folder it is in. No such
    // file is made, so the message also shows that the length is checked before the file is looked
    // for.
    const std::string longPath = files_.file(std::string(120, 'x') + ".svl");
    start({{"Adams", "Jo", "Holes"}});
    // A path the file's name cannot hold is refused before anything is closed.
    user.then([&] { user.dropFile(longPath); });
    user.answer(rt::Button::Ok);
    // After the first refusal the class is still listed and no file was asked for. The second drop
    // has a path that fits but contents that do not, so it gets further and ends in the file
    // dialog.
    user.then([&] {
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"});
        EXPECT_TRUE(user.fileRequests().empty());
        user.dropFile(notes);
    });
    user.answer(rt::Button::Ok);
    user.cancelFile();
    run();
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_NE(user.messages()[0].text.find("cannot be kept"), std::string::npos);
    EXPECT_NE(user.messages()[1].text.find("It is not a Scrivelander class file."),
              std::string::npos);
    ASSERT_EQ(user.fileRequests().size(), 1u);
    EXPECT_EQ(user.fileRequests()[0].title, "Open a Different File");
    // Neither drop opened a class file, so the next start still goes to the first one.
    EXPECT_EQ(rt::getIni("CurrentFile", "LedgerquillFile", "", "Scrivelander.INI"), path);
}

}  // namespace
