// Opening the data file for a reader, against real files: missing, already open, held by another
// program, with keys to rebuild, foreign, and the failures that end the program.

#include "common/check_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/request.h"
#include "data/ledgerquill.h"
#include "platform/driver/file.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/testing/fault_env.h"
#include "platform/testing/scripted_user.h"
#include "tests/support/fuse_mount.h"
#include "tests/support/scripted_test.h"

namespace {

namespace B = rt::Button;
using Operations = std::vector<std::string>;

// LEDGERQUILL's declaration with one key of another shape: a file made with it opens with 46
// under the real declaration, and opens normally under this one.
driver::FileDeclaration otherKeys() {
    driver::FileDeclaration d = ledgerquillDeclaration();
    d.keys[4].caseInsensitive = !d.keys[4].caseInsensitive;
    return d;
}

// Another program on the same data file, in a child process that opens and closes the file when
// told to. The child ends when the test lets go of it (the command pipe closes).
class OtherProgram {
public:
    OtherProgram(std::string path, driver::FileDeclaration declaration) {
        int commands[2], answers[2];
        if (::pipe(commands) != 0 || ::pipe(answers) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(commands[1]);
            ::close(answers[0]);
            serve(commands[0], answers[1], path, declaration);
        }
        ::close(commands[0]);
        ::close(answers[1]);
        commands_ = commands[1];
        answers_ = answers[0];
    }
    ~OtherProgram() {
        ::close(commands_);
        ::close(answers_);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Opens the file read/write, denying other writers; the error code it got.
    int open() { return ask('o'); }
    int close() { return ask('c'); }

private:
    int ask(char command) {
        if (::write(commands_, &command, 1) != 1) return -1;
        unsigned char code = 0;
        return ::read(answers_, &code, 1) == 1 ? code : -1;
    }

    [[noreturn]] static void serve(int commands, int answers, const std::string& path,
                                   const driver::FileDeclaration& declaration) {
        std::vector<char> record(static_cast<std::size_t>(declaration.recordSize));
        driver::File file(declaration, record.data(), [path] { return path; });
        char command;
        while (::read(commands, &command, 1) == 1) {
            if (command == 'o')
                file.open(driver::kReadWriteDenyWrite);
            else
                file.close();
            const auto code = static_cast<unsigned char>(rt::errorCode());
            if (::write(answers, &code, 1) != 1) break;
        }
        ::_exit(0);  // none of the test process's clean-up runs in the child
    }

    pid_t pid_ = -1;
    int commands_ = -1;
    int answers_ = -1;
};

class CheckOpenTest : public testing_support::ScriptedTest {
protected:
    CheckOpenTest() {
        initLedgerquillGlobals();
        initRequestGlobals();
        path = files_.file("class.svl");
        LEDGERQUILLFILE = path;
        faults.observe([this](const driver::File& file, std::string_view op) {
            if (!checking || &file != &LEDGERQUILL) return;
            operations.emplace_back(op);
            if (auto it = before.find(std::string(op) + "#" + std::to_string(count(op)));
                it != before.end())
                it->second();
        });
    }
    ~CheckOpenTest() override {
        if (LEDGERQUILL.isOpen()) LEDGERQUILL.close();
    }

    // CHECKOPEN, with the operations it does on the file recorded.
    void CHECKOPEN(driver::File& file, std::uint8_t create) {
        checking = true;
        ::CHECKOPEN(file, create);
        checking = false;
    }
    void CHECKOPEN(driver::File& file, std::uint8_t create, std::uint8_t mode) {
        checking = true;
        ::CHECKOPEN(file, create, mode);
        checking = false;
    }

    // How many times `op` was done so far, this one included.
    int count(std::string_view op) const {
        int n = 0;
        for (const std::string& o : operations) n += o == op;
        return n;
    }
    // Runs `action` just before the nth time CHECKOPEN does `op`.
    void beforeOperation(const std::string& op, int nth, std::function<void()> action) {
        before[op + "#" + std::to_string(nth)] = std::move(action);
    }

    // A data file of another key declaration holding two entries.
    void makeFileWithOtherKeys() {
        LDQRecord r;
        driver::File f(otherKeys(), &r, [this] { return path; });
        f.create();
        f.open();
        for (const char* last : {"Adams", "Baker"}) {
            r.clear();
            r.LASTNAME = last;
            f.add();
        }
        f.close();
        ASSERT_EQ(rt::errorCode(), 0);
    }

