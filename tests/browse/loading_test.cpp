// Start-up, loading and the File commands.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

#include "platform/testing/paint_watch.h"
#include "tests/browse/browse_fixture.h"

namespace {

using testing_support::BrowseTest;
using testing_support::Entry;

using LoadingTest = BrowseTest;

// The answer and the file choice are queued before run() because both dialogs come up during
// start-up, ahead of the first then step. The file is made but not remembered, which is why the
// program has to ask.
TEST_F(LoadingTest, FirstRunAsksForAFileAndTheNextStartOpensItDirectly) {
    makeFile({{"Adams", "Jo", "Holes"}});
    user.answer(rt::Button::No);  // Open File, not New File
    user.chooseFile(path);
    user.then([&] {
        // A failed ASSERT inside a then step returns from that lambda only, not from the test. It
        // is used here because the next line indexes the first message.
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].caption, "Open or Create a Class File");
        ASSERT_EQ(user.fileRequests().size(), 1u);
        EXPECT_EQ(user.fileRequests()[0].title, "Open a Different File");
        EXPECT_EQ(user.fileRequests()[0].filter, "Scrivelander|*.svl|ALL|*.*");
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"});
    });
    run();
    EXPECT_EQ(rt::getIni("CurrentFile", "LedgerquillFile", "", "Scrivelander.INI"), path);

    restart();
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"}); });
    run();
    // The count covers both runs: the single request dates from the first start, so the second
    // start took the path from the INI file without asking.
    EXPECT_EQ(user.fileRequests().size(), 1u);
}

// A start paints the class's rows before it makes the splash, so the teacher sees the class as
// soon as it is read.
TEST_F(LoadingTest, TheClassIsPaintedBeforeTheSplashIsMade) {
    start({{"Adams", "Jo", "Holes"}, {"Baker", "Al", "Hatchet"}});
    // The watch has to exist before run(), since the painting it observes happens while the window
    // is starting.
    const rt::PaintWatch seen;
    user.then([&] { EXPECT_EQ(rows().size(), 2u); });
    run();
    // The order of painting means something only if a frameless window was shown at all, so that
    // is established first.
    EXPECT_TRUE(seen.framelessWindowShown());
    EXPECT_TRUE(seen.rowsPaintedBeforeFramelessWindow());
}

TEST_F(LoadingTest, AFileWithAnAccentedNameOpensAndIsRememberedByThatName) {
    const std::string accented = files_.file("Zoë's class.svl");  // UTF-8, as the system names it
    makeFile({{"Adams", "Jo", "Holes"}}, accented);
    user.answer(rt::Button::No);  // Open File, not New File
    user.chooseFile(accented);
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"}); });
    run();
    // The name goes through the file dialog, the INI file and a second start. Looking it up by the
    // same UTF-8 bytes ties the program's idea of the name to the one on disk.
    EXPECT_TRUE(std::filesystem::exists(accented));
    restart();
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"}); });
    run();
    EXPECT_EQ(user.fileRequests().size(), 1u);
}

// The replies are queued in the order the program uses them: Ok to the missing file, the text file
// picked, Ok to its refusal, then cancel. That makes two messages and two file requests.
TEST_F(LoadingTest, AFileThatCannotBeOpenedIsExplainedAndAskedForAgainUntilCancelled) {
    remember(files_.file("missing.svl"));
    const std::string foreign = files_.file("notes.svl");
    std::FILE* f = std::fopen(foreign.c_str(), "w");
    std::fputs("Shopping list: milk, bread\n", f);
    std::fclose(f);
    user.answer(rt::Button::Ok);
    user.chooseFile(foreign);
    user.answer(rt::Button::Ok);
    user.cancelFile();
    user.then([&] { EXPECT_TRUE(rows().empty()); });
    run();
    EXPECT_EQ(user.fileRequests().size(), 2u);
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(user.messages()[0].text,
              files_.file("missing.svl") +
                  " cannot be opened.\nThere is no such file.\nChoose another file.");
    EXPECT_NE(user.messages()[1].text.find("It is not a Scrivelander class file."),
              std::string::npos);
    // Neither the refused choice nor the cancel replaces the remembered name, so the INI file
    // still holds the path that was missing at the start.
    EXPECT_EQ(rt::getIni("CurrentFile", "LedgerquillFile", "", "Scrivelander.INI"),
              files_.file("missing.svl"));
}

