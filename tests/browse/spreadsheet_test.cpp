// Export to Spreadsheet and Import from Spreadsheet, driven from the File menu, checked in the
// spreadsheet file's bytes, in the window and in the class file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/runtime/calendar.h"
#include "platform/runtime/charset.h"
#include "tests/browse/browse_fixture.h"
#include "tests/support/shell.h"

namespace {

using testing::HasSubstr;
using testing_support::BrowseTest;
using testing_support::Entry;

class SpreadsheetTest : public BrowseTest {
protected:
    std::string bytesOf(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& file, std::string_view bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // File > Export to Spreadsheet... into `csv`, whose closing notice is acknowledged.
    void exportTo(const std::string& csv) {
        user.chooseFile(csv);
        user.answer(rt::Button::Ok);
        user.click(MainFeq::FILEEXPORT);
    }
    // File > Import from Spreadsheet... of `csv`, answering the summary with `answer`.
    void importFrom(const std::string& csv, int answer = rt::Button::Yes) {
        user.chooseFile(csv);
        user.answer(answer);
        user.click(MainFeq::FILEIMPORT);
    }
    std::string lastMessage() const {
        return user.messages().empty() ? std::string() : user.messages().back().text;
    }

    std::string csv = files_.file("entries.csv");
};

// Texts a spreadsheet file must carry through quoting, its character set and the formula guard.
struct Awkward {
    const char* what;
    const char* typed;  // UTF-8
};
const Awkward kAwkward[] = {
    {"quotes", "He said \"no\""},
    {"commas", "Smith, Jr."},
    {"semicolons", "a; b; c"},
    {"leading zeros", "007"},
    {"accents", "Zoë Müller Å"},
    {"a formula", "=1+1"},
    {"a function", "@SUM(A1)"},
    {"a negative number", "-3"},
    {"a plus", "+x"},
    {"an apostrophe before a formula", "'=1"},
    {"a leading blank", " Lee"},
};
constexpr const char* kReportLines = "\nline two, \"quoted\";\n\nend";

TEST_F(SpreadsheetTest, ExportThenImportBringsBackEveryAwkwardTextExactlyAsTyped) {
    start({});
    for (const Awkward& a : kAwkward) {
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKNEW)); });
        user.then([&] {
            user.type(MainFeq::LDQ_LASTNAME, a.typed);
            user.type(MainFeq::LDQ_TITLE, a.typed);
            user.type(MainFeq::LDQ_AUTHOR, a.typed);
            user.type(MainFeq::LDQ_DATE, "3/4/21");
            user.type(MainFeq::LDQ_REPORT, std::string(a.typed) + kReportLines);
        });
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    }
    user.then([&] { exportTo(csv); });
    user.then([&] { importFrom(csv); });
    user.then([&] { EXPECT_EQ(rows().size(), 2 * std::size(kAwkward)); });
    run();

    const std::vector<LDQRecord> all = records();
    for (const Awkward& a : kAwkward) {
        std::vector<LDQRecord> same;
        for (const LDQRecord& r : all)
            if (r.DELETED == 0 && r.LASTNAME.str() == std::string(a.typed)) same.push_back(r);
        ASSERT_EQ(same.size(), 2u) << a.what << ": the typed entry and the imported one";
        for (const LDQRecord& r : same) {
            EXPECT_EQ(r.TITLE.str(), std::string(a.typed)) << a.what;
            EXPECT_EQ(r.AUTHOR.str(), std::string(a.typed)) << a.what;
            EXPECT_EQ(r.DATE.str(), std::to_string(rt::dayNumber(2021, 3, 4))) << a.what;
            EXPECT_EQ(r.REPORT.str(), std::string(a.typed) + "\r\nline two, \"quoted\";\r\n\r\nend")
                << a.what;
            EXPECT_EQ(r.NAMEKEY.str(), same[0].NAMEKEY.str()) << a.what;
        }
    }
}

