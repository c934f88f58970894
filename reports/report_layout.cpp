/*
 * Builds the declaration that the report engine prints a listing from, as plain data: fonts,
 * positions, pictures and bindings, with no printing or reading of its own. A listing's row
 * supplies a ReportLayout, reportLayout turns it into a header, one detail band and a footer, and
 * the report procedure opens its report with the result. The control numbers come from REPORTFEQ,
 * and the detail fields are bound to LDQ, so whatever entry is in that buffer when the band prints
 * is what appears.
 */
#include "reports/report_layout.h"

#include "data/ledgerquill.h"
#include "reports/equates.h"

namespace {

using K = rt::ReportControlKind;
using B = ReportLayout::Bold;
using rt::reportControl;

constexpr std::uint32_t kBlack = 0x000000;
// Equal parts read the same in either byte order; a tinted colour would have to follow the order
// colors() expects.
constexpr std::uint32_t kLightGrey = 0xE1E1E1;  // RGB 225, 225, 225

rt::Font arial(int points, bool bold = false, bool italic = false) {
    return {"Arial", points, bold, italic};
}

}  // namespace

// Called once per listing, while the band prints once per entry, so fields must be bound to
// variables and not filled with values here. The variable behind l.heading has to outlive the
// report; ONESTUDENTNAME does, being at namespace scope.
rt::ReportDeclaration reportLayout(const ReportLayout& l) {
    rt::ReportDeclaration r;
    // Five bands of 1396 take 6980 of the 7500; a sixth would need 8376.
    r.x = 1000, r.y = 2260, r.width = 6000, r.height = 7500;
    r.font = arial(10);

    // The lowest control, the heading box, ends at 604 + 635 = 1239, which is 2239 on the page and
    // 21 above the detail area. Anything placed lower would run into the first entry.
    r.header.x = 1000, r.header.y = 1000, r.header.width = 6000, r.header.height = 1333;
    r.header.controls = {
        reportControl(K::Image, REPORTFEQ::IMAGE1, "ROZEV.BMP").at(990, 21, 406, 396),
        reportControl(K::String, REPORTFEQ::STRING17, "Scrivelander")
            .at(1563, 63, 1823, 354)
            .withFont({"Impact", 22}),
        reportControl(K::String, REPORTFEQ::TITLELINE, l.TITLELINE)
            .at(3458, 167, l.titleWidth, 260)
            .withFont({"", 16, true}),
        reportControl(K::Box, REPORTFEQ::HEADINGBOX)
            .at(21, 604, 5979, 635)
            .colors(kBlack, kLightGrey),
        reportControl(K::String, REPORTFEQ::LASTNAMEHEADING, "LASTNAME")
            .at(125, 667, 938, 167)
            .trn(),
        reportControl(K::String, REPORTFEQ::FIRSTNAMEHEADING, "FIRSTNAME")
            .at(2833, 667, 1396, 167)
            .trn(),
        reportControl(K::String, REPORTFEQ::CHAPTERHEADING, "CHAPTER")
            .at(5083, 667, 813, 167)
            .right()
            .trn(),
        reportControl(K::String, REPORTFEQ::TITLEHEADING, "TITLE").at(125, 854, 1396, 167).trn(),
        reportControl(K::String, REPORTFEQ::DATEHEADING, "DATE").at(2833, 854, 1396, 167).trn(),
        reportControl(K::String, REPORTFEQ::AUTHORHEADING, "AUTHOR")
            .at(5260, 854, 635, 167)
            .right()
            .trn(),
        reportControl(K::String, REPORTFEQ::GRADEHEADING, "GRADE")
            .at(5365, 1031, 531, 167)
            .right()
            .trn(),
    };
    // Added after the list above, since that assignment replaces the whole vector. The line fills
    // the gap exactly: the title line ends at 167 + 260 = 427, and 427 + 177 = 604 is the top of
    // the box.
    if (l.heading.variable)
        r.header.controls.push_back(reportControl(K::Field, REPORTFEQ::HEADINGLINE)
                                        .at(3458, 427, 2542, 177)
                                        .withFont({"", 10, true})
                                        .use(l.heading));

    rt::BandDeclaration detail;
    // The report procedure prints the band by this number, so the two must agree.
    detail.feq = REPORTFEQ::DETAIL;
    detail.width = 6000, detail.height = 1396;
    // Keeps the right edges level: 4490 + 1396 = 5886 matches the wide author and grade, 4510 +
    // 1396 = 5906 the narrow ones.
    const int chapterX = l.wideAuthor ? 4490 : 4510;
    // Each field compares l.bold with its own value; Names matches both name fields. A new Bold
    // value needs a comparison here, or no field turns bold for it.
    detail.controls = {
        reportControl(K::Line, REPORTFEQ::LINE1).at(94, 31, 5792, 0),
        reportControl(K::Field, REPORTFEQ::LDQ_LASTNAME)
            .at(94, 104, 2010, 188)
            .pic("s30")
            .withFont({"", 10, l.bold == B::Names})
            .use(rt::bind(LDQ.LASTNAME)),
        reportControl(K::Field, REPORTFEQ::LDQ_FIRSTNAME)
            .at(2823, 94, 1396, 198)
            .pic("s20")
            .withFont({"", 10, l.bold == B::Names})
            .use(rt::bind(LDQ.FIRSTNAME)),
        reportControl(K::Field, REPORTFEQ::LDQ_CHAPTER)
            .at(chapterX, 104, 1396, 167)
            .pic("s24")
            .withFont({"", 0, l.bold == B::Chapter})
            .right()
            .use(rt::bind(LDQ.CHAPTER)),
        reportControl(K::Field, REPORTFEQ::LDQ_TITLE)
            .at(94, 302, 2573, 167)
            .pic("s30")
            .withFont({"", 0, l.bold == B::Title, true})
            .use(rt::bind(LDQ.TITLE)),
        reportControl(K::Field, REPORTFEQ::LDQ_DATE)
            .at(2823, 302, 1396, 167)
            .pic("d01")
            .withFont({"", 10, l.bold == B::Date})
            .use(rt::bind(LDQ.DATE)),
        (l.wideAuthor ? reportControl(K::Field, REPORTFEQ::LDQ_AUTHOR).at(3979, 302, 1906, 167)
                      : reportControl(K::Field, REPORTFEQ::LDQ_AUTHOR).at(4510, 302, 1396, 167))
            .pic("s24")
            .withFont({"", 0, l.bold == B::Author})
            .right()
            .use(rt::bind(LDQ.AUTHOR)),
        // Both characters of the grade: "B+" and "B-" are different grades.
        (l.wideAuthor ? reportControl(K::Field, REPORTFEQ::LDQ_GRADE).at(5688, 490, 198, 167)
                      : reportControl(K::Field, REPORTFEQ::LDQ_GRADE).at(5708, 479, 198, 167))
            .pic("s2")
            .withFont({"", 0, l.bold == B::Grade})
            .right()
            .use(rt::bind(LDQ.GRADE)),
        reportControl(K::String, REPORTFEQ::STRING19, "Report")
            .at(427, 552)
            .withFont(arial(9, true)),
        reportControl(K::TextBox, REPORTFEQ::LDQ_REPORT)
            .at(427, 750, 5063, 156)
            .withFont(arial(8, false, true))
            .use(rt::bind(LDQ.REPORT)),
        reportControl(K::String, REPORTFEQ::STRING18, "Teacher Comments")
            .at(427, 969, 1208, 198)
            .withFont(arial(9, true)),
        reportControl(K::TextBox, REPORTFEQ::LDQ_COMMENTS)
            .at(427, 1156, 5063, 167)
            .withFont(arial(8, false, true))
            .use(rt::bind(LDQ.COMMENTS)),
    };
    // Must run before the band is copied into r.details, and by reference, or the change would be
    // lost. Only the report and the comments are text boxes.
    if (l.wholeTexts)
        for (rt::ReportControl& c : detail.controls)
            if (c.kind == K::TextBox) c.grows();
    r.details = {detail};

    r.footer.x = 1000, r.footer.y = 9700, r.footer.width = 6000, r.footer.height = 198;
    r.footer.controls = {
        reportControl(K::PageNumber, REPORTFEQ::PAGECOUNT)
            .at(5250, 31, 698, 135)
            .pic("pPage <<<#p")
            .withFont(arial(8)),
    };
    return r;
}
