// A class that another copy of the program has open, on this computer or another: the teacher is
// told who has it and since when and may read it meanwhile; a lock left behind is taken over
// (without a word when its copy on this computer has ended, after asking when another computer
// left it); the lock file beside the class goes whenever the class is closed.

#include <gmock/gmock.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/driver/lock_file.h"
#include "tests/browse/browse_fixture.h"
#include "tests/support/fuse_mount.h"

namespace {

using driver::LockFile;
using testing_support::BrowseTest;
using testing_support::Entry;
using testing_support::FuseMount;

// The text of a regular file ("" for anything else, which is never opened).
std::string contentsOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string lockText(const std::string& host, long pid, std::int64_t since) {
    return "Scrivelander lock file: this class is open\nhost " + host + "\nuser jdoe\npid " +
           std::to_string(pid) + "\nsince " + std::to_string(since) + "\n";
}

// The lock file of this copy: it names this computer and this process.
bool heldByThisCopy(const std::string& lock) {
    const std::string text = contentsOf(lock);
    return text.find("\nhost " + LockFile::thisHost() + "\n") != std::string::npos &&
           text.find("\npid " + std::to_string(::getpid()) + "\n") != std::string::npos;
}

// "08:02": the time of the day as the question names it.
std::string clockTime(std::time_t at) {
    char text[16];
    std::strftime(text, sizeof text, "%H:%M", std::localtime(&at));
    return text;
}

long endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

std::string integrityOf(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) += values[0] ? values[0] : "";
                return 0;
            },
            &result, nullptr);
    sqlite3_close(db);
    return result;
}

// Another copy of the program with the class open: its own File and record buffer, its lock file.
struct OtherCopy {
    explicit OtherCopy(std::string at)
        : path(std::move(at)), file(ledgerquillDeclaration(), &rec, [this] { return path; }) {
        file.open();
        opened = rt::errorCode() == 0 && lock.take(path) == LockFile::Outcome::Taken;
    }
    // Saves a new entry as the program does; the window's record buffer is left as it was.
    bool save(const Entry& e) {
        const LDQRecord shown = LDQ;
        testing_support::fill(LDQ, e);
        BUILDKEYS();
        rec = LDQ;
        LDQ = shown;
        file.add();
        return rt::errorCode() == 0;
    }
    std::string path;
    LDQRecord rec{};
    driver::File file;
    LockFile lock;
    bool opened = false;
};

class OpenElsewhereTest : public BrowseTest {
protected:
    std::string lock() const { return LockFile::nameFor(path); }
    std::string expectedQuestion(const std::string& host, std::time_t since) const {
        return path + " is open on " + host + " by jdoe since " + clockTime(since) +
               ".\nTwo computers saving into one class would damage it. You can open it for "
               "reading and printing only until it is closed there.\nIf that computer is "
               "switched off, or Scrivelander ended there without closing the class, you may "
               "take the class over instead: then only this computer saves into it.";
    }
};

