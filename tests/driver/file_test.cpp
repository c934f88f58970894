// The driver's contract on real files: records, positions, physical order, views, transactions,
// the failure hook, create, copy and the option strings.

#include "platform/driver/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/driver/internal/schema.h"
#include "platform/runtime/charset.h"
#include "platform/testing/fault_env.h"
#include "tests/driver/driver_test_support.h"
#include "tests/support/without_root_powers.h"

namespace {

using drivertest::Entry;
using drivertest::EntryFile;

// Every test runs on a file of each version.
class DriverFile : public ::testing::TestWithParam<int> {
protected:
    // The folder is declared before the file: the path of f is made from it, and members are
    // destroyed in reverse order, so f goes before its folder does.
    drivertest::TempDir dir;
    EntryFile f{dir.file("class.svl"), GetParam()};

    // A fatal failure in createOpen() keeps the test body from running, so each test can count on
    // an empty file open for reading and writing.
    void SetUp() override { f.createOpen(); }

    // The raw bytes of the whole record, padding included, so a comparison also notices a change
    // in a field the test never names.
    std::string bufferBytes() const {
        return std::string(reinterpret_cast<const char*>(&f.rec), sizeof f.rec);
    }
    // Last names of the records in physical order.
    std::vector<std::string> walk() {
        std::vector<std::string> names;
        // The walk reads into f.rec and moves the current record, so a test that goes on writing
        // has to get() its record again first.
        f.file.set();
        for (f.file.next(); rt::errorCode() == 0; f.file.next())
            names.push_back(f.rec.LASTNAME.str());
        EXPECT_ERROR(33);
        return names;
    }
    // Last names in the order of a key, read through a view of the last name only.
    std::vector<std::string> inOrder(const char* key) {
        // The view reads into the same f.rec as the file but fills LASTNAME alone. After this call
        // the buffer may mix one record's last name with another's fields, so it must not be put()
        // back as it is.
        driver::View view(f.file, {EntryField::LASTNAME});
        view.setOrder(key);
        view.setFilter("");
        view.open();
        EXPECT_ERROR(0);
        std::vector<std::string> names;
        for (view.next(); rt::errorCode() == 0; view.next()) names.push_back(f.rec.LASTNAME.str());
        EXPECT_ERROR(33);
        return names;
    }
};

using Names = std::vector<std::string>;

// Every field of the record buffer filled: numbers and flags with any bytes, texts to their last
// character, each as its UTF-8, padded with blanks: for the first version every character it
// stores, for the second characters of one to four bytes with blanks inside.
TEST_P(DriverFile, ARecordRoundTripsByteForByte) {
    static const char* const kWide[] = {"a", "é", "王", "😀", " ", "Ж"};
    // The buffer is written through a byte pointer because the offsets come from the declaration,
    // which lets the loop cover each declared field without naming it.
    auto* bytes = reinterpret_cast<unsigned char*>(&f.rec);
    std::size_t n = 0;
    for (const driver::FieldDeclaration& field : ledgerquillDeclaration().fields) {
        if (field.kind != driver::FieldDeclaration::Kind::Text) {
            // The counter runs on from field to field and each byte is n * 7 modulo 256. As 7 is
            // odd, 256 steps in a row give each byte value once: 0, 7, 14 and so on, with n = 37
            // wrapping to 3.
            for (int i = 0; i < field.size; ++i)
                bytes[field.offset + i] = static_cast<unsigned char>(n++ * 7);
            continue;
        }
        std::string text;
        // The width is counted in characters, not bytes. In the first version each character comes
        // from one stored byte, so n = 10 gives byte 70, "F"; in the second the six samples take
        // turns, so n = 10 gives kWide[4], the blank.
        for (int i = 0; i < field.storedWidth; ++i, ++n)
            text += GetParam() == 1 ? rt::toUtf8(std::string(1, static_cast<char>(n * 7)))
                                    : std::string(kWide[n % std::size(kWide)]);
        rt::assignText(reinterpret_cast<char*>(bytes + field.offset),
                       static_cast<std::size_t>(field.size),
                       static_cast<std::size_t>(field.storedWidth), text);
    }
    const std::string written = bufferBytes();
    f.file.add();
    ASSERT_ERROR(0);
    const std::int32_t pos = f.file.position();
    EXPECT_GT(pos, 0);

    // Without the clear, a get() that filled nothing would still leave the expected bytes in the
    // buffer.
    f.rec.clear();
    f.file.get(pos);
    ASSERT_ERROR(0);
    EXPECT_EQ(bufferBytes(), written);

    // Reopening makes the second reading come from the file, with nothing left over from the
    // connection that wrote it.
    f.file.close();
    f.file.open();
    f.rec.clear();
    f.file.set();
    f.file.next();
    ASSERT_ERROR(0);
    EXPECT_EQ(f.file.position(), pos);
    EXPECT_EQ(bufferBytes(), written);
}

TEST_P(DriverFile, PositionsAreNeverReused) {
    f.add({.last = "A"});
    f.add({.last = "B"});
    const std::int32_t last = f.add({.last = "C"});
    // The record removed is the one with the highest position, the case where a number taken from
    // the highest record left would be given out again. With A, B, C at 1, 2, 3 the next add must
    // give 4, not 3.
    f.file.remove();
    ASSERT_ERROR(0);
    EXPECT_EQ(f.file.position(), 0);
    EXPECT_EQ(f.add({.last = "D"}), last + 1);

    // D, at last + 1, goes too, and then the file is closed. E still gets last + 2, so the highest
    // position ever given must be kept in the file and not only in the open object.
    f.file.remove();
    f.file.close();
    f.file.open();
    EXPECT_EQ(f.add({.last = "E"}), last + 2);
    f.file.get(last);
    EXPECT_ERROR(33);
}

TEST_P(DriverFile, AFailedReadLeavesTheBufferAndTheCurrentRecord) {
    const std::int32_t pos = f.add({.last = "Adams", .title = "Holes"});
    f.file.get(pos);
    const std::string before = bufferBytes();
    // Zero, a negative number and the position just past the last record: each must give 33 and
    // leave the buffer and the current record as the successful get() set them.
    for (std::int32_t missing : {0, -1, pos + 1}) {
        f.file.get(missing);
        EXPECT_ERROR(33) << " get(" << missing << ")";
        EXPECT_EQ(bufferBytes(), before);
        EXPECT_EQ(f.file.position(), pos);
    }
    // The same rule for a walk: the first next() reads the only record again and the second runs
    // off the end, which must not blank the buffer or drop the current record.
    f.file.set();
    f.file.next();
    f.file.next();
    EXPECT_ERROR(33);
    EXPECT_EQ(bufferBytes(), before);
    EXPECT_EQ(f.file.position(), pos);
}

// A text holding a character a class file of the first version cannot store never reaches the
// file: the write fails with a text that names the character, and the file keeps what it held.
TEST_P(DriverFile, ACharacterTheFileCannotStoreIsRefusedWithItsName) {
    if (GetParam() != 1) GTEST_SKIP() << "a file of the second version stores every character";
    const std::int32_t adams = f.add({.last = "Adams", .title = "Holes"});
    struct Case {
        const char* name;
        void (*set)(LDQRecord&);
        const char* told;
    };
    const Case kCases[] = {
        {"a last name", [](LDQRecord& r) { r.LASTNAME = "Łukasz"; },
         "The entry holds \"Ł\", which this class file cannot store"},
        {"a report", [](LDQRecord& r) { r.REPORT = "Read by 王芳."; },
         "The entry holds \"王\", which this class file cannot store"},
        {"a grade", [](LDQRecord& r) { r.GRADE = "A😀"; },
         "The entry holds \"😀\", which this class file cannot store"},
        {"bytes that are not UTF-8",
         [](LDQRecord& r) {
             // The literal is in two pieces because a hex escape takes in each hex digit that
             // follows: written in one piece, the "e" of "es" would become part of \xFF.
             r.TITLE =
                 "Hol\xFF"
                 "es";
         },
         "The entry holds \"\uFFFD\", which this class file cannot store"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Reading the record afresh clears out the character of the case before; otherwise the
        // buffer would hold two that cannot be stored and the message could name the wrong one.
        f.file.get(adams);
        ASSERT_ERROR(0);
        c.set(f.rec);
        f.file.put();
        EXPECT_ERROR(75);
        EXPECT_EQ(rt::error(), c.told);
        // The refused put() leaves the bad text in the buffer, so add() meets the same text and
        // must tell the same thing.
        f.file.add();
        EXPECT_ERROR(75);
        EXPECT_EQ(rt::error(), c.told);
    }
    // Four refused adds must have left no record, and four refused puts must have left the title
    // alone.
    EXPECT_EQ(walk(), (Names{"Adams"}));
    f.file.get(adams);
    EXPECT_EQ(f.rec.TITLE.str(), "Holes");
}

TEST_P(DriverFile, AWalkForSomeRecordsReadsOnlyTheOnesItTakes) {
    std::vector<std::int32_t> positions;
    for (const char* n : {"Ames", "Bell", "Avery", "Cole", "Abel", "Dunn"})
        positions.push_back(f.add({.last = n}));
    const std::int32_t bell = positions[1];
    std::vector<std::string> shown;
    // The predicate is handed the stored form of a record, not f.rec. It cuts the last name at its
    // first blank, because the stored text can be padded, and notes each name it is offered, so
    // the test can tell that each record was looked at once and in order.
    const auto startsWithA = [this, &shown](std::string_view record) {
        const std::string_view last = f.file.storedText(record, EntryField::LASTNAME);
        shown.emplace_back(last.substr(0, last.find(' ')));
        return last.front() == 'A';
    };
    Names taken;
    std::vector<std::int32_t> at;
    f.file.set();
    for (f.file.nextWhere(startsWithA); rt::errorCode() == 0; f.file.nextWhere(startsWithA)) {
        taken.push_back(f.rec.LASTNAME.str());
        at.push_back(f.file.position());
        // Bell is not one of the records taken, so a walk that found its place from the buffer or
        // the current record would go astray here.
        f.file.get(bell);  // the buffer holds another record between the steps
    }
    EXPECT_ERROR(33);
    EXPECT_EQ(shown, (Names{"Ames", "Bell", "Avery", "Cole", "Abel", "Dunn"}));
    EXPECT_EQ(taken, (Names{"Ames", "Avery", "Abel"}));
    EXPECT_EQ(at, (std::vector<std::int32_t>{positions[0], positions[2], positions[4]}));
    // Past the last one taken, the record passed over left the buffer alone.
    EXPECT_EQ(f.rec.LASTNAME.str(), "Bell");
}

TEST_P(DriverFile, RecordsCanBeDeletedWhileTheFileIsWalked) {
    for (const char* n : {"A", "B", "C", "D", "E", "F"}) f.add({.last = n});
    // The second pass works on what the first left. Pass one reads A to F and removes B, D and F;
    // pass two reads A, C and E and removes C, so A and E remain.
    for (bool inTransaction : {true, false}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "each write by itself");
        if (inTransaction) f.file.begin();
        Names seen;
        f.file.set();
        for (f.file.next(); rt::errorCode() == 0; f.file.next()) {
            seen.push_back(f.rec.LASTNAME.str());
            // Delete every other record as soon as it has been read.
            if (seen.size() % 2 == 0) f.file.remove();
            // This checks the remove() when there was one, and otherwise the next() before it.
            // Without it a failed remove would go unseen, as the following next() sets the code
            // anew.
            ASSERT_ERROR(0);
        }
        EXPECT_ERROR(33);
        if (inTransaction) {
            // A removed record had already been read, so the walk still shows all six names, and
            // the commit then leaves three.
            EXPECT_EQ(seen, (Names{"A", "B", "C", "D", "E", "F"}));
            f.file.commit();
            EXPECT_EQ(walk(), (Names{"A", "C", "E"}));
        } else {
            EXPECT_EQ(seen, (Names{"A", "C", "E"}));
            EXPECT_EQ(walk(), (Names{"A", "E"}));
        }
    }
    EXPECT_EQ(f.file.records(), 2);
}

TEST_P(DriverFile, AWalkGoesOnAfterWritesElsewhereInTheFile) {
    const std::int32_t a = f.add({.last = "A"});
    f.add({.last = "B"});
    f.add({.last = "C"});
    f.file.set();
    f.file.next();  // A
    f.file.next();  // B
    // get() moves the current record back to A but not the walk, which keeps a place of its own;
    // the put() therefore rewrites A while the walk still stands at B.
    f.file.get(a);
    f.rec.FIRSTNAME = "changed";
    f.file.put();  // rewriting A ends the scan statement: the walk resumes after B
    f.add({.last = "D"});
    Names rest;
    for (f.file.next(); rt::errorCode() == 0; f.file.next()) rest.push_back(f.rec.LASTNAME.str());
    // D was appended after the walk began and is still read: the resumed walk looks for what
    // follows B in the file as it is now.
    EXPECT_EQ(rest, (Names{"C", "D"}));
}

TEST_P(DriverFile, ReadingGoesOnAfterARollback) {
    for (const char* n : {"A", "B", "C"}) f.add({.last = n});
    driver::View view(f.file, {EntryField::LASTNAME});
    view.setOrder(LDQ_STUDENTKEY);
    view.open();
    // The view and the walk both stand on A when the transaction begins. They share the buffer but
    // each has its own place, and each must go on to B after the rollback.
    view.next();
    f.file.set();
    f.file.next();
    f.file.begin();
    f.file.remove();  // A
    f.file.rollback();
    ASSERT_ERROR(0);
    f.file.next();
    ASSERT_ERROR(0);
    EXPECT_EQ(f.rec.LASTNAME.str(), "B");
    view.next();
    ASSERT_ERROR(0);
    EXPECT_EQ(f.rec.LASTNAME.str(), "B");
    EXPECT_EQ(walk(), (Names{"A", "B", "C"}));
}

TEST_P(DriverFile, PutRewritesTheCurrentRecordAndItsKeys) {
    const std::int32_t a = f.add({.last = "Miller", .author = "Zola"});
    f.add({.last = "Adams", .author = "Mann"});
    // Mann sorts before Zola, so the author order is Adams, Miller. Changing Zola to Ames turns it
    // round, which shows that put() moves the key along with the record.
    EXPECT_EQ(inOrder(LDQ_AUTHORKEY), (Names{"Adams", "Miller"}));

    // inOrder() has written into LASTNAME and the buffer belongs to no one record any more. put()
    // rewrites the record from the buffer, so the record has to be read back whole before one
    // field is changed.
    f.file.get(a);
    f.rec.AUTHOR = "Ames";
    f.file.put();
    ASSERT_ERROR(0);
    EXPECT_EQ(f.file.position(), a);
    EXPECT_EQ(inOrder(LDQ_AUTHORKEY), (Names{"Miller", "Adams"}));
    f.file.get(a);
    f.rec.AUTHOR = "";
    f.file.put();
    // A record with a blank author is left out of the author order altogether, while the record
    // itself stays in the file.
    EXPECT_EQ(inOrder(LDQ_AUTHORKEY), (Names{"Adams"}));
    f.file.get(a);
    f.file.remove();
    EXPECT_EQ(inOrder(LDQ_STUDENTKEY), (Names{"Adams"}));
    EXPECT_EQ(f.file.records(), 1);
}

TEST_P(DriverFile, WritesWithoutACurrentRecordGive33) {
    f.file.put();
    EXPECT_ERROR(33);
    f.file.remove();
    EXPECT_ERROR(33);
    // add() makes the new record the current one, so the first remove() needs no get() before it.
    f.add({.last = "A"});
    f.file.remove();
    f.file.remove();  // it is gone: there is no current record any more
    EXPECT_ERROR(33);
}

TEST_P(DriverFile, AViewFillsOnlyTheProjectedFields) {
    f.add({.last = "Adams", .first = "Jo", .title = "Holes", .author = "Sachar"});
    // Filler that no field of the entry holds makes any byte the view writes stand out. The cast
    // to void* tells the compiler that writing over an object of class type is meant.
    std::memset(static_cast<void*>(&f.rec), 'x', sizeof f.rec);
    const std::string before = bufferBytes();
    driver::View view(f.file, {EntryField::LASTNAME, EntryField::TITLE});
    view.setOrder(LDQ_TITLEKEYKEY);
    view.setFilter("");
    view.open();
    view.next();
    ASSERT_ERROR(0);
    EXPECT_EQ(f.rec.LASTNAME.str(), "Adams");
    EXPECT_EQ(f.rec.TITLE.str(), "Holes");
    std::string after = bufferBytes();
    // Everything outside the two fields is still the filler.
    after.replace(offsetof(LDQRecord, LASTNAME), sizeof f.rec.LASTNAME, sizeof f.rec.LASTNAME, 'x');
    // With the filler put back over the two projected fields, the rest of the buffer can be
    // compared in one go.
    after.replace(offsetof(LDQRecord, TITLE), sizeof f.rec.TITLE, sizeof f.rec.TITLE, 'x');
    EXPECT_EQ(after, before);
    view.next();
    EXPECT_ERROR(33);
}

// A walk that reads a few fields of every record fills only those; a field the declaration does
// not have is refused before anything is read.
TEST_P(DriverFile, AWalkOfSomeFieldsFillsOnlyThem) {
    f.add({.last = "Adams", .first = "Jo", .title = "Holes", .report = "Dug holes."});
    f.add({.last = "Müller", .first = "René", .title = "Emil", .report = "Detectives."});
    struct Case {
        const char* name;
        std::vector<int> fields;
        std::vector<std::string> lastNames;
        // Used for REPORT and TITLE alike: neither is among the names, and both are filled when
        // every field is read.
        bool reportFilled;
    };
    const Case kCases[] = {
        {"the names", {EntryField::LASTNAME, EntryField::FIRSTNAME}, {"Adams", "Müller"}, false},
        {"every field", {}, {"Adams", "Müller"}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::memset(static_cast<void*>(&f.rec), 'x', sizeof f.rec);
        std::vector<std::string> names;
        f.file.set();
        // An empty list asks for every field, not for none.
        for (f.file.next(c.fields); rt::errorCode() == 0; f.file.next(c.fields)) {
            names.push_back(f.rec.LASTNAME.str());
            EXPECT_EQ(f.rec.REPORT.str() != std::string(sizeof f.rec.REPORT, 'x'), c.reportFilled);
            EXPECT_EQ(f.rec.TITLE.str() != std::string(sizeof f.rec.TITLE, 'x'), c.reportFilled);
        }
        EXPECT_ERROR(33);
        EXPECT_EQ(names, c.lastNames);
    }
    f.file.set();
    // The two values just outside the range of fields: one below the first and one past the last.
    for (const int wrong : {-1, static_cast<int>(EntryField::COUNT)}) {
        std::memset(static_cast<void*>(&f.rec), 'x', sizeof f.rec);
        f.file.next({EntryField::LASTNAME, wrong});
        EXPECT_ERROR(75);
        // LASTNAME comes first in the list and is a proper field, yet it must stay filler: the
        // whole list is checked before any field is filled.
        EXPECT_EQ(f.rec.LASTNAME.str(), std::string(sizeof f.rec.LASTNAME, 'x'));
    }
    // The refused walk read nothing: the next one begins with the first record.
    f.file.next({EntryField::LASTNAME});
    ASSERT_ERROR(0);
    EXPECT_EQ(f.rec.LASTNAME.str(), "Adams");
}

TEST_P(DriverFile, AViewResumesInKeyOrderAfterAWrite) {
    for (const char* n : {"B", "D", "F"}) f.add({.last = n});
    driver::View view(f.file, {EntryField::LASTNAME});
    view.setOrder(LDQ_STUDENTKEY);
    view.open();
    view.next();
    view.next();
    EXPECT_EQ(f.rec.LASTNAME.str(), "D");
    f.add({.last = "A"});  // before the reading point: not read
    f.add({.last = "D"});  // equal key, later position: read next
    f.add({.last = "E"});
    // After the adds the buffer holds "E". A view that resumed from the buffer would miss the
    // second D, so it has to remember the key and position it last read: D at its first position,
    // followed by D at a later one.
    Names rest;
    for (view.next(); rt::errorCode() == 0; view.next()) rest.push_back(f.rec.LASTNAME.str());
    EXPECT_EQ(rest, (Names{"D", "E", "F"}));
}

TEST_P(DriverFile, ViewErrors) {
    driver::View view(f.file, {});
    view.setOrder("LDQ:NOSUCHKEY");
    EXPECT_ERROR(30);
    // The failed setOrder() is remembered: opening gives 30 again and does not fall back on some
    // other order.
    view.open();
    EXPECT_ERROR(30);
    // The filter expression is refused, but the view is not spoiled by it: with a known key set it
    // opens, and reading the empty file ends at once with 33.
    view.setFilter("LDQ:GRADE = 'A'");
    EXPECT_ERROR(75);
    view.setOrder(LDQ_GRADEKEY);
    view.open();
    view.next();
    EXPECT_ERROR(33);
    // Closing the file ends the view's reading as well. It then answers 37, as an operation on a
    // closed file does, both for next() and for a new open().
    f.file.close();
    view.next();
    EXPECT_ERROR(37);
    view.open();
    EXPECT_ERROR(37);
}

TEST_P(DriverFile, AViewProjectingNoFieldOfTheDeclarationIsRefused) {
    f.add({.last = "Adams"});
    for (int field : {-1, static_cast<int>(EntryField::COUNT)}) {
        driver::View view(f.file, {EntryField::LASTNAME, field});
        view.setOrder(LDQ_STUDENTKEY);
        view.open();
        EXPECT_ERROR(75) << "field " << field;
        // The refused open leaves the view closed, so reading gives 37 and not the 75 of the open.
        view.next();
        EXPECT_ERROR(37) << "field " << field;
    }
}

TEST_P(DriverFile, KeyOrderIsAnIndexScanWithoutASort) {
    // query() uses a connection of its own and may create or change a file, so it is run on closed
    // files only.
    f.file.close();
    const auto& keys = ledgerquillDeclaration().keys;
    for (std::size_t i = 0; i < keys.size(); ++i)
        for (const std::string& sql :
             {driver::schema::keyOrderSql(i), driver::schema::keyResumeSql(i)}) {
            // Column 3 of the plan is the text of each step. A sort would add a step that uses a
            // temporary B-tree, so a single step that names the index shows that the index alone
            // gives the order.
            const auto plan = drivertest::query(f.path, "EXPLAIN QUERY PLAN " + sql, 3);
            ASSERT_EQ(plan.size(), 1u) << sql;
            EXPECT_NE(plan[0].find("USING INDEX " + driver::schema::indexName(i)),
                      std::string::npos)
                << keys[i].name << ": " << plan[0];
        }
    for (const char* sql : {driver::schema::kScanSql, driver::schema::kGetSql})
        for (const std::string& step :
             drivertest::query(f.path, std::string("EXPLAIN QUERY PLAN ") + sql, 3))
            EXPECT_EQ(step.find("TEMP B-TREE"), std::string::npos) << step;
    // count(*) walks the index of the required key, not the records.
    const auto count = drivertest::query(
        f.path, std::string("EXPLAIN QUERY PLAN ") + driver::schema::kCountSql, 3);
    ASSERT_EQ(count.size(), 1u);
    // A covering index answers from its own pages, without going to the records.
    EXPECT_NE(count[0].find("COVERING INDEX records_k1"), std::string::npos) << count[0];
}

TEST_P(DriverFile, OpeningAnOpenFileGives52AndItStaysOpen) {
    const std::int32_t pos = f.add({.last = "A"});
    f.file.open();
    EXPECT_ERROR(52);
    EXPECT_TRUE(f.file.isOpen());
    // The refused second open must not have disturbed the first one, so reading still works.
    f.file.get(pos);
    EXPECT_ERROR(0);
}

TEST_P(DriverFile, OperationsOnAClosedFileGive37) {
    f.file.close();
    EXPECT_ERROR(0);
    const std::pair<const char*, std::function<void()>> ops[] = {
        {"close", [&] { f.file.close(); }},   {"set", [&] { f.file.set(); }},
        {"next", [&] { f.file.next(); }},     {"get", [&] { f.file.get(1); }},
        {"add", [&] { f.file.add(); }},       {"put", [&] { f.file.put(); }},
        {"remove", [&] { f.file.remove(); }}, {"records", [&] { f.file.records(); }},
        {"begin", [&] { f.file.begin(); }},   {"commit", [&] { f.file.commit(); }},
    };
    for (const auto& [name, op] : ops) {
        // Clearing the code first makes sure that the 37 comes from this operation and is not left
        // over from the one before.
        rt::clearError();
        op();
        EXPECT_ERROR(37) << name;
    }
}

TEST_P(DriverFile, AReadOnlyOpenReadsButDoesNotWrite) {
    const std::int32_t pos = f.add({.last = "A"});
    f.file.close();
    f.file.open(driver::kReadOnlyDenyNone);
    ASSERT_ERROR(0);
    f.file.get(pos);
    EXPECT_ERROR(0);
    // The buffer holds a good record from the get() above, so only the mode of the open can be the
    // reason for the refusal.
    f.file.add();
    EXPECT_ERROR(5);
    EXPECT_EQ(f.file.records(), 1);
}

TEST_P(DriverFile, AnUnknownModeGives75) {
    f.file.close();
    for (int mode : {0x03, 0x52, 0x122}) {
        f.file.open(mode);
        EXPECT_ERROR(75) << "mode " << mode;
        EXPECT_FALSE(f.file.isOpen());
    }
}

TEST_P(DriverFile, TwoFilesOfOneProcessExcludeEachOtherLikeProcesses) {
    EntryFile other(f.path);
    // f was opened denying writes to others, so a second writer gets 32 while a reader that denies
    // nothing is let in.
    other.file.open(driver::kReadWriteDenyWrite);
    EXPECT_ERROR(32);
    other.file.open(driver::kReadOnlyDenyNone);
    EXPECT_ERROR(0);
    // POSIX record locks belong to the process, and closing any descriptor of a file drops all the
    // locks the process holds on it. Two objects on one file in one process are therefore a case
    // of their own.
    other.file.close();
    // The reader's close must not take the writer's locks with it.
    f.file.begin();
    f.add({.last = "A"});
    f.file.commit();
    EXPECT_ERROR(0);
}

TEST_P(DriverFile, TransactionsCommitAndRollBack) {
    f.add({.last = "kept"});
    f.file.begin();
    ASSERT_ERROR(0);
    EXPECT_TRUE(f.file.inTransaction());
    // The second begin() is refused but the first transaction goes on: the add and the commit
    // after it both work.
    f.file.begin();
    EXPECT_ERROR(56);
    f.add({.last = "committed"});
    f.file.commit();
    EXPECT_ERROR(0);
    EXPECT_FALSE(f.file.inTransaction());
    f.file.begin();
    f.add({.last = "rolled back"});
    f.file.rollback();
    EXPECT_ERROR(0);
    EXPECT_EQ(walk(), (Names{"kept", "committed"}));
    f.file.begin();
    f.add({.last = "closed"});
    // Closing with a transaction open drops what it wrote, just as the rollback above does.
    f.file.close();
    f.file.open();
    EXPECT_EQ(walk(), (Names{"kept", "committed"}));
}

// A write that fails inside a transaction (the hook fails it like a full disk) leaves the buffer,
// the current record and the transaction as they were, and ending the transaction without a
// commit leaves the file as it was.
TEST_P(DriverFile, AFailedWriteInATransactionLeavesTheFileAsItWas) {
    enum class End { Rollback, Close };
    enum class Op { Add, Put, Remove };
    // Two endings times three operations make six cases, each on a file named after its pair, so
    // that none starts from what another left.
    for (End end : {End::Rollback, End::Close})
        for (Op op : {Op::Add, Op::Put, Op::Remove}) {
            SCOPED_TRACE(::testing::Message() << "end " << int(end) << " op " << int(op));
            const std::string file =
                dir.file("fail" + std::to_string(int(end)) + std::to_string(int(op)) + ".svl");
            EntryFile g(file);
            g.createOpen();
            g.add({.last = "Adams", .title = "Holes"});
            g.add({.last = "Baker"});
            g.file.close();
            // The bytes are read while the file is closed, when no transaction is under way, and
            // are compared again only after the final close.
            const std::string original = drivertest::readBytes(file);
            g.file.open();

            g.file.begin();
            // This add comes before the hook is set and so is not counted. It leaves Cole as the
            // current record, and the change of title gives the buffer something the file does not
            // hold yet.
            const std::int32_t pos = g.add({.last = "Cole"});
            g.rec.TITLE = "Edited";
            const std::string buffer(reinterpret_cast<const char*>(&g.rec), sizeof g.rec);
            // The count starts at this call, so 1 fails the very next write.
            testing_support::faultEnv().failNthWrite(g.file, 1);
            if (op == Op::Add) g.file.add();
            if (op == Op::Put) g.file.put();
            if (op == Op::Remove) g.file.remove();
            EXPECT_ERROR(90);
            EXPECT_EQ(rt::fileErrorCode(), std::to_string(ENOSPC));
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&g.rec), sizeof g.rec), buffer);
            EXPECT_EQ(g.file.position(), pos);
            EXPECT_TRUE(g.file.inTransaction());
            // The buffer and the current record were kept, so this rewrites Cole with the edited
            // title.
            g.file.put();  // the hook fired once; the file still works inside the transaction
            EXPECT_ERROR(0);
            if (end == End::Rollback) {
                g.file.rollback();
                EXPECT_ERROR(0);
                EXPECT_FALSE(g.file.inTransaction());
            }
            // In the Close case this is what ends the transaction. In both cases the adds and the
            // put must leave no trace in the bytes of the file.
            g.file.close();
            EXPECT_EQ(drivertest::readBytes(file), original);
        }
}

