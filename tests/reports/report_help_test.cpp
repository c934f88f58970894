// Every listing of the reports' table is in the help's list of reports, by the name the Reports
// menu gives it.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <string>

#include "reports/reports.h"
#include "resources/resources.h"

namespace {

TEST(ReportHelp, EveryListingHasItsEntryInTheHelpsListOfReports) {
    QFile file(res::helpDocument);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << res::helpDocument;
    const QString html = QString::fromUtf8(file.readAll());
    const qsizetype from = html.indexOf("<a name=\"reports\">");
    const qsizetype to = html.indexOf("<a name=", from + 1);
    ASSERT_GE(from, 0) << "the help has a section on reports";
    const QString reports = html.mid(from, to - from);
    for (const ReportRow& row : reportRows()) {
        const QString entry = "<li><b>" + QString::fromUtf8(row.name) + "</b>:";
        EXPECT_TRUE(reports.contains(entry)) << entry.toStdString();
    }
}

}  // namespace