// Two mounts of one folder, as two computers reach one share: the first copy has the class open
// through mount A, the second comes through mount B, where the first one's deny-write marker
// never reaches.
class TwoMountsTest : public OpenElsewhereTest {
protected:
    void SetUp() override {
        if (const std::string why = testing_support::fuseMissing(); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(testing_support::mountTwice(files_.path(), a_, b_))
            << "bindfs did not mount the folder (scripts/deps installs it)";
        path = b_->file("class.svl");
    }
    void TearDown() override {
        if (LEDGERQUILL.isOpen()) LEDGERQUILL.close();
    }
    std::unique_ptr<FuseMount> a_, b_;
};

TEST_F(TwoMountsTest, TheSecondCopyIsToldWhoHasTheClassAndReadsItWhileTheFirstSaves) {
    makeFile({{"Adams", "Jo", "Holes"}}, a_->file("class.svl"));
    auto first = std::make_unique<OtherCopy>(a_->file("class.svl"));
    ASSERT_TRUE(first->opened);
    ASSERT_TRUE(first->save({"Baker", "Al", "Wonder"}));
    const std::int64_t since = first->lock.holder().since;

    remember(path);
    user.answer(rt::Button::Yes);  // Open Read-Only
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].caption, "Open File");
        EXPECT_EQ(user.messages()[0].text,
                  path + " is open on " + LockFile::thisHost() + " by " + LockFile::thisUser() +
                      " since " + clockTime(since) +
                      ".\nTwo copies of Scrivelander saving into one class would damage it. You "
                      "can open it for reading and printing only until it is closed there.");
        EXPECT_THAT(user.caption(), testing::EndsWith("(read-only)"));
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams, Jo (Holes)", "Baker, Al (Wonder)"}));
        EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKSAVE)));
        user.answer(rt::Button::Ok);
        user.press(MainFeq::BOOKLIST, rt::Key::Delete);
    });
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 2u);
        EXPECT_EQ(user.messages()[1].caption, "Delete Book");
        EXPECT_EQ(user.messages()[1].text,
                  path + " is open for reading only, because it is open on " +
                      LockFile::thisHost() + " by " + LockFile::thisUser() + " since " +
                      clockTime(since) + ".\nNothing can be changed or saved in it.");
    });
    run();
    EXPECT_EQ(user.messages().size(), 2u);
    // The reader leaves the first copy's lock alone, and the first copy goes on saving.
    EXPECT_EQ(contentsOf(a_->file("class.svl.lock")), contentsOf(lock()));
    EXPECT_TRUE(heldByThisCopy(lock()));
    ASSERT_TRUE(first->save({"Clark", "Di", "Matilda"}));
    first.reset();
    EXPECT_FALSE(exists(lock()));
    EXPECT_EQ(liveNames(a_->file("class.svl")),
              (std::vector<std::string>{"Adams/Holes", "Baker/Wonder", "Clark/Matilda"}));
    EXPECT_EQ(integrityOf(a_->file("class.svl")), "ok");
}

// A lock file left beside the class as the program opens it, and what the teacher answers.
struct LeftBehind {
    const char* name;
    std::string (*text)(std::time_t now);  // "" for a named pipe
    bool asked;
    int answer;
    bool writable;    // the class opens for changes
    bool lockIsOurs;  // while it is open, the lock file is this copy's
};
void PrintTo(const LeftBehind& c, std::ostream* os) {
    *os << c.name;
}

std::string anotherComputers(std::time_t now) {
    return lockText("STAFFROOM-PC", 4242, now);
}

const LeftBehind kLeftBehind[] = {
    {"ThisComputersEndedCopy",
     [](std::time_t now) { return lockText(LockFile::thisHost(), endedProcess(), now); }, false, 0,
     true, true},
    {"AnotherComputersTakenOver", anotherComputers, true, rt::Button::No, true, true},
    {"AnotherComputersReadMeanwhile", anotherComputers, true, rt::Button::Yes, false, false},
    {"NamedPipeRead", nullptr, true, rt::Button::Yes, false, false},
};

class LeftBehindTest : public OpenElsewhereTest,
                       public ::testing::WithParamInterface<LeftBehind> {};