TEST_P(DriverFile, TheHookCountsWritesFromNow) {
    testing_support::faultEnv().failNthWrite(f.file, 3);
    f.add({.last = "1"});
    f.add({.last = "2"});
    f.rec.LASTNAME = "3";
    f.file.add();
    EXPECT_ERROR(90);
    // The third write fails and the fourth goes through, since the hook fires once. The buffer
    // still holds "3", so repeating the add is enough.
    f.file.add();
    EXPECT_ERROR(0);
    testing_support::faultEnv().failNthWrite(f.file, 1);
    testing_support::faultEnv().failNthWrite(f.file, 0);  // off again
    f.file.add();
    EXPECT_ERROR(0);
    // Records 1 and 2, the repeated 3, and the add after the hook was switched off make four; the
    // failed add left none.
    EXPECT_EQ(f.file.records(), 4);
}

TEST_P(DriverFile, CreateReplacesAFileByAnEmptyOne) {
    f.add({.last = "A"});
    // Creating over the file while it is open is refused with 52, so the record of A goes only
    // after the close.
    f.file.create();
    EXPECT_ERROR(52);
    f.file.close();
    f.file.create();
    ASSERT_ERROR(0);
    f.file.open();
    ASSERT_ERROR(0);
    EXPECT_EQ(f.file.records(), 0);
    EXPECT_EQ(drivertest::query(f.path, "PRAGMA journal_mode"), (Names{"delete"}));
}