TEST_F(SpreadsheetTest, TheFileHasAMarkAHeaderQuotedCellsIsoDatesAndOnlyTheListedEntries) {
    Entry baker{"Baker", "Zoë", "=HYPERLINK(x)", "Unit 2", "-", "", ""};
    Entry adams{"Adams",         "Jo", "Holes", "Unit 1", "Sachar", "Dug holes.\r\nFound \"it\".",
                "Good, thorough"};
    adams.grade = "A";
    adams.date = "72687";
    Entry deleted{"Cole", "Cy", "Gone", "Unit 1"};
    deleted.deleted = 1;
    start({baker, deleted, adams});
    const std::string header =
        "\xEF\xBB\xBFLast Name,First Name,Title,Author,Chapter,Date,Grade,Report,Comments\r\n";
    const std::string adamsRow =
        "Adams,Jo,Holes,Sachar,Unit 1,2000-01-01,A,\"Dug holes.\r\nFound \"\"it\"\".\","
        "\"Good, thorough\"\r\n";
    user.then([&] { exportTo(csv); });
    user.then([&] {
        EXPECT_EQ(bytesOf(csv), header + adamsRow + "Baker,Zoë,'=HYPERLINK(x),'-,Unit 2,,,,\r\n");
        EXPECT_EQ(lastMessage(), "2 entries were exported to " + csv + ".");
        pickTab("Unit 1");
    });
    user.then([&] {
        user.answer(rt::Button::No);  // this tab only
        exportTo(csv);
    });
    user.then([&] {
        EXPECT_EQ(user.messages()[user.messages().size() - 2].text,
                  "Export the entries of the whole class, or only those of the chapter Unit 1?");
        EXPECT_EQ(bytesOf(csv), header + adamsRow);
    });
    run();
}

// A class file of the second version takes rows of any script, as its fields do: what the first
// version refuses above is added; control characters are still refused.
TEST_F(SpreadsheetTest, AClassOfTheSecondVersionTakesRowsOfAnyScript) {
    start({{"Adams", "Jo", "Holes"}}, 2);
    write(csv,
          "Last Name,First Name,Title\n"
          "王,芳,西游记\n"
          "Kowalski,Łukasz,Pan Tadeusz\n"
          "الأحمد,محمد,الأيام\n"
          "Ford,Jo\xC2\x85n,Tea\n");
    user.then([&] { importFrom(csv); });
    run();
    EXPECT_NE(lastMessage().find("Line 5: First Name holds the character"), std::string::npos)
        << lastMessage();
    EXPECT_EQ(lastMessage().find("Line 2"), std::string::npos) << lastMessage();
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Adams/Holes", "王/西游记",
                                                     "Kowalski/Pan Tadeusz", "الأحمد/الأيام"}));
}