TEST_F(LoadingTest, AFileHeldByAnotherRunningCopyIsAFileThatCannotBeOpened) {
    start({{"Adams", "Jo", "Holes"}});
    // Two pipes keep the processes in step. The child sends one byte on ready once it has tried to
    // open the file, and waits on release until the parent closes its end.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    // The fork comes after start(), which leaves the class file written and remembered but not yet
    // open. The child can therefore take the file before run() tries to.
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        // The child must drop its own copy of the write end. Otherwise its read on release would
        // never see end of file, and the parent's waitpid would hang.
        close(release[1]);
        LEDGERQUILLFILE = path;
        LEDGERQUILL.open(driver::kReadWriteDenyWrite);
        const char ok = rt::errorCode() == 0 ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        char c;
        (void)!read(release[0], &c, 1);
        // _exit skips the exit handlers and stdio flushing inherited from the test process, so the
        // child does not run the test program's own shutdown. Its descriptors close with it, which
        // ends its hold on the file.
        _exit(0);
    }
    // With the parent's write end closed, a child that dies early makes the read below return 0
    // instead of blocking for ever.
    close(ready[1]);
    close(release[0]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    user.answer(rt::Button::Ok);
    user.cancelFile();
    user.then([&] { EXPECT_TRUE(rows().empty()); });
    run();
    // No byte is sent: closing the last write end gives the child end of file, and it exits. This
    // waits until after run(), so the file is held throughout the start.
    close(release[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(user.fileRequests().size(), 1u);
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_NE(user.messages()[0].text.find("another copy of Scrivelander"), std::string::npos);
}

// Another running copy holding a class file open, until the object goes.
class HeldByAnotherCopy {
public:
    // Returns only after the child has reported, so holding() is settled by then. If a pipe or the
    // fork fails, or the child's open gives an error, holding_ ends up false; callers must check
    // it before relying on the hold.
    explicit HeldByAnotherCopy(const std::string& file) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            close(ready[0]);
            close(release_[1]);
            LEDGERQUILLFILE = file;
            LEDGERQUILL.open(driver::kReadWriteDenyWrite);
            const char ok = rt::errorCode() == 0 ? 'y' : 'n';
            (void)!write(ready[1], &ok, 1);
            char c;
            (void)!read(release_[0], &c, 1);
            _exit(0);
        }
        close(ready[1]);
        close(release_[0]);
        char ok = 0;
        holding_ = read(ready[0], &ok, 1) == 1 && ok == 'y';
        close(ready[0]);
    }
    // Closing the write end lets the child's read finish. Waiting for the child then makes sure
    // the file is free again by the time the destructor returns, so the next user of the path does
    // not race with it.
    ~HeldByAnotherCopy() {
        if (child_ <= 0) return;
        close(release_[1]);
        int status = 0;
        waitpid(child_, &status, 0);
    }
    // A copy would close the same descriptor and wait for the same child a second time.
    HeldByAnotherCopy(const HeldByAnotherCopy&) = delete;
    HeldByAnotherCopy& operator=(const HeldByAnotherCopy&) = delete;
    bool holding() const { return holding_; }

private:
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
    bool holding_ = false;
};

