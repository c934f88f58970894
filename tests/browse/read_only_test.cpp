// A class file the program may not write, opened for reading and printing only: a read-only file,
// and a file in a folder that cannot be written. And a writable file, which still is tidied and
// saved.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/driver/env.h"
#include "preview/equates.h"
#include "tests/browse/browse_fixture.h"
#include "tests/support/without_root_powers.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing_support::BrowseTest;
using testing_support::Entry;
using testing_support::WithoutRootPowers;

// File takes the write permission from the class file, Folder from the folder around it. The
// second bars saving too, because SQLite creates its rollback journal beside the database.
enum class Bar { File, Folder };

struct ReadOnlyCase {
    const char* name;
    Bar bar;
};

const ReadOnlyCase kCases[] = {
    {"ReadOnlyFile", Bar::File},
    {"FolderThatCannotBeWritten", Bar::Folder},
};

// The commands that would change the file: none is offered.
const rt::AnyControl kChangingCommands[] = {rt::buttonOf(MainFeq::BOOKSAVE),
                                            MainFeq::BOOKSAVE,
                                            rt::buttonOf(MainFeq::BOOKNEW),
                                            MainFeq::BOOKNEW,
                                            rt::buttonOf(MainFeq::BOOKDUPLICATE),
                                            MainFeq::BOOKDUPLICATE,
                                            rt::buttonOf(MainFeq::BOOKDELETE),
                                            MainFeq::BOOKDELETE,
                                            rt::buttonOf(MainFeq::BOOKUNDO),
                                            MainFeq::BOOKUNDO,
                                            MainFeq::BOOKREDO,
                                            rt::buttonOf(MainFeq::BOOKTEACHER),
                                            MainFeq::BOOKTEACHER,
                                            MainFeq::FILEIMPORT};

// The keys of the list that would change the file, and the caption of their refusal.
struct KeyCase {
    // Turning buttons and menu items off does not stop these keys in the list, so they have to be
    // refused with a message.
    int key;
    const char* caption;
};
const KeyCase kChangingKeys[] = {
    {rt::Key::Insert, "Add New Book"},
    {rt::Key::Delete, "Delete Book"},
};

// Counts the writes the program sets out to make to the class file, while it lives.
class WritesCounted : public driver::Env {
public:
    // The Env in force is noted before this one replaces it; the other way round previous_ would
    // point at this object and the forwarding calls would never end.
    WritesCounted() : previous_(&driver::env()) { driver::setEnv(this); }
    ~WritesCounted() override { driver::setEnv(previous_); }
    // A copy's destructor would put previous_ back a second time, perhaps while the counter is
    // still meant to be in force.
    WritesCounted(const WritesCounted&) = delete;
    WritesCounted& operator=(const WritesCounted&) = delete;

    // Compares addresses, so writes to other files are passed on uncounted. The answer is the
    // previous Env's, which keeps the program behaving as it would without the counter.
    int beforeStep(const driver::File& file, Step step) override {
        if (&file == &LEDGERQUILL && step == Step::Write) ++writes;
        return previous_->beforeStep(file, step);
    }
    void beforeOperation(const driver::File& file, std::string_view operation) override {
        previous_->beforeOperation(file, operation);
    }
    std::int64_t stepBudget() const override { return previous_->stepBudget(); }

    int writes = 0;

private:
    // Not owned: it has to outlive this object, whose destructor puts it back.
    driver::Env* previous_;
};

// Binary mode keeps the bytes as they are, so two calls can be compared for any change. A file
// that cannot be opened gives "".
std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReadOnlyFixture : public BrowseTest {
protected:
    // Two entries and the flagged old version of a third, which a load that may write removes.
    const std::vector<Entry> kEntries = {
        {"Baker", "Al", "Kidnapped"},
        {"Adams", "Jo", "Holes"},
        {.last = "Clark", .first = "Cy", .title = "Wonder", .deleted = 1},
    };

    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : user.messages()) out.push_back(m.caption + ": " + m.text);
        return out;
    }

    // The main window's caption with the file's name and what follows it.
    std::string caption(const std::string& after = {}) const {
        return "'Scrivelander'" + std::string(26, ' ') + " (" + path + ")" + after;
    }
};