TEST_F(SpreadsheetTest, RowsThatCannotBeTakenAreNamedByLineAndNothingIsWrittenUntilAdd) {
    start({{"Adams", "Jo", "Holes"}});
    write(csv,
          "Last Name,First Name,Title,Date,Score\n"
          "Young,Jo,Holes,2026-03-04,10\n"
          "Baker,Al,Wonder,31/02/2026,9\n"
          "\n"
          "Cole,Cy,\"A title\n"
          "over two lines\",,\n"
          "Dunn,Di," +
              std::string(46, 'x') +
              ",,\n"
              "李,Li,Tea,,\n"
              "王芳,Fang,Tea,,\n"
              "Ford,Jo\xE2\x80\x8Bn,Tea,,\n"
              "Evans,Eve,\"Stars, \"\"and\"\" more\",12/1/2026,\n");
    // The characters a class file cannot store are named as the typed one is: by themselves,
    // or by their names when they show no ink.
    const std::string summary =
        csv +
        " holds 2 entries to add to the class.\n"
        "7 rows cannot be taken and are left out:\n"
        "Line 3: the date \"31/02/2026\" is not a date.\n"
        "Line 4: the row is empty.\n"
        "Line 5: Title holds a line break.\n"
        "Line 7: Title is 46 characters long; it holds at most 45.\n"
        "Line 8: Last Name holds the character \"\xE6\x9D\x8E\" that a class file cannot "
        "store.\n"
        "Line 9: Last Name holds the characters \"\xE7\x8E\x8B\" and \"\xE8\x8A\xB3\" that a "
        "class file cannot store.\n"
        "Line 10: First Name holds the character ZERO WIDTH SPACE that a class file cannot "
        "store.\n"
        "Columns skipped, as their names are not those of an entry's fields: Score.\n"
        "Add the 2 entries now? Undo takes the whole import back.";
    const std::size_t before = records().size();
    user.then([&] { importFrom(csv, rt::Button::Cancel); });
    user.then([&] {
        EXPECT_EQ(lastMessage(), summary);
        EXPECT_EQ(records().size(), before);
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"});
        importFrom(csv);
    });
    run();
    EXPECT_EQ(lastMessage(), summary);
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Adams/Holes", "Young/Holes",
                                                     "Evans/Stars, \"and\" more"}));
    const std::vector<LDQRecord> all = records();
    EXPECT_EQ(all.back().DATE.str(), std::to_string(rt::dayNumber(2026, 12, 1)));
    EXPECT_EQ(all[all.size() - 2].DATE.str(), std::to_string(rt::dayNumber(2026, 3, 4)));
}

// Rosters as other programs write them: names only, in each character set and separator.
struct Roster {
    const char* what;
    const char* bytes;
};
const Roster kRosters[] = {
    {"semicolons, UTF-8 with a mark, CR LF",
     "\xEF\xBB\xBFlast name;FIRST NAME\r\nZoë;Ann\r\nYoung;Bo\r\n"},
    {"tabs, Windows-1252, no last line break", "LastName\tFirstName\nZo\xEB\tAnn\nYoung\tBo"},
    {"commas, blanks around the names", " Last Name , First Name \nZoë,Ann\nYoung,Bo\n"},
};

TEST_F(SpreadsheetTest, ARosterImportsAndIsOneStepOfUndoAndRedo) {
    for (const Roster& r : kRosters) {
        SCOPED_TRACE(r.what);
        if (&r != kRosters) restart();
        start({{"Adams", "Jo", "Holes"}});
        write(csv, r.bytes);
        const std::vector<std::string> imported{"Adams, Jo (Holes)", "Young, Bo ()", "Zoë, Ann ()"};
        user.then([&] { importFrom(csv); });
        user.then([&] {
            EXPECT_THAT(lastMessage(), HasSubstr(" holds 2 entries to add to the class.\nAdd"));
            EXPECT_EQ(rows(), imported);
            user.click(rt::buttonOf(MainFeq::BOOKUNDO));
        });
        user.then([&] {
            EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"});
            EXPECT_EQ(liveNames(), std::vector<std::string>{"Adams/Holes"});
            EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKUNDO)));
            user.click(MainFeq::BOOKREDO);
        });
        user.then([&] { EXPECT_EQ(rows(), imported); });
        run();
        EXPECT_EQ(liveNames(), (std::vector<std::string>{"Adams/Holes", "Zoë/", "Young/"}));
    }
}

struct NotASpreadsheet {
    const char* what;
    std::string bytes;
    const char* why;
};
const NotASpreadsheet kNotSpreadsheets[] = {
    {"a picture", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
     "it holds binary data, not text."},
    {"a table of other columns", "Name,Book\nAdams,Holes\n",
     "its first line names no Last Name or First Name column."},
    {"an empty file", "", "it has no header row."},
};