// However a file comes to be refused, the window then shows that no class file is open: no
// caption naming a file, no entries, no chapter tabs, no field to type into, and none of the
// commands that need a file. A class file opened afterwards brings them back and takes a save.
TEST_F(LoadingTest, AfterARefusedFileTheWindowShowsNoFileUntilAnotherOpens) {
    // In HeldAtStart the remembered file itself is refused and nothing is ever loaded. In the
    // other three a class is on screen first, so its rows, tabs and caption have to be cleared.
    enum class Way { HeldAtStart, OpenHeld, OpenNotAClassFile, DropNotAClassFile };
    struct Case {
        const char* what;
        Way way;
    };
    const Case cases[] = {{"HeldAtStart", Way::HeldAtStart},
                          {"OpenHeld", Way::OpenHeld},
                          {"OpenNotAClassFile", Way::OpenNotAClassFile},
                          {"DropNotAClassFile", Way::DropNotAClassFile}};
    const std::string held = files_.file("held.svl");
    const std::string notes = files_.file("notes.svl");
    std::FILE* f = std::fopen(notes.c_str(), "w");
    std::fputs("Shopping list: milk, bread\n", f);
    std::fclose(f);
    const std::string good = files_.file("good.svl");
    // New, Duplicate, Delete and Save are listed twice, once through buttonOf and once as the
    // plain control, because the two can be enabled separately.
    const rt::AnyControl needFile[] = {rt::buttonOf(MainFeq::BOOKNEW),
                                       MainFeq::BOOKNEW,
                                       rt::buttonOf(MainFeq::BOOKDUPLICATE),
                                       MainFeq::BOOKDUPLICATE,
                                       rt::buttonOf(MainFeq::BOOKDELETE),
                                       MainFeq::BOOKDELETE,
                                       rt::buttonOf(MainFeq::BOOKSAVE),
                                       MainFeq::BOOKSAVE,
                                       MainFeq::FILESAVEAS,
                                       MainFeq::LDQ_TITLE,
                                       MainFeq::LDQ_LASTNAME};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start({{.last = "Adams", .first = "Jo", .title = "Holes", .chapter = "Poems"}});
        makeFile({{.last = "Held", .title = "Wonder", .chapter = "Myths"}}, held);
        makeFile({{.last = "Good", .title = "Matilda"}}, good);
        restart();
        // The holder lives to the end of the pass, so in HeldAtStart the file is still held while
        // its entries are read back below. In the two cases using the text file, the hold on the
        // other file plays no part.
        HeldByAnotherCopy holder(c.way == Way::HeldAtStart ? path : held);
        ASSERT_TRUE(holder.holding());
        // Only the File Open cases take a path from the dialog, and it must be queued before the
        // cancel below. A dropped file brings its own path.
        if (c.way == Way::OpenHeld || c.way == Way::OpenNotAClassFile)
            user.chooseFile(c.way == Way::OpenHeld ? held : notes);
        if (c.way != Way::HeldAtStart) {
            user.then([&] {
                EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"});
                if (c.way == Way::DropNotAClassFile) return user.dropFile(notes);
                user.click(MainFeq::FILEOPEN);
            });
        }
        user.answer(rt::Button::Ok);  // the file cannot be opened
        user.cancelFile();            // and no other is chosen
        user.then([&] {
            EXPECT_EQ(user.caption(), "'Scrivelander'");
            EXPECT_TRUE(rows().empty());
            EXPECT_EQ(tabs().size(), 1u);
            for (const rt::AnyControl feq : needFile) EXPECT_FALSE(user.isEnabled(feq)) << feq;
            EXPECT_TRUE(user.isEnabled(MainFeq::FILEOPEN));
            EXPECT_TRUE(user.isEnabled(MainFeq::FILENEW));
            // The earlier replies are used up by now, so the next choice is queued just before the
            // click that asks for it.
            user.chooseFile(good);
            user.click(MainFeq::FILEOPEN);
        });
        user.then([&] {
            EXPECT_EQ(rows(), std::vector<std::string>{"Good (Matilda)"});
            EXPECT_NE(user.caption().find("(" + good + ")"), std::string::npos);
            // Save is not in this list; the edit and the click on its button that follow put it to
            // use instead.
            for (const rt::AnyControl feq : std::initializer_list<rt::AnyControl>{
                     rt::buttonOf(MainFeq::BOOKNEW), rt::buttonOf(MainFeq::BOOKDUPLICATE),
                     rt::buttonOf(MainFeq::BOOKDELETE), MainFeq::FILESAVEAS})
                EXPECT_TRUE(user.isEnabled(feq)) << feq;
            user.replace(MainFeq::LDQ_TITLE, "Matilda Again");
        });
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
        run();
        EXPECT_EQ(liveNames(good), std::vector<std::string>{"Good/Matilda Again"});
        // The save went to the newly opened file alone: the class opened or refused earlier still
        // has its one entry unchanged.
        EXPECT_EQ(liveNames(path), std::vector<std::string>{"Adams/Holes"});
    }
}

// Either name is enough to keep an entry, so the one with only a first name stays while the one
// with only a title goes. Five entries less the flagged and the nameless leave three.
TEST_F(LoadingTest, LoadingPurgesFlaggedAndNamelessRecordsAndKeepsTheHeader) {
    start({
        {"Adams", "Jo", "Holes"},
        {"Baker", "", "Wonder", "", "", "", "", 1},  // flagged: superseded, deleted or pending
        {"", "", "Only a title"},                    // no student name
        {"", "Al", "First name only"},
        {"Clark", "", "Matilda"},
    });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{", Al (First name only)", "Adams, Jo (Holes)",
                                                    "Clark (Matilda)"}));
    });
    run();
    const auto all = records();
    // Three kept entries plus the header make four. The header at index 0 has a blank last name
    // too, yet the purge of nameless records spares it.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_TRUE(all[0].LASTNAME.blank());
    EXPECT_EQ(static_cast<int>(all[0].CREATEDDATE), 80000);
    // These come in file order, unlike the rows above, where the blank last name sorts first.
    EXPECT_EQ(liveNames(),
              (std::vector<std::string>{"Adams/Holes", "/First name only", "Clark/Matilda"}));
}

TEST_F(LoadingTest, CaptionIsTheFullTitleStringAndThePath) {
    start({});
    user.then([&] {
        // The quoted title is 14 characters and the 26 spaces pad it to 40, before a space and the
        // path in brackets. With no file open the caption is the bare title.
        EXPECT_EQ(user.caption(), "'Scrivelander'" + std::string(26, ' ') + " (" + path + ")");
    });
    run();
}