TEST_P(DriverFile, CreateWhereTheFolderCannotBeWrittenGives90) {
    f.file.close();
    struct Row {
        const char* name;
        std::string path;
        int errnoValue;
    };
    // A mode of 0555 lets the folder be entered and listed, but no file can be made in it.
    const std::string locked = dir.file("locked");
    ::mkdir(locked.c_str(), 0555);
    const std::vector<Row> rows = {{"missing folder", dir.file("no/such/folder/x.svl"), ENOENT},
                                   {"folder without write permission", locked + "/x.svl", EACCES}};
    for (const Row& r : rows) {
        EntryFile g(r.path);
        {
            // Root is not held back by permission bits, so the second row needs the powers
            // lowered. The inner block keeps that to the create alone.
            const testing_support::WithoutRootPowers asAnyUser;
            g.file.create();
        }
        EXPECT_ERROR(90) << r.name;
        // 90 is the one code for both rows, and the system's own error number tells which of the
        // two happened. It is compared as text because fileErrorCode() returns a string.
        EXPECT_EQ(rt::fileErrorCode(), std::to_string(r.errnoValue)) << r.name;
        EXPECT_EQ(rt::fileError(), std::strerror(r.errnoValue)) << r.name;
        EXPECT_FALSE(std::filesystem::exists(r.path)) << r.name;
    }
}

