// A class on a shared drive (a FUSE mount of a folder stands for it; two mounts of one folder for
// two computers): a file two writers damaged is found at open and the teacher is offered the
// rebuild; a save on a drive that went away is refused in words that say so, with the typed entry
// kept on screen.

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "tests/browse/browse_fixture.h"
#include "tests/support/fuse_mount.h"
#include "tests/support/stale_page.h"

namespace {

using testing_support::FuseMount;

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

class SharedDriveTest : public testing_support::BrowseTest {
protected:
    void SetUp() override {
        if (const std::string why = testing_support::fuseMissing(); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(testing_support::mountTwice(files_.path(), a_, b_))
            << "bindfs did not mount the folder (scripts/deps installs it)";
        path = a_->file("class.svl");
    }
    void TearDown() override {
        // The program's files go before their mounts.
        if (LEDGERQUILL.isOpen()) LEDGERQUILL.close();
    }
    std::unique_ptr<FuseMount> a_, b_;
};

TEST_F(SharedDriveTest, AFileDamagedByTwoWritersIsFoundAndRebuiltWhenTheTeacherAgrees) {
    makeFile({{"Adams", "Jo", "Holes"}, {"Baker", "Al", "Wonder"}});
    // This computer saves an entry; the other one then writes back the index page its cache
    // held from before.
    const testing_support::StalePage stale(b_->file("class.svl"), "records_k1");
    LEDGERQUILLFILE = path;
    LEDGERQUILL.open();
    ASSERT_EQ(rt::errorCode(), 0);
    testing_support::fill(LDQ, {"Clark", "Di", "Matilda"});
    BUILDKEYS();
    LEDGERQUILL.add();
    ASSERT_EQ(rt::errorCode(), 0);
    LEDGERQUILL.close();
    LEDGERQUILLFILE.clear();
    ASSERT_TRUE(stale.changed(b_->file("class.svl")));
    ASSERT_TRUE(stale.writeBack(b_->file("class.svl")));

    remember(path);
    user.answer(rt::Button::Yes);
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].caption, "Open File");
        EXPECT_EQ(user.messages()[0].text,
                  path +
                      " is damaged: the index of its entries no longer agrees with the "
                      "entries. This is what happens when two computers save into a class on "
                      "a shared drive (FUSE) at the same time.\nRebuild the index from the "
                      "entries now? Then look over the latest entries: a save of either "
                      "computer may be missing.");
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams, Jo (Holes)", "Baker, Al (Wonder)",
                                                    "Clark, Di (Matilda)"}));
    });
    run();
    EXPECT_EQ(integrityOf(b_->file("class.svl")), "ok");
}

// How the drive goes away under the open class, and what the teacher reads.
struct GoneAway {
    const char* name;
    void (*away)(SharedDriveTest&, FuseMount&);
    const char* caption;
    const char* why;
};
void PrintTo(const GoneAway& c, std::ostream* os) {
    *os << c.name;
}

class GoneAwayTest : public SharedDriveTest, public ::testing::WithParamInterface<GoneAway> {};

TEST_P(GoneAwayTest, TheSaveIsRefusedInPlainWordsAndTheEntryStaysOnScreen) {
    const GoneAway c = GetParam();
    start({{"Adams", "Jo", "Holes"}});
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Wonder"); });
    user.then([&] {
        c.away(*this, *a_);
        user.click(rt::buttonOf(MainFeq::BOOKSAVE));
    });
    user.answer(rt::Button::Ok);
    user.then([&] {
        testing_support::faultEnv().failNth(LEDGERQUILL, driver::Env::Step::Write, 0, 0);
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].caption, c.caption);
        EXPECT_EQ(user.messages()[0].text,
                  "          File System Error\n" + path + ": " + c.why + ".");
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_TITLE), "Wonder");
        EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKSAVE)));
    });
    run();
}

const GoneAway kGoneAway[] = {
    {"ServerStopped", [](SharedDriveTest&, FuseMount& m) { m.stopServer(); }, "Can't Save Book",
     "The connection to the class file on the shared drive (FUSE) was lost (Transport endpoint "
     "is not connected), and nothing was saved. What you typed is still on screen: when the "
     "server is back, open the class again and save it again"},
    {"Unmounted", [](SharedDriveTest&, FuseMount& m) { m.unmount(); }, "Can't Save Book",
     "The class file on the shared drive (FUSE) can no longer be reached (No such file or "
     "directory): the drive was disconnected or the file was moved, and nothing was saved. What "
     "you typed is still on screen: when the drive is back, open the class again and save it "
     "again"},
    {"ConnectionLostAtTheAppend",
     [](SharedDriveTest&, FuseMount&) {
         testing_support::faultEnv().failNth(LEDGERQUILL, driver::Env::Step::Write, 2, ENOTCONN);
     },
     "Can't Add Saved Record",
     "The connection to the class file on the shared drive (FUSE) was lost (Transport endpoint "
     "is not connected), and nothing was saved. What you typed is still on screen: when the "
     "server is back, open the class again and save it again"},
};
INSTANTIATE_TEST_SUITE_P(Ways, GoneAwayTest, ::testing::ValuesIn(kGoneAway),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