class ReadOnlyTest : public ReadOnlyFixture, public testing::WithParamInterface<ReadOnlyCase> {};

// The steps given to user.then are only queued; run() near the end opens the class and plays them.
// The locals they capture by reference must therefore live until run() returns.
TEST_P(ReadOnlyTest, OpensForReadingAndPrintingAndWritesNothing) {
    const ReadOnlyCase& c = GetParam();
    const std::string folder = files_.file("share");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    path = folder + "/class.svl";
    start(kEntries);
    // Comes after start(), which has to write the class first. 0555 leaves the folder's search
    // permission, so the file in it can still be reached.
    ASSERT_EQ(::chmod(c.bar == Bar::File ? path.c_str() : folder.c_str(),
                      c.bar == Bar::File ? 0444 : 0555),
              0);
    const std::string before = bytesOf(path);
    // Root passes over permission bits, so without this the file could be written and the test
    // would prove nothing. Where the powers stay, the test is skipped.
    WithoutRootPowers asAUser;
    if (::geteuid() == 0 && !asAUser.lowered()) GTEST_SKIP() << "root could not give up its powers";

    // The same reason must appear in the opening notice, in the refusals of the keys and in the
    // message about unsaved typing.
    const std::string why = c.bar == Bar::File
                                ? std::string("because it is a read-only file")
                                : "because the folder " + folder + " cannot be written";
    // The notice comes up while the class is being opened, before the first step, so its answer is
    // queued ahead of it.
    user.answer(rt::Button::Ok);  // the notice
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 1u) << testing::PrintToString(messageTexts());
        EXPECT_EQ(user.messages()[0].caption, "Open File");
        EXPECT_THAT(user.messages()[0].text,
                    HasSubstr(path + " has been opened for reading and printing only, " + why));
        if (c.bar == Bar::Folder) {
            // Here the file itself may be written, and the notice must not blame it.
            EXPECT_THAT(user.messages()[0].text, Not(HasSubstr("read-only file")));
        }
        EXPECT_EQ(user.caption(), caption(" (read-only)"));
        // Clark is flagged as deleted and not listed, though the record is still in the file, as
        // the count at the end shows.
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams, Jo (Holes)", "Baker, Al (Kidnapped)"}));
        for (const rt::AnyControl feq : kChangingCommands)
            EXPECT_FALSE(user.isEnabled(feq)) << "control " << feq;
        EXPECT_TRUE(user.isEnabled(MainFeq::FILEEXPORT));
    });
    // k refers to an element of kChangingKeys, which outlives the loop. A copy made for each round
    // would be gone by the time run() plays the steps that captured it.
    for (const KeyCase& k : kChangingKeys) {
        user.then([&] {
            user.answer(rt::Button::Ok);
            user.press(MainFeq::BOOKLIST, k.key);
        });
        user.then([&] {
            ASSERT_FALSE(user.messages().empty());
            EXPECT_EQ(user.messages().back().caption, k.caption);
            EXPECT_THAT(user.messages().back().text,
                        HasSubstr(path + " is open for reading only, " + why));
            EXPECT_EQ(rows().size(), 2u);
        });
    }
    // Typing is not stopped, but what was typed is not kept, and the teacher is told there.
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Holes Again"); });
    user.then([&] { EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKSAVE))); });
    user.then([&] {
        // Leaving the entry is what brings the message up, so the answer is queued before the row
        // is picked.
        user.answer(rt::Button::Ok);
        user.pickRow(MainFeq::BOOKLIST, 2);
    });
    user.then([&] {
        EXPECT_THAT(user.messages().back().text,
                    HasSubstr("What you typed in this entry has not been saved: " + path +
                              " is open for reading only, " + why));
        // The move goes through in spite of the message; going back to row 1 then shows the stored
        // title and not the typed one.
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Baker");
        user.pickRow(MainFeq::BOOKLIST, 1);
    });
    user.then([&] { EXPECT_EQ(user.fieldText(MainFeq::LDQ_TITLE), "Holes"); });
    // The reading commands work.
    user.then([&] { user.click(MainFeq::LISTBYTITLE); });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Holes (Jo Adams)", "Kidnapped (Al Baker)"}));
        user.click(rt::buttonOf(MainFeq::BOOKFIND));
        // thenFirst puts the step ahead of those already queued below. With then it would come
        // after them, while the dialog waits for an answer.
        user.thenFirst([&] {
            user.replace(DialogFeq::FINDSTRING, "Baker");
            user.click(DialogFeq::OK);
        });
    });
    user.then([&] { EXPECT_EQ(rows().size(), 1u); });
    user.then([&] {
        user.click(reportItem("Print by Student"));
        user.thenFirst(leavePreview());
    });
    user.then([&] {
        EXPECT_EQ(previews, 1);
        EXPECT_EQ(user.caption(), caption(" (read-only)"));
        // Asked a second time because sorting, finding and the preview have run since, and none of
        // them may turn a changing command on.
        for (const rt::AnyControl feq : kChangingCommands)
            EXPECT_FALSE(user.isEnabled(feq)) << "control " << feq;
        user.type(MainFeq::LDQ_REPORT, "typed before the end");
        user.answer(rt::Button::Ok);
    });
    const std::size_t shown = 4;  // the notice, two refusals, the first typed entry
    // Installed after start(), whose writes made the class, and before run(), so it counts from
    // the opening to the end.
    WritesCounted counted;
    run();
    EXPECT_EQ(counted.writes, 0);
    ASSERT_EQ(user.messages().size(), shown + 1) << testing::PrintToString(messageTexts());
    EXPECT_EQ(user.messages().back().caption, "Exit");
    EXPECT_THAT(user.messages().back().text, HasSubstr("has not been saved"));
    // Catches changes that do not go through LEDGERQUILL's counted steps.
    EXPECT_EQ(bytesOf(path), before) << "the file was written";
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    // Four records: the header, Baker, Adams and the flagged Clark.
    EXPECT_EQ(records().size(), 4u) << "the flagged record was removed";
}