TEST_P(DriverFile, WriteBarNamesWhatKeepsAFileFromBeingChangedAndItStillOpensForReading) {
    f.file.close();
    struct Row {
        const char* name;
        mode_t fileMode;
        mode_t folderMode;
        driver::WriteBar bar;
    };
    // When both the file and its folder are closed to writing, the file is the one named, as the
    // last row shows.
    const std::vector<Row> rows = {
        {"writable", 0644, 0755, driver::WriteBar::None},
        {"read-only file", 0444, 0755, driver::WriteBar::File},
        {"folder without write permission", 0644, 0555, driver::WriteBar::Folder},
        {"read-only file in such a folder", 0444, 0555, driver::WriteBar::File},
    };
    for (const Row& r : rows) {
        const std::string folder = dir.file(std::string("bar ") + r.name);
        // The folder starts out writable so that the file can be made in it; the modes under test
        // are set only after the file is closed.
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0) << r.name;
        EntryFile g(folder + "/class.svl");
        g.createOpen();
        g.add({.last = "Adams", .title = "Holes"});
        g.file.close();
        ASSERT_EQ(::chmod(g.path.c_str(), r.fileMode), 0) << r.name;
        ASSERT_EQ(::chmod(folder.c_str(), r.folderMode), 0) << r.name;
        const testing_support::WithoutRootPowers asAnyUser;
        // If root could not be lowered the permission bits would hold nothing back, and the rows
        // would fail for a reason that lies outside the driver.
        if (::geteuid() == 0 && !asAnyUser.lowered()) GTEST_SKIP() << "root kept its powers";
        EXPECT_EQ(driver::writeBar(g.path), r.bar) << r.name;
        // A file that does not exist has no bar, even in a folder that cannot be written.
        EXPECT_EQ(driver::writeBar(folder + "/missing.svl"), driver::WriteBar::None) << r.name;
        g.file.open(driver::kReadOnlyDenyNone);
        EXPECT_ERROR(0) << r.name;
        EXPECT_EQ(g.file.records(), 1) << r.name;
        g.file.close();
        // Nothing was made beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                                std::filesystem::directory_iterator()),
                  1)
            << r.name;
    }
}