TEST_F(SpreadsheetTest, AFileThatIsNotASpreadsheetOfEntriesIsRefusedAndNothingChanges) {
    start({{"Adams", "Jo", "Holes"}});
    const std::size_t before = records().size();
    for (const NotASpreadsheet& n : kNotSpreadsheets) {
        user.then([&] {
            write(csv, n.bytes);
            importFrom(csv, rt::Button::Ok);
        });
        user.then([&] {
            EXPECT_THAT(lastMessage(),
                        HasSubstr(csv +
                                  " cannot be imported.\nIt is not a spreadsheet file (CSV) "
                                  "that Scrivelander can read: " +
                                  n.why))
                << n.what;
            EXPECT_THAT(lastMessage(), HasSubstr("\nNothing has been added to the class."))
                << n.what;
            EXPECT_EQ(records().size(), before) << n.what;
        });
    }
    run();
    EXPECT_EQ(liveNames(), std::vector<std::string>{"Adams/Holes"});
}

// A spreadsheet program opens the exported file, saves it in its own format, and writes it out as
// CSV again (its own way: no mark, LF line breaks, every text quoted): the import of that file
// holds every entry field for field.
TEST_F(SpreadsheetTest, ASpreadsheetProgramsOwnFormatAndBackKeepsEveryField) {
    using testing_support::quoted;
    if (!testing_support::onPath("soffice"))
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; scripts/deps installs it";
    Entry zoe{"Zoë",
              "Ana Marí"
              "a",
              "He said \"no\", then left",
              "Unit 1",
              "Müller",
              "First line.\r\nSecond; \"quoted\", line.",
              "Good, thorough.\r\nRead more."};
    zoe.grade = "A";
    zoe.date = "72687";
    Entry adams{"Adams", "Jo", "=1+1", "Unit 2", "-", "@SUM(A1)"};
    adams.grade = "B+";
    adams.date = "82000";
    const std::vector<Entry> entries{zoe, adams, {"O'Brien", "Seán", "Café, crème"}};
    start(entries);
    const std::string folder = files_.file("office");
    const std::string back = folder + "/back/entries.csv";
    const auto office = [&](const std::string& to, const std::string& file, const char* out) {
        return "soffice -env:UserInstallation=file://" + folder + "/profile --headless " +
               "--infilter=CSV:44,34,76,1,,0,true,true --convert-to " + quoted(to) + " --outdir " +
               quoted(folder + "/" + out) + " " + quoted(file) + " >/dev/null 2>&1";
    };
    user.then([&] { exportTo(csv); });
    user.then([&] {
        ASSERT_EQ(std::system(office("ods", csv, "ods").c_str()), 0);
        ASSERT_EQ(std::system(office("csv:Text - txt - csv (StarCalc):44,34,76,1",
                                     folder + "/ods/entries.ods", "back")
                                  .c_str()),
                  0);
        ASSERT_NE(bytesOf(back), bytesOf(csv)) << "the spreadsheet program wrote it its own way";
        importFrom(back);
    });
    run();
    const std::vector<LDQRecord> all = records();
    for (const Entry& e : entries) {
        std::vector<LDQRecord> same;
        for (const LDQRecord& r : all)
            if (r.DELETED == 0 && r.LASTNAME.str() == e.last) same.push_back(r);
        ASSERT_EQ(same.size(), 2u) << e.last << ": the entry and the one imported";
        const LDQRecord& a = same[0];
        const LDQRecord& b = same[1];
        EXPECT_EQ(b.FIRSTNAME.str(), a.FIRSTNAME.str()) << e.last;
        EXPECT_EQ(b.TITLE.str(), a.TITLE.str()) << e.last;
        EXPECT_EQ(b.AUTHOR.str(), a.AUTHOR.str()) << e.last;
        EXPECT_EQ(b.CHAPTER.str(), a.CHAPTER.str()) << e.last;
        EXPECT_EQ(b.DATE.str(), a.DATE.str()) << e.last;
        EXPECT_EQ(b.GRADE.str(), a.GRADE.str()) << e.last;
        EXPECT_EQ(b.REPORT.str(), a.REPORT.str()) << e.last;
        EXPECT_EQ(b.COMMENTS.str(), a.COMMENTS.str()) << e.last;
    }
}

}  // namespace
