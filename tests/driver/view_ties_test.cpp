// A view's ties: records with equal key values in the order of the tie fields, read a run of
// equal key values ahead, and what a write during the reading does to the run read ahead.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include "platform/driver/file.h"
#include "tests/driver/driver_test_support.h"

namespace {

using drivertest::Entry;
using drivertest::EntryFile;
using Titles = std::vector<std::string>;
using As = driver::View::Tie::As;

// Last name, first name, then the date as a number: the ties the listings use.
std::vector<driver::View::Tie> studentTies() {
    return {{EntryField::LASTNAME, As::Text},
            {EntryField::FIRSTNAME, As::Text},
            {EntryField::DATE, As::Number}};
}

// On a file of the version given.
class ViewTiesOn : public ::testing::Test {
protected:
    explicit ViewTiesOn(int version) : f{dir.file("class.svl"), version} {}
    drivertest::TempDir dir;
    EntryFile f;
    driver::View view{f.file, {}};

    void SetUp() override { f.createOpen(); }

    void add(const std::vector<Entry>& entries) {
        f.file.begin();
        for (const Entry& e : entries) f.add(e);
        f.file.commit();
        ASSERT_ERROR(0);
    }
    void openIn(const char* key) {
        view.setOrder(key);
        view.setTies(studentTies());
        view.open();
        ASSERT_ERROR(0);
    }
    // The titles of what is left to read.
    Titles rest() {
        Titles titles;
        for (view.next(); rt::errorCode() == 0; view.next()) titles.push_back(f.rec.TITLE.str());
        EXPECT_ERROR(33);
        return titles;
    }
    Titles readIn(const char* key) {
        openIn(key);
        return rest();
    }
};

struct TieCase {
    const char* name;
    const char* key;
    std::vector<Entry> entries;  // in the order they are added; each titled by its place below
    Titles expected;
};
void PrintTo(const TieCase& c, std::ostream* os) {
    *os << c.name;
}

// Many first names under one last name, added from the last to the first.
std::vector<Entry> longRun(int n) {
    std::vector<Entry> entries;
    for (int i = n - 1; i >= 0; --i) {
        const std::string number = std::to_string(1000 + i);
        entries.push_back({.last = "Garcia", .first = "F" + number, .title = number});
    }
    return entries;
}
Titles longRunInOrder(int n) {
    Titles titles;
    for (int i = 0; i < n; ++i) titles.push_back(std::to_string(1000 + i));
    return titles;
}

const TieCase kTieCases[] = {
    {"FirstNamesOrderOneLastName",
     LDQ_STUDENTKEY,
     {{.last = "Garcia", .first = "Maria", .title = "m"},
      {.last = "Adams", .first = "Zoe", .title = "a"},
      {.last = "Garcia", .first = "Jose", .title = "j"},
      {.last = "Garcia", .first = "Maria", .title = "m2"}},
     {"a", "j", "m", "m2"}},
    {"ThenTheDateAsANumber",
     LDQ_STUDENTKEY,
     {{.last = "Garcia", .first = "Jose", .title = "100", .date = "100"},
      {.last = "Garcia", .first = "Jose", .title = "9", .date = "9"},
      {.last = "Garcia", .first = "Jose", .title = "10", .date = "10"},
      {.last = "Garcia", .first = "Ana", .title = "ana", .date = "500"}},
     {"ana", "9", "10", "100"}},
    {"BlankDatesAfterTheDatedInRecordOrder",
     LDQ_STUDENTKEY,
     {{.last = "Lee", .title = "blank1"},
      {.last = "Lee", .title = "80000", .date = "80000"},
      {.last = "Lee", .title = "blank2"},
      {.last = "Lee", .title = "5", .date = "5"}},
     {"5", "80000", "blank1", "blank2"}},
    {"LeadingZerosAreTheSameDay",
     LDQ_STUDENTKEY,
     {{.last = "Lee", .title = "first", .date = "0007"},
      {.last = "Lee", .title = "six", .date = "6"},
      {.last = "Lee", .title = "second", .date = "7"}},
     {"six", "first", "second"}},
    {"NamesCompareAsTheKeyIgnoringCase",
     LDQ_STUDENTKEY,
     {{.last = "Garcia", .first = "Maria", .title = "Maria"},
      {.last = "garcia", .first = "jose", .title = "jose"},
      {.last = "GARCIA", .first = "JOSE", .title = "JOSE"}},
     {"jose", "JOSE", "Maria"}},
    {"EqualInEveryTieKeepRecordOrder",
     LDQ_STUDENTKEY,
     {{.last = "Kim", .first = "Su", .title = "1", .date = "3"},
      {.last = "Kim", .first = "Su", .title = "2", .date = "3"},
      {.last = "Kim", .first = "Su", .title = "3", .date = "3"}},
     {"1", "2", "3"}},
    {"RunsOfOneInKeyOrder",
     LDQ_STUDENTKEY,
     {{.last = "Cole", .title = "c"},
      {.last = "Adams", .title = "a"},
      {.last = "Baker", .title = "b"}},
     {"a", "b", "c"}},
    {"ARunAtTheVeryEnd",
     LDQ_STUDENTKEY,
     {{.last = "Zed", .first = "B", .title = "zb"},
      {.last = "Adams", .title = "a"},
      {.last = "Zed", .first = "A", .title = "za"}},
     {"a", "za", "zb"}},
    {"ByStudentWithinOneChapter",
     LDQ_CHAPTERKEY,
     {{.last = "Garcia", .first = "Maria", .title = "two-maria", .chapter = "Two"},
      {.last = "Garcia", .first = "Maria", .title = "one-maria", .chapter = "One"},
      {.last = "Garcia", .first = "Jose", .title = "one-jose", .chapter = "One"},
      {.last = "Adams", .title = "two-adams", .chapter = "Two"},
      {.last = "Garcia", .first = "Jose", .title = "two-jose", .chapter = "Two"}},
     {"one-jose", "one-maria", "two-adams", "two-jose", "two-maria"}},
    {"ALongRunOfOneLastName", LDQ_STUDENTKEY, longRun(700), longRunInOrder(700)},
    // More records than a run holds the bytes of (4 MiB): read again one by one as given.
    {"ARunTooLongToHold", LDQ_STUDENTKEY, longRun(1400), longRunInOrder(1400)},
};

class ViewTieOrder : public ViewTiesOn,
                     public ::testing::WithParamInterface<std::tuple<TieCase, int>> {
protected:
    ViewTieOrder() : ViewTiesOn(std::get<1>(GetParam())) {}
};

TEST_P(ViewTieOrder, GivesEqualKeysInTieOrder) {
    const TieCase& c = std::get<0>(GetParam());
    add(c.entries);
    EXPECT_EQ(readIn(c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewTieOrder,
                         ::testing::Combine(::testing::ValuesIn(kTieCases),
                                            ::testing::ValuesIn(drivertest::kVersions)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "V" +
                                    std::to_string(std::get<1>(info.param));
                         });

class ViewTies : public ViewTiesOn, public ::testing::WithParamInterface<int> {
protected:
    ViewTies() : ViewTiesOn(GetParam()) {}
};

TEST_P(ViewTies, WithoutTiesEqualKeysComeInRecordOrder) {
    add({{.last = "Garcia", .first = "Maria", .title = "m"},
         {.last = "Garcia", .first = "Jose", .title = "j"}});
    view.setOrder(LDQ_STUDENTKEY);
    view.open();
    EXPECT_EQ(rest(), (Titles{"m", "j"}));
}

// The run read ahead is read again record by record: what was removed, or moved to another key
// value, since it was read is passed over, and a record moved further on is met there.
TEST_P(ViewTies, AWriteDuringTheRunPassesOverWhatLeftIt) {
    std::vector<std::int32_t> at;
    for (const char* first : {"D", "C", "B", "A"})
        at.push_back(f.add({.last = "Garcia", .first = first, .title = first}));
    f.add({.last = "Moss", .title = "moss"});
    openIn(LDQ_STUDENTKEY);
    view.next();
    ASSERT_ERROR(0);
    EXPECT_EQ(f.rec.TITLE.str(), "A");
    f.file.get(at[2]);  // B
    f.file.remove();
    f.file.get(at[1]);  // C, now after Moss
    f.rec.LASTNAME = "Young";
    f.file.put();
    ASSERT_ERROR(0);
    f.add({.last = "Zed", .title = "zed"});
    EXPECT_EQ(rest(), (Titles{"D", "moss", "C", "zed"}));
}

TEST_P(ViewTies, ATieOfNoFieldIsRefused) {
    view.setOrder(LDQ_STUDENTKEY);
    for (int field : {-1, static_cast<int>(EntryField::COUNT)}) {
        view.setTies({{EntryField::LASTNAME}, {field, As::Number}});
        view.open();
        EXPECT_ERROR(75) << "field " << field;
    }
    view.setTies({});
    view.open();
    EXPECT_ERROR(0);
}

INSTANTIATE_TEST_SUITE_P(Versions, ViewTies, ::testing::ValuesIn(drivertest::kVersions),
                         drivertest::versionName);

}  // namespace