INSTANTIATE_TEST_SUITE_P(ReadOnly, ReadOnlyTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ReadOnlyCopyTest = ReadOnlyFixture;

TEST_F(ReadOnlyCopyTest, SaveFileAsMakesACopyThatCanBeChanged) {
    start(kEntries);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string before = bytesOf(path);
    WithoutRootPowers asAUser;
    if (::geteuid() == 0 && !asAUser.lowered()) GTEST_SKIP() << "root could not give up its powers";
    const std::string copy = files_.file("copy.svl");
    user.answer(rt::Button::Ok);  // the notice
    user.then([&] {
        EXPECT_TRUE(user.isEnabled(MainFeq::FILESAVEAS));
        user.chooseFile(copy);
        user.click(MainFeq::FILESAVEAS);
    });
    user.then([&] {
        EXPECT_EQ(user.caption(), "'Scrivelander'" + std::string(26, ' ') + " (" + copy + ")");
        // Save and Undo wait for a change, as in any class.
        for (const rt::AnyControl feq : std::initializer_list<rt::AnyControl>{
                 rt::buttonOf(MainFeq::BOOKNEW), MainFeq::BOOKNEW,
                 rt::buttonOf(MainFeq::BOOKDUPLICATE), MainFeq::BOOKDUPLICATE,
                 rt::buttonOf(MainFeq::BOOKDELETE), MainFeq::BOOKDELETE,
                 rt::buttonOf(MainFeq::BOOKTEACHER)})
            EXPECT_TRUE(user.isEnabled(feq)) << "control " << feq;
        user.replace(MainFeq::LDQ_TITLE, "Holes Again");
    });
    // Picking another row saves the typed title without a click on Save.
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 2); });
    run();
    // The one message is the notice for the first file; changing the copy brings no refusal.
    EXPECT_EQ(user.messages().size(), 1u) << testing::PrintToString(messageTexts());
    EXPECT_EQ(liveNames(copy), (std::vector<std::string>{"Baker/Kidnapped", "Adams/Holes Again"}));
    EXPECT_EQ(bytesOf(path), before);
}