    // Runs CHECKOPEN, which is expected to end the program; true when it did.
    bool checkOpenHalts(std::uint8_t create = 1) {
        try {
            CHECKOPEN(LEDGERQUILL, create);
        } catch (const rt::Halted& h) {
            EXPECT_EQ(h.code, 0);
            return true;
        }
        return false;
    }

    testing_support::FaultEnv faults;
    bool checking = false;
    std::string path;
    Operations operations;
    std::map<std::string, std::function<void()>> before;
};

TEST_F(CheckOpenTest, AMissingFileIsCreatedEmptyAndOpenedWithoutAMessage) {
    CHECKOPEN(LEDGERQUILL, 1);
    EXPECT_TRUE(LEDGERQUILL.isOpen());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(LEDGERQUILL.records(), 0);
    EXPECT_EQ(operations, (Operations{"open", "create", "open"}));
    EXPECT_TRUE(user.messages().empty());
    // Opened for writing, denying other writers.
    LDQ.LASTNAME = "Adams";
    LEDGERQUILL.add();
    EXPECT_EQ(rt::errorCode(), 0);
    OtherProgram other(path, ledgerquillDeclaration());
    EXPECT_EQ(other.open(), rt::FileLocked);
}

TEST_F(CheckOpenTest, AFileAlreadyOpenInTheProgramIsAccepted) {
    LEDGERQUILL.create();
    LEDGERQUILL.open();
    ASSERT_EQ(rt::errorCode(), 0);
    CHECKOPEN(LEDGERQUILL, 1);
    EXPECT_TRUE(LEDGERQUILL.isOpen());
    EXPECT_EQ(operations, (Operations{"open"}));
    EXPECT_TRUE(user.messages().empty());
}

TEST_F(CheckOpenTest, ALockGoneByTheSecondAttemptOpens) {
    LEDGERQUILL.create();
    OtherProgram other(path, ledgerquillDeclaration());
    ASSERT_EQ(other.open(), 0);
    beforeOperation("open", 2, [&] { EXPECT_EQ(other.close(), 0); });
    CHECKOPEN(LEDGERQUILL, 1);
    EXPECT_TRUE(LEDGERQUILL.isOpen());
    EXPECT_EQ(operations, (Operations{"open", "send Recover=10", "open"}));
    EXPECT_TRUE(user.messages().empty());
}

TEST_F(CheckOpenTest, KeysToRebuildAnsweredYesAreRebuiltAndTheFileOpens) {
    makeFileWithOtherKeys();
    user.answer(B::Yes);
    CHECKOPEN(LEDGERQUILL, 1);
    ASSERT_EQ(user.messages().size(), 1u);
    const rt::MessageRequest& box = user.messages()[0];
    EXPECT_EQ(box.caption, "Invalid Key");
    EXPECT_EQ(box.text, path + " key file is invalid.  Do you want to rebuild the key?");
    EXPECT_EQ(box.buttons, B::Yes + B::No);
    EXPECT_EQ(box.defaultButton, B::Yes);
    EXPECT_EQ(operations, (Operations{"open", "build", "open"}));
    ASSERT_TRUE(LEDGERQUILL.isOpen());
    EXPECT_EQ(LEDGERQUILL.records(), 2);
    LEDGERQUILL.get(2);
    EXPECT_EQ(LDQ.LASTNAME.str(), "Baker");
    // The keys are those of the declaration now: the file opens as it is.
    LEDGERQUILL.close();
    LEDGERQUILL.open();
    EXPECT_EQ(rt::errorCode(), 0);
}

// On a shared drive (a FUSE mount stands for it) keys that disagree with the entries are most
// likely the damage of two computers saving at once, and the question says so.
struct OnAShare {
    const char* name;
    int answer;
    bool halts;
    Operations operations;
};
void PrintTo(const OnAShare& c, std::ostream* os) {
    *os << c.name;
}
class CheckOpenOnAShareTest : public CheckOpenTest,
                              public ::testing::WithParamInterface<OnAShare> {};

TEST_P(CheckOpenOnAShareTest, KeysToRebuildAreExplainedAsDamage) {
    if (const std::string why = testing_support::fuseMissing(); !why.empty()) GTEST_SKIP() << why;
    ::mkdir(files_.file("share").c_str(), 0755);
    testing_support::FuseMount share(files_.file("share"), files_.file("mount"));
    ASSERT_TRUE(share.up()) << "bindfs did not mount the folder (scripts/deps installs it)";
    path = share.file("class.svl");
    LEDGERQUILLFILE = path;
    makeFileWithOtherKeys();
    const OnAShare c = GetParam();
    user.answer(c.answer);
    if (c.halts) user.answer(B::Ok);  // the halt's box
    EXPECT_EQ(checkOpenHalts(), c.halts);
    ASSERT_EQ(user.messages().size(), c.halts ? 2u : 1u);
    if (c.halts) {
        EXPECT_EQ(user.messages()[1].caption, "Halt");
        EXPECT_EQ(user.messages()[1].text, "Invalid Key!");
    }
    const rt::MessageRequest& box = user.messages()[0];
    EXPECT_EQ(box.caption, "Damaged Class File");
    EXPECT_EQ(box.text, path +
                            " is damaged: the index of its entries no longer agrees with the "
                            "entries. This is what happens when two computers save into a "
                            "class on a shared drive (FUSE) at the same time.\nRebuild the "
                            "index from the entries now? Then look over the latest entries: a "
                            "save of either computer may be missing.");
    EXPECT_EQ(box.buttons, B::Yes + B::No);
    EXPECT_EQ(box.defaultButton, B::Yes);
    EXPECT_EQ(operations, c.operations);
    EXPECT_EQ(LEDGERQUILL.isOpen(), !c.halts);
    if (!c.halts) {
        EXPECT_EQ(LEDGERQUILL.records(), 2);
    }
    if (LEDGERQUILL.isOpen()) LEDGERQUILL.close();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CheckOpenOnAShareTest,
    ::testing::Values(OnAShare{"Yes", B::Yes, false, {"open", "build", "check", "open"}},
                      OnAShare{"No", B::No, true, {"open"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckOpenTest, AnotherOpenModeIsUsedForEveryOpen) {
    // Reading without denying anything gets past another program's deny-write lock.
    LEDGERQUILL.create();
    {
        OtherProgram other(path, ledgerquillDeclaration());
        ASSERT_EQ(other.open(), 0);
        CHECKOPEN(LEDGERQUILL, 1, driver::kReadOnlyDenyNone);
        EXPECT_TRUE(LEDGERQUILL.isOpen());
        EXPECT_EQ(operations, (Operations{"open"}));
        LEDGERQUILL.close();
    }
    // The open after creating a missing file uses it too: the file is read-only.
    std::filesystem::remove(path);
    operations.clear();
    CHECKOPEN(LEDGERQUILL, 1, driver::kReadOnlyDenyNone);
    EXPECT_EQ(operations, (Operations{"open", "create", "open"}));
    ASSERT_TRUE(LEDGERQUILL.isOpen());
    LEDGERQUILL.add();
    EXPECT_EQ(rt::errorCode(), rt::AccessDenied);
    EXPECT_TRUE(user.messages().empty());
}

TEST_F(CheckOpenTest, AFileAccessErrorBoxWithoutAButtonReturnsWithTheFileNotOpen) {
    std::filesystem::create_directory(path);  // a folder where the file should be
    user.answer(0);                           // the box went away without a button
    CHECKOPEN(LEDGERQUILL, 1);
    EXPECT_EQ(user.takeFailures().size(), 1u);  // a person always presses a button
    EXPECT_FALSE(LEDGERQUILL.isOpen());
    EXPECT_FALSE(user.halted());
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].caption, "File Access Error");
}

// The ways CHECKOPEN ends the program: what was done, the warning's box and the halt's text.
struct Fatal {
    const char* name;
    std::function<void(CheckOpenTest&)> setUp;
    std::uint8_t create;
    std::vector<int> answers;  // to the warnings before the halt box
    Operations operations;
    const char* caption;
    const char* text;  // "@" stands for the file's name
    const char* halt;
};
void PrintTo(const Fatal& f, std::ostream* os) {
    *os << f.name;
}

class CheckOpenFatal : public CheckOpenTest, public ::testing::WithParamInterface<Fatal> {
public:
    using CheckOpenTest::beforeOperation;
    using CheckOpenTest::makeFileWithOtherKeys;
    using CheckOpenTest::path;
    std::unique_ptr<OtherProgram> other;
};

TEST_P(CheckOpenFatal, ShowsItsWarningAndHalts) {
    const Fatal& f = GetParam();
    f.setUp(*this);
    for (int answer : f.answers) user.answer(answer);
    user.answer(B::Ok);  // the halt box
    EXPECT_TRUE(checkOpenHalts(f.create));
    EXPECT_EQ(operations, f.operations);
    const std::vector<rt::MessageRequest>& boxes = user.messages();
    ASSERT_EQ(boxes.size(), f.answers.size() + 1);
    // The last warning before the halt box.
    const rt::MessageRequest& warning = boxes[boxes.size() - 2];
    std::string text = f.text;
    text.replace(text.find('@'), 1, path);
    EXPECT_EQ(warning.caption, f.caption);
    EXPECT_EQ(warning.text, text);
    EXPECT_EQ(boxes.back().caption, "Halt");
    EXPECT_EQ(boxes.back().text, f.halt);
    EXPECT_FALSE(LEDGERQUILL.isOpen());
}

// Another program holds the file with the given declaration from before the nth `op`.
std::function<void(CheckOpenTest&)> heldBefore(
    const char* op, int nth, driver::FileDeclaration d = ledgerquillDeclaration()) {
    return [op, nth, d](CheckOpenTest& t) {
        auto& test = static_cast<CheckOpenFatal&>(t);
        test.other = std::make_unique<OtherProgram>(test.path, d);
        test.beforeOperation(op, nth, [&test] { EXPECT_EQ(test.other->open(), 0); });
    };
}

const Fatal kFatal[] = {
    {"HeldThroughTheRetryEndsWithDiskError",
     [](CheckOpenTest& t) {
         LEDGERQUILL.create();
         heldBefore("open", 1)(t);
     },
     1,
     {B::Ok},
     {"open", "send Recover=10", "open"},
     "File Access Error",
     "File (@) could not be opened.  Error: File Is Already Locked (32).",
     "Disk Error"},
    {"AForeignFileIsAnInvalidFile",
     [](CheckOpenTest& t) {
         std::ofstream(static_cast<CheckOpenFatal&>(t).path) << "Reading list, autumn term\n";
     },
     1,
     {B::Ok},
     {"open"},
     "Invalid File",
     "Error: (Invalid Record Declaration (47)) accessing @.  Press OK to end this application.",
     "Invalid File!"},
    {"KeysToRebuildAnsweredNo",
     [](CheckOpenTest& t) { static_cast<CheckOpenFatal&>(t).makeFileWithOtherKeys(); },
     1,
     {B::No},
     {"open"},
     "Invalid Key",
     "@ key file is invalid.  Do you want to rebuild the key?",
     "Invalid Key!"},
    {"RebuildFails",
     [](CheckOpenTest& t) {
         static_cast<CheckOpenFatal&>(t).makeFileWithOtherKeys();
         heldBefore("build", 1, otherKeys())(t);
     },
     1,
     {B::Yes, B::Ok},
     {"open", "build"},
     "Key Rebuild Error",
     "Error: (File Is Already Locked (32)) repairing key for @.  Press OK to end this application.",
     "Error Rebuilding Key!"},
    {"MissingFileWithoutCreation",
     [](CheckOpenTest&) {},
     0,
     {B::Ok},
     {"open"},
     "File Creation Error",
     "Error: (File Not Found (2)) creating @.  Press OK to end this application.",
     "File Creation Error!"},
    {"MissingFileThatCannotBeCreated",
     [](CheckOpenTest& t) {
         auto& test = static_cast<CheckOpenFatal&>(t);
         test.path += "/no-such-folder/class.svl";
         LEDGERQUILLFILE = test.path;
     },
     1,
     {B::Ok},
     {"open", "create"},
     "File Creation Error",
     "Error: (No such file or directory (2)) creating @.  Press OK to end this application.",
     "File Creation Error!"},
    {"CreatedFileThatCannotBeOpened",
     heldBefore("open", 2),
     1,
     {B::Ok},
     {"open", "create", "open"},
     "File Creation Error",
     "Error: (File Is Already Locked (32)) opening created file:@.  Press OK to end this "
     "application.",
     "File Creation Error!"},
    {"AnyOtherOpenErrorEndsWithDiskError",
     [](CheckOpenTest& t) {
         std::filesystem::create_directory(static_cast<CheckOpenFatal&>(t).path);
     },
     1,
     {B::Ok},
     {"open"},
     "File Access Error",
     "File (@) could not be opened.  Error: Is a directory (21).",
     "Disk Error"},
};

INSTANTIATE_TEST_SUITE_P(Paths, CheckOpenFatal, ::testing::ValuesIn(kFatal),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