TEST_P(DriverFile, CopyCopiesAClosedFile) {
    f.add({.last = "Adams", .title = "Holes"});
    f.add({.last = "Baker", .title = "Wonder"});
    const std::string target = dir.file("copy.svl");
    // Copying is for closed files and gives 52 on an open one; an open file is copied with
    // snapshot().
    f.file.copy(target);
    EXPECT_ERROR(52);
    f.file.close();
    f.file.copy(target);
    ASSERT_ERROR(0);

    EntryFile copy(target);
    copy.file.open();
    ASSERT_ERROR(0);
    EXPECT_EQ(copy.file.records(), 2);
    // A cleared buffer makes sure that the title read next comes out of the copy.
    copy.rec.clear();
    copy.file.set();
    copy.file.next();
    EXPECT_EQ(copy.rec.TITLE.str(), "Holes");
    // Positions go on where the source's ended.
    EXPECT_EQ(copy.add({.last = "Cole"}), 3);
}

// A snapshot of the open file, taken in the middle of a walk: the copy holds what was committed,
// and the walk and the deny-write lock go on as they were.
TEST_P(DriverFile, SnapshotCopiesTheOpenFileBetweenTransactions) {
    f.add({.last = "Adams", .title = "Holes"});
    f.add({.last = "Baker", .title = "Wonder"});
    f.file.set();
    f.file.next();
    const std::string target = dir.file("snapshot.svl");
    f.file.begin();
    // Inside a transaction the snapshot is refused with the same 56 as a second begin(), before
    // anything is made at the target.
    f.file.snapshot(target);
    EXPECT_ERROR(56);
    EXPECT_FALSE(std::filesystem::exists(target));
    f.file.rollback();
    f.file.snapshot(target);
    ASSERT_ERROR(0);
    // The walk had read Adams before the begin, the rollback and the snapshot; it must go on with
    // Baker and not start over.
    f.file.next();
    ASSERT_ERROR(0);
    EXPECT_EQ(f.rec.LASTNAME.str(), "Baker");
    // A second open for writing still gets 32, so taking the snapshot did not let go of the lock.
    EntryFile other(f.path);
    other.file.open();
    EXPECT_ERROR(32);

    EntryFile copy(target);
    copy.file.open();
    ASSERT_ERROR(0);
    EXPECT_EQ(copy.file.records(), 2);
}

