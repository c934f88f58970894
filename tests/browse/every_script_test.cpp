// A class file of the second version takes the names of every script in every field, typed key
// by key, committed by an input method or pasted, and holds them as typed; its fields count
// characters, not the toolkit's units. One of the first version still refuses what it cannot store.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/charset.h"
#include "platform/runtime/text.h"
#include "tests/browse/browse_fixture.h"

namespace {

using testing_support::BrowseTest;

class EveryScriptTest : public BrowseTest {
protected:
    // A class file of the given version holding one entry, Adams, opened at the next start.
    void startOfVersion(int version) {
        LEDGERQUILLFILE = path;
        LEDGERQUILL.create(version);
        ASSERT_EQ(rt::errorCode(), 0) << rt::error();
        LEDGERQUILL.open();
        ASSERT_EQ(LEDGERQUILL.version(), version);
        LDQ.clear();
        LDQ.CREATEDDATE = 80000;
        LDQ.CHANGEDDATE = 80000;
        LEDGERQUILL.add();
        testing_support::fill(LDQ, {"Adams", "Jo", "Holes"});
        BUILDKEYS();
        LEDGERQUILL.add();
        LEDGERQUILL.close();
        LEDGERQUILLFILE.clear();
        LDQ.clear();
        remember(path);
    }

    // The live entries of the file as saved.
    std::vector<LDQRecord> liveRecords() {
        std::vector<LDQRecord> out;
        const std::vector<LDQRecord> all = records();
        for (std::size_t i = 1; i < all.size(); ++i)
            if (all[i].DELETED == 0) out.push_back(all[i]);
        return out;
    }

    // How a name is put in: key by key, through an input method, or pasted.
    enum class Way { Type, Compose, Paste };
    void putIn(Way way, rt::AnyControl field, const std::string& text) {
        switch (way) {
            case Way::Type:
                return user.type(field, text);
            case Way::Compose:
                return user.compose(field, text);
            case Way::Paste:
                return user.paste(field, text);
        }
    }
};

// Its first `n` characters.
std::string firstCharacters(const std::string& text, std::size_t n) {
    return std::string(rt::sub(text, 1, n));
}

// Each name goes into every field kind of an entry (the one-line fields, the chapter's combo,
// the report box, and the teacher's grade and comments) and the saved record holds it whole,
// composed: a letter and a combining mark typed apart are the one letter where Unicode has it,
// and stay two characters where it has none.
TEST_F(EveryScriptTest, NamesOfEveryScriptAreStoredInEveryFieldOfASecondVersionFile) {
    struct Case {
        const char* typed;
        const char* stored;
        Way way;
    };
    const Case cases[] = {
        {"Nguyễn", "Nguyễn", Way::Type},
        {"Łukasz", "Łukasz", Way::Compose},
        {"Şahin", "Şahin", Way::Paste},
        {"Ioana Ștefănescu", "Ioana Ștefănescu", Way::Type},
        {"Αλέξανδρος", "Αλέξανδρος", Way::Compose},
        {"Александрова", "Александрова", Way::Type},
        {"王芳", "王芳", Way::Compose},
        {"김민준", "김민준", Way::Type},
        {"محمد الأحمد", "محمد الأحمد", Way::Type},
        {"דוד כהן", "דוד כהן", Way::Compose},
        {"Dvor\u030C\u00E1k", "Dvořák", Way::Type},        // composes
        {"Saq\u0307ib", "Saq\u0307ib", Way::Type},         // no composed q with a dot above
        {"Mia \U0001F642", "Mia \U0001F642", Way::Paste},  // an emoji
    };
    startOfVersion(2);
    for (const Case& c : cases) {
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKNEW)); });
        user.then([&] {
            for (const rt::AnyControl field :
                 {MainFeq::LDQ_LASTNAME, MainFeq::LDQ_FIRSTNAME, MainFeq::LDQ_TITLE,
                  MainFeq::LDQ_AUTHOR, MainFeq::LDQ_CHAPTER, MainFeq::LDQ_REPORT})
                putIn(c.way, field, c.typed);
            user.click(rt::buttonOf(MainFeq::BOOKSAVE));
        });
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKTEACHER)); });
        user.then([&] {
            putIn(c.way, DialogFeq::LDQ_GRADE, firstCharacters(c.typed, 2));
            putIn(c.way, DialogFeq::LDQ_COMMENTS, c.typed);
            user.click(DialogFeq::OK);
        });
    }
    const std::size_t before = user.messages().size();
    run();
    EXPECT_EQ(user.messages().size(), before);  // nothing was refused
    const std::vector<LDQRecord> saved = liveRecords();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const LDQRecord* found = nullptr;
        for (const LDQRecord& r : saved)
            if (r.LASTNAME.str() == c.stored) found = &r;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->FIRSTNAME.str(), c.stored);
        EXPECT_EQ(found->TITLE.str(), c.stored);
        EXPECT_EQ(found->AUTHOR.str(), c.stored);
        EXPECT_EQ(found->CHAPTER.str(), c.stored);
        EXPECT_EQ(found->REPORT.str(), c.stored);
        EXPECT_EQ(found->COMMENTS.str(), c.stored);
        EXPECT_EQ(found->GRADE.str(), firstCharacters(c.stored, 2));
    }
}

