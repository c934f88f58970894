// New File and Save File As on the name of a class file that holds entries: the teacher is told
// which file and how many entries before it is replaced, and No changes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/browse/browse_fixture.h"

namespace {

using testing_support::BrowseTest;
using testing_support::Entry;

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<Entry> entries(int count) {
    std::vector<Entry> out;
    for (int i = 0; i < count; ++i) out.push_back({"Pupil" + std::to_string(i), "", "Book"});
    return out;
}

struct Replacing {
    const char* name;
    rt::AnyControl command;
    const char* typed;    // the name typed in the dialog, in the test's folder
    int entries;          // in the file of that name
    int questionsBefore;  // asked by the dialog before the program asks
    const char* held;     // how the question counts them
};
void PrintTo(const Replacing& c, std::ostream* os) {
    *os << c.name;
}

class ReplacingFileTest : public BrowseTest, public ::testing::WithParamInterface<Replacing> {
protected:
    ReplacingFileTest() {
        start({{"Adams", "Jo", "Holes"}});
        target = files_.file("victim.svl");
        makeFile(entries(GetParam().entries), target);
        before = bytesOf(target);
    }

    // The command on the name typed, the replacement question answered with `answer`.
    void replaceWith(int answer) {
        user.chooseFile(files_.file(GetParam().typed));
        for (int i = 0; i < GetParam().questionsBefore; ++i) user.answer(rt::Button::Yes);
        user.answer(answer);
        user.then([&] { user.click(GetParam().command); });
    }

    void expectAsked() {
        const auto& seen = user.messages();
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(GetParam().questionsBefore) + 1);
        const std::string with =
            GetParam().command == MainFeq::FILENEW ? "an empty class file" : "a copy of " + path;
        EXPECT_EQ(seen.back().text, target + " is a class file that holds " + GetParam().held +
                                        ".\nReplace it with " + with +
                                        "? Its entries will be lost.");
        EXPECT_EQ(seen.back().buttons, rt::Button::Yes + rt::Button::No);
        EXPECT_EQ(seen.back().defaultButton, rt::Button::No);
    }

    std::string target;
    std::string before;
};

TEST_P(ReplacingFileTest, NoLeavesTheFileAndTheWindowAsTheyWere) {
    replaceWith(rt::Button::No);
    user.then([&] {
        EXPECT_EQ(LEDGERQUILLFILE.str(), path);
        EXPECT_EQ(CHANGEFILE.str(), "");
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"});
        // The window still works on its file.
        user.replace(MainFeq::LDQ_TITLE, "Holes Again");
    });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    run();
    expectAsked();
    EXPECT_EQ(bytesOf(target), before);
    EXPECT_EQ(liveNames(), std::vector<std::string>{"Adams/Holes Again"});
    EXPECT_EQ(rt::getIni("CurrentFile", "LedgerquillFile", "", "Scrivelander.INI"), path);
}

TEST_P(ReplacingFileTest, YesReplacesIt) {
    replaceWith(rt::Button::Yes);
    user.then([&] { EXPECT_EQ(LEDGERQUILLFILE.str(), target); });
    run();
    expectAsked();
    const std::vector<std::string> now = GetParam().command == MainFeq::FILENEW
                                             ? std::vector<std::string>{}
                                             : std::vector<std::string>{"Adams/Holes"};
    EXPECT_EQ(liveNames(target), now);
}

const Replacing kReplacing[] = {
    // The extension is added after the dialog returned: the dialog never asked about the file.
    {"NewFileOnANameTypedWithoutItsExtension", MainFeq::FILENEW, "victim", 11, 1, "11 entries"},
    {"NewFileOnTheFullName", MainFeq::FILENEW, "victim.svl", 1, 0, "1 entry"},
    {"SaveFileAsOnANameTypedWithoutItsExtension", MainFeq::FILESAVEAS, "victim", 3, 1, "3 entries"},
    {"SaveFileAsOnTheFullName", MainFeq::FILESAVEAS, "victim.svl", 2, 0, "2 entries"},
};

INSTANTIATE_TEST_SUITE_P(Commands, ReplacingFileTest, ::testing::ValuesIn(kReplacing),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrowseTest, NewFileOnTheOpenFileNamesItAndItsEntries) {
    start({{"Adams", "Jo", "Holes"}, {"Baker", "Al", "Wonder"}});
    user.chooseFile(path);
    user.answer(rt::Button::No);
    user.then([&] { user.click(MainFeq::FILENEW); });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams, Jo (Holes)", "Baker, Al (Wonder)"}));
    });
    run();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].text.substr(0, user.messages()[0].text.find('\n')),
              path + " is a class file that holds 2 entries.");
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Adams/Holes", "Baker/Wonder"}));
}

// The settings could not name such a file at the next start: no file is made under that name.
TEST_F(BrowseTest, ANewFileNameWithALineBreakIsRefusedBeforeAFileIsMade) {
    start({{"Adams", "Jo", "Holes"}});
    const std::string broken = files_.file("new\nclass.svl");
    user.chooseFile(broken);
    user.answer(rt::Button::Ok);
    user.cancelFile();
    user.then([&] { user.click(MainFeq::FILENEW); });
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"}); });
    run();
    EXPECT_FALSE(std::filesystem::exists(broken));
    EXPECT_EQ(LEDGERQUILLFILE.str(), path);
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].text,
              broken +
                  " cannot be used.\nIts name holds a line break, which Scrivelander cannot "
                  "remember for the next start.\nChoose another name.");
    EXPECT_EQ(user.fileRequests().size(), 2u);
}

}  // namespace