using ReadOnlyKeysTest = ReadOnlyFixture;

// Keys are rebuilt in the file itself, which a read-only file does not allow: it is refused with
// the reason, and left as it is.
TEST_F(ReadOnlyKeysTest, AReadOnlyFileWhoseKeysMustBeRebuiltIsRefusedWithTheReason) {
    start(kEntries);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string index;
    // Indexes that SQLite makes itself for a constraint have no sql text and cannot be dropped, so
    // the query passes them over.
    ASSERT_EQ(sqlite3_exec(
                  db,
                  "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT "
                  "NULL LIMIT 1",
                  [](void* out, int, char** values, char**) {
                      *static_cast<std::string*>(out) = values[0];
                      return 0;
                  },
                  &index, nullptr),
              SQLITE_OK);
    // A query without rows also ends in SQLITE_OK and never calls the callback, so an empty name
    // has to be caught here.
    ASSERT_FALSE(index.empty());
    ASSERT_EQ(sqlite3_exec(db, ("DROP INDEX \"" + index + "\"").c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Taken after the index is dropped, since this is the state the refusal has to leave alone.
    const std::string before = bytesOf(path);
    WithoutRootPowers asAUser;
    if (::geteuid() == 0 && !asAUser.lowered()) GTEST_SKIP() << "root could not give up its powers";
    user.answer(rt::Button::Ok);
    user.cancelFile();
    run();
    ASSERT_EQ(user.messages().size(), 1u) << testing::PrintToString(messageTexts());
    EXPECT_THAT(user.messages()[0].text,
                HasSubstr("Its keys must be rebuilt, which cannot be done to a read-only file."));
    // The refusal leads to the Open File dialog, which is asked once and cancelled.
    EXPECT_EQ(user.fileRequests().size(), 1u);
    EXPECT_EQ(bytesOf(path), before);
}

using WritableFileTest = ReadOnlyFixture;

TEST_F(WritableFileTest, IsTidiedAtOpenAndSavesWhatWasTyped) {
    start(kEntries);
    user.then([&] {
        EXPECT_EQ(user.messages().size(), 0u) << testing::PrintToString(messageTexts());
        EXPECT_EQ(user.caption(), caption());
        for (const rt::AnyControl feq : std::initializer_list<rt::AnyControl>{
                 rt::buttonOf(MainFeq::BOOKNEW), rt::buttonOf(MainFeq::BOOKDUPLICATE),
                 rt::buttonOf(MainFeq::BOOKDELETE), rt::buttonOf(MainFeq::BOOKTEACHER)})
            EXPECT_TRUE(user.isEnabled(feq)) << "control " << feq;
        user.replace(MainFeq::LDQ_TITLE, "Holes Again");
    });
    user.then([&] {
        EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKSAVE)));
        user.pickRow(MainFeq::BOOKLIST, 2);
    });
    run();
    EXPECT_EQ(user.messages().size(), 0u) << testing::PrintToString(messageTexts());
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Baker/Kidnapped", "Adams/Holes Again"}));
    // The header, the two entries read, and the saved version; the flagged record is gone.
    EXPECT_EQ(records().size(), 4u);
    // The count alone would not tell: start() made four records, tidying leaves three and the
    // saved version makes four again. The name shows which one went.
    for (const LDQRecord& r : records()) EXPECT_NE(r.LASTNAME.str(), "Clark");
}

}  // namespace