// A field holds its width in characters in every script: as many CJK characters or emoji as
// letters, each one character (an emoji is two units of the toolkit's), and one more typed key
// is refused while a longer paste keeps what fits and says so.
TEST_F(EveryScriptTest, AFullFieldHoldsItsWidthInCharactersOfAnyScript) {
    struct Case {
        const char* character;
        rt::AnyControl field;
        std::size_t width;
        bool paste;  // pasted one more than fits; typed one more otherwise
    };
    const Case cases[] = {
        {"王", MainFeq::LDQ_LASTNAME, 20, false},
        {"\U0001F642", MainFeq::LDQ_LASTNAME, 20, false},
        {"\U0001F642", MainFeq::LDQ_TITLE, 45, true},
        {"王", MainFeq::LDQ_REPORT, 2000, true},
        {"\U0001F642", MainFeq::LDQ_REPORT, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.character) + " " + std::to_string(c.width));
        std::string full;
        for (std::size_t i = 0; i < c.width; ++i) full += c.character;
        startOfVersion(2);
        user.then([&] { user.replace(MainFeq::LDQ_LASTNAME, "Adams"); });
        if (c.paste) {
            user.then([&] {
                user.replace(c.field, "");
                user.paste(c.field, full + c.character);
            });
            user.answer(rt::Button::Ok);
        } else {
            user.then([&] {
                user.replace(c.field, "");
                user.paste(c.field, full);
            });
            user.then([&] { user.type(c.field, c.character); });  // one more: a beep
        }
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
        const std::size_t before = user.messages().size();
        run();
        restart();
        ASSERT_EQ(user.messages().size(), before + (c.paste ? 1 : 0));
        if (c.paste) {
            const std::string told = user.messages().back().text;
            EXPECT_NE(told.find("The field holds " + std::to_string(c.width) + " characters"),
                      std::string::npos)
                << told;
        }
        const LDQRecord saved = liveRecords().back();
        const std::string stored = c.field == MainFeq::LDQ_REPORT  ? saved.REPORT.str()
                                   : c.field == MainFeq::LDQ_TITLE ? saved.TITLE.str()
                                                                   : saved.LASTNAME.str();
        EXPECT_EQ(stored, full);
    }
}

// A file of the first version keeps refusing what Windows-1252 cannot hold, with the words it
// always had, while the next file, of the second version, takes the same character.
TEST_F(EveryScriptTest, AFirstVersionFileStillRefusesWhatItCannotStore) {
    struct Case {
        int version;
        const char* kept;
        std::size_t told;
    };
    const Case cases[] = {
        {1, "Kowalki", 1},
        {2, "Kowalśki", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        startOfVersion(c.version);
        user.then([&] { user.replace(MainFeq::LDQ_LASTNAME, "Kowalśki"); });
        if (c.told) user.answer(rt::Button::Ok);
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
        const std::size_t before = user.messages().size();
        run();
        restart();
        ASSERT_EQ(user.messages().size(), before + c.told);
        if (c.told) {
            EXPECT_EQ(user.messages().back().text,
                      "The character \"ś\" cannot be typed here: this class file holds only the "
                      "letters and signs of Western European languages.");
        }
        EXPECT_EQ(liveRecords().back().LASTNAME.str(), c.kept);
    }
}

}  // namespace