// A snapshot onto a disk that fills up on the way is an error, leaves nothing beside the target
// and the File and its walk as they were: the class on another file system (copied in blocks)
// and on the full one itself (copied in the kernel).
TEST_P(DriverFile, ASnapshotOntoAFullDiskIsAnErrorAndLeavesNothing) {
    // Several entries, so that the walk has a second record to go on to after the failed snapshot.
    for (int i = 0; i < 8; ++i) f.add({.last = "Pupil " + std::to_string(i), .title = "Holes"});
    f.file.close();
    const std::uintmax_t size = std::filesystem::file_size(f.path);
    for (const bool sameDisk : {false, true}) {
        SCOPED_TRACE(sameDisk ? "class on the full disk" : "class on another disk");
        const std::string small = dir.file(sameDisk ? "small disk 2" : "small disk 1");
        // The size is rounded down to whole blocks of 4096. With a class of 36864 bytes, the disk
        // gets 16384 when the class lies elsewhere, and 53248 when the class lies on it, which
        // again leaves 16384 for the copy.
        std::filesystem::create_directory(small);
        // Room for the class (when it is there) and half of its copy.
        const std::uintmax_t room = (sameDisk ? size + size / 2 : size / 2) / 4096 * 4096;
        if (::system(("mount -t tmpfs -o size=" + std::to_string(room) + " tmpfs '" + small +
                      "' 2>/dev/null")
                         .c_str()) != 0)
            GTEST_SKIP() << "a small file system cannot be mounted here (it needs root)";
        struct Unmount {
            std::string at;
            // The guard is declared before g and so is destroyed after it: a file system with an
            // open file on it is busy and cannot be unmounted. It also runs when an ASSERT leaves
            // the test early.
            ~Unmount() { (void)::system(("umount '" + at + "'").c_str()); }
        } unmount{small};
        std::string path = f.path;
        if (sameDisk) {
            path = small + "/class.svl";
            std::filesystem::copy_file(f.path, path);
        }
        EntryFile g(path);
        g.file.open();
        ASSERT_ERROR(0);
        g.file.set();
        // This reads Pupil 0, so the next() after the failed snapshot must give Pupil 1.
        g.file.next();
        const std::string target = small + "/snapshot.svl";
        g.file.snapshot(target);
        EXPECT_ERROR(90);
        EXPECT_EQ(rt::fileErrorCode(), std::to_string(ENOSPC));
        // The folder is the whole small disk, so its listing shows a part-written target as well
        // as any temporary file under another name.
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(small))
            left.push_back(e.path().filename().string());
        EXPECT_EQ(left,
                  sameDisk ? std::vector<std::string>{"class.svl"} : std::vector<std::string>{});
        g.file.next();
        ASSERT_ERROR(0);
        EXPECT_EQ(g.rec.LASTNAME.str(), "Pupil 1");
        g.file.close();
    }
}