TEST_F(LoadingTest, EveryOpenResetsListByTitle) {
    // The titles run opposite to the names, so the row order shows which sort is in force: Adams
    // comes first by name, but Apple, Baker's book, comes first by title.
    start({{"Adams", "Jo", "Zebra"}, {"Baker", "Al", "Apple"}});
    const std::string other = files_.file("other.svl");
    makeFile({{"Clark", "", "Matilda"}}, other);
    user.then([&] { user.click(MainFeq::LISTBYTITLE); });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Apple (Al Baker)", "Zebra (Jo Adams)"}));
        user.chooseFile(other);
        user.click(MainFeq::FILEOPEN);
    });
    user.then([&] {
        EXPECT_FALSE(user.isChecked(MainFeq::LISTBYTITLE));
        // The check mark and the variable behind it are tested separately, as one could be reset
        // without the other.
        EXPECT_EQ(LISTBYTITLE, 0);
        EXPECT_EQ(rows(), std::vector<std::string>{"Clark (Matilda)"});
    });
    run();
}

TEST_F(LoadingTest, NewFileReplacesAFileByOneHoldingOnlyItsHeader) {
    start({{"Adams", "Jo", "Holes"}});
    const std::string created = files_.file("new class");
    user.chooseFile(created);  // the extension is added
    user.then([&] { user.click(MainFeq::FILENEW); });
    user.then([&] {
        EXPECT_EQ(user.fileRequests().back().title, "Create a New File");
        EXPECT_TRUE(rows().empty());
        EXPECT_EQ(LEDGERQUILLFILE.str(), created + ".svl");
    });
    run();
    const auto all = records(created + ".svl");
    // The only record is the header, which is why the list on screen is empty. Its created and
    // changed stamps must be set and equal.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_NE(static_cast<int>(all[0].CREATEDDATE), 0);
    EXPECT_EQ(static_cast<int>(all[0].CREATEDDATE), static_cast<int>(all[0].CHANGEDDATE));
    EXPECT_EQ(static_cast<int>(all[0].CREATEDTIME), static_cast<int>(all[0].CHANGEDTIME));
    EXPECT_EQ(rt::getIni("CurrentFile", "LedgerquillFile", "", "Scrivelander.INI"),
              created + ".svl");
}

TEST_F(LoadingTest, SaveFileAsWorksOnTheCopyFromThenOn) {
    start({{"Adams", "Jo", "Holes"}});
    const std::string copy = files_.file("copy.svl");
    user.chooseFile(copy);
    user.then([&] { user.click(MainFeq::FILESAVEAS); });
    user.then([&] {
        EXPECT_EQ(user.fileRequests().back().title, "Save File As ...");
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"});
        EXPECT_EQ(LEDGERQUILLFILE.str(), copy);
    });
    run();
    EXPECT_EQ(liveNames(copy), std::vector<std::string>{"Adams/Holes"});
    // The copy becomes the remembered file as well, so the next start opens it and not the
    // original.
    EXPECT_EQ(rt::getIni("CurrentFile", "LedgerquillFile", "", "Scrivelander.INI"), copy);
}

TEST_F(LoadingTest, SaveFileAsToAPlaceThatCannotBeWrittenReportsAndAsksForAFile) {
    start({{"Adams", "Jo", "Holes"}});
    // The parent folder does not exist, so the copy cannot be created. The program still goes on
    // to open it, which brings the second message and then the file dialog.
    user.chooseFile(files_.file("no/such/folder/copy.svl"));
    user.answer(rt::Button::Ok);  // "Can't Copy Scrivelander"
    user.answer(rt::Button::Ok);  // the copy cannot be opened
    user.cancelFile();            // the Open File dialog that follows
    user.then([&] { user.click(MainFeq::FILESAVEAS); });
    run();
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(user.messages()[0].caption, "Can't Copy Scrivelander");
    ASSERT_EQ(user.fileRequests().size(), 2u);
    EXPECT_EQ(user.fileRequests()[1].title, "Open a Different File");
    EXPECT_EQ(liveNames(), std::vector<std::string>{"Adams/Holes"});
}

TEST_F(LoadingTest, AFileWhoseKeysMustBeRebuiltIsRebuiltWhenTheTeacherAgrees) {
    start({{"Adams", "Jo", "Holes"}});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY constraints have a null sql
    // column and cannot be dropped, so the query leaves them out. Whichever remaining index comes
    // first will do.
    ASSERT_EQ(sqlite3_prepare_v2(
                  db, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", -1,
                  &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The text belongs to the statement and is gone after sqlite3_finalize, so it is copied into a
    // string first.
    const std::string index = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_exec(db, ("DROP INDEX \"" + index + "\"").c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    user.answer(rt::Button::Yes);
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"}); });
    run();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].defaultButton, rt::Button::Yes);
    // Agreeing to the rebuild opens the same file. It is not treated as refused, so no other file
    // is asked for.
    EXPECT_TRUE(user.fileRequests().empty());
}

}  // namespace