TEST_P(LeftBehindTest, IsTakenOverOnlyWhenItSurelyIsStaleOrTheTeacherSaysSo) {
    const LeftBehind c = GetParam();
    start({{"Adams", "Jo", "Holes"}});
    const std::time_t now = std::time(nullptr);
    std::string left;
    if (c.text != nullptr) {
        left = c.text(now);
        std::ofstream(lock(), std::ios::binary) << left;
    } else {
        ASSERT_EQ(::mkfifo(lock().c_str(), 0644), 0);
    }
    if (c.asked) user.answer(c.answer);
    user.then([&] {
        ASSERT_EQ(user.messages().size(), c.asked ? 1u : 0u);
        if (c.asked && c.text == anotherComputers) {
            EXPECT_EQ(user.messages()[0].text, expectedQuestion("STAFFROOM-PC", now));
        }
        if (c.asked && c.text == nullptr) {
            EXPECT_EQ(user.messages()[0].text,
                      path + " cannot be opened for changes: beside it lies " + lock() +
                          ", where Scrivelander notes who has the class open, and it is not a "
                          "file that Scrivelander made (a link, a folder or a named pipe).\nMove "
                          "it to another folder to change the class. Meanwhile you can open the "
                          "class for reading and printing only.");
        }
        EXPECT_EQ(user.caption().ends_with("(read-only)"), !c.writable);
        EXPECT_EQ(heldByThisCopy(lock()), c.lockIsOurs);
        EXPECT_EQ(user.isEnabled(rt::buttonOf(MainFeq::BOOKNEW)), c.writable);
        if (c.writable) user.replace(MainFeq::LDQ_TITLE, "Wonder");
    });
    if (c.writable) user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    run();
    EXPECT_EQ(liveNames(), (std::vector<std::string>{c.writable ? "Adams/Wonder" : "Adams/Holes"}));
    if (c.lockIsOurs)
        EXPECT_FALSE(exists(lock())) << "the lock file outlived the class";
    else if (c.text != nullptr)
        EXPECT_EQ(contentsOf(lock()), left) << "another copy's lock was changed";
    else
        EXPECT_TRUE(exists(lock()));
}

INSTANTIATE_TEST_SUITE_P(Locks, LeftBehindTest, ::testing::ValuesIn(kLeftBehind),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenElsewhereTest, CancelledTheClassIsNotOpenedAndTheLockIsLeftAlone) {
    start({{"Adams", "Jo", "Holes"}});
    const std::time_t now = std::time(nullptr);
    std::ofstream(lock(), std::ios::binary) << anotherComputers(now);
    user.answer(rt::Button::Cancel);
    user.cancelFile();  // the Open File dialog that follows
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].text, expectedQuestion("STAFFROOM-PC", now));
        EXPECT_EQ(rows(), std::vector<std::string>{});
        EXPECT_FALSE(LEDGERQUILL.isOpen());
    });
    run();
    EXPECT_EQ(contentsOf(lock()), anotherComputers(now));
}

// The commands that close the class, each leaving the lock file of the class it closed gone and
// the one of the class it opened in its place.
struct Closing {
    const char* name;
    rt::AnyControl command;
    bool opensAnother;
};
void PrintTo(const Closing& c, std::ostream* os) {
    *os << c.name;
}

const Closing kClosing[] = {
    {"Exit", MainFeq::FILEEXIT, false},
    {"NewFile", MainFeq::FILENEW, true},
    {"OpenFile", MainFeq::FILEOPEN, true},
    {"SaveFileAs", MainFeq::FILESAVEAS, true},
};

class ClosingTest : public OpenElsewhereTest, public ::testing::WithParamInterface<Closing> {};

TEST_P(ClosingTest, RemovesTheLockFileOfTheClassItCloses) {
    const Closing c = GetParam();
    start({{"Adams", "Jo", "Holes"}});
    const std::string other = files_.file("other.svl");
    if (c.command == MainFeq::FILEOPEN) makeFile({{"Baker", "Al", "Wonder"}}, other);
    user.then([&] {
        EXPECT_TRUE(heldByThisCopy(lock()));
        if (c.opensAnother) user.chooseFile(other);
        // Exit is the script's last step.
        if (c.command != MainFeq::FILEEXIT) user.click(c.command);
    });
    if (c.opensAnother)
        user.then([&] {
            EXPECT_EQ(user.messages().size(), 0u);
            EXPECT_FALSE(exists(lock()));
            EXPECT_TRUE(heldByThisCopy(LockFile::nameFor(other)));
        });
    run();
    EXPECT_FALSE(exists(lock()));
    EXPECT_FALSE(exists(LockFile::nameFor(other)));
}

INSTANTIATE_TEST_SUITE_P(Commands, ClosingTest, ::testing::ValuesIn(kClosing),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