TEST_P(DriverFile, AFailedCopyLeavesTheTargetAsItWas) {
    f.file.close();
    const std::string target = dir.file("target.svl");
    // The target is not a data file, so unchanged bytes can only mean that the copy never wrote
    // there.
    drivertest::writeBytes(target, "the target's own bytes");
    struct Row {
        const char* name;
        std::string source;
        int code;
    };
    const std::string text = dir.file("notes.svl");
    drivertest::writeBytes(text, std::string(2000, 'n'));
    const Row rows[] = {{"missing source", dir.file("missing.svl"), 2}, {"text file", text, 47}};
    for (const Row& r : rows) {
        EntryFile source(r.source);
        source.file.copy(target);
        EXPECT_ERROR(r.code) << r.name;
        EXPECT_EQ(drivertest::readBytes(target), "the target's own bytes") << r.name;
    }
    // Nothing is left behind beside the target.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    // The three are class.svl, target.svl and notes.svl; copying from missing.svl must not have
    // created it.
    EXPECT_EQ(files, 3u);
}

TEST_P(DriverFile, OptionStrings) {
    struct Row {
        const char* option;
        const char* answer;
        int code;
    };
    // Names are matched in any case and blanks around the "=" are allowed, so "quickscan = OFF"
    // answers "off" in small letters. A value or name that is not accepted gives an empty answer
    // and 75.
    const Row rows[] = {
        {"QUICKSCAN=on", "on", 0}, {"quickscan = OFF", "off", 0}, {"QUICKSCAN=maybe", "", 75},
        {"Recover=10", "10", 0},   {"Recover=", "", 75},          {"BUFFERS=4", "", 75},
    };
    f.add({.last = "A"});
    // The open round comes first, as the file is closed for the second; options must be answered
    // alike in both.
    for (bool open : {true, false}) {
        if (!open) f.file.close();
        for (const Row& r : rows) {
            EXPECT_EQ(f.file.send(r.option), r.answer) << r.option;
            EXPECT_ERROR(r.code) << r.option;
        }
    }
    // Neither the options taken nor those refused while the file was closed may keep it from
    // opening or change what it holds.
    f.file.open();
    ASSERT_ERROR(0);
    EXPECT_EQ(walk(), (Names{"A"}));
}

INSTANTIATE_TEST_SUITE_P(Versions, DriverFile, ::testing::ValuesIn(drivertest::kVersions),
                         drivertest::versionName);

}  // namespace
