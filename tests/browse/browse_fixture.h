#pragma once
// A scripted teacher at the main window, over a data file the test makes, checked afterwards
// through the driver.

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup.h"
#include "browse/globals.h"
#include "browse/main_window.h"
#include "browse/queues.h"
#include "common/equates.h"
#include "common/settings.h"
#include "data/ledgerquill.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/window.h"
#include "platform/testing/fault_env.h"
#include "preview/equates.h"
#include "reports/reports.h"
#include "tests/support/entries.h"
#include "tests/support/scripted_test.h"

namespace testing_support {

class BrowseTest : public ScriptedTest {
protected:
    BrowseTest() {
        initGlobals();
        initQueues();
        path = files_.file("class.svl");
        closeSplash();
    }

    // The Reports menu's item of the report of that name ("Print by Student").
    static MainFeq reportItem(std::string_view name) {
        const std::span<const ReportRow> rows = reportRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (name == rows[i].name) return MainFeq::FIRSTREPORT + static_cast<int>(i);
        ADD_FAILURE() << "no report is named " << name;
        return MainFeq::NONE;
    }

    // The program as it is at its next start: globals and queues as new, the splash to pass.
    void restart() {
        initGlobals();
        initQueues();
        closeSplash();
    }

    // The splash greets every start; a click closes it.
    void closeSplash() {
        user.then([&] { user.mouse(rt::Key::MouseLeft); });
    }

    // Writes a data file (of the first version unless told): the header record, then the entries
    // in order, keys built as a save builds them.
    void makeFile(const std::vector<Entry>& entries, const std::string& at = {}, int version = 1) {
        LEDGERQUILLFILE = at.empty() ? path : at;
        LEDGERQUILL.create(version);
        ASSERT_EQ(rt::errorCode(), 0) << rt::error();
        LEDGERQUILL.open();
        LDQ.clear();
        LDQ.CREATEDDATE = 80000;
        LDQ.CHANGEDDATE = 80000;
        LEDGERQUILL.add();
        for (const Entry& e : entries) {
            fill(LDQ, e);
            BUILDKEYS();
            LEDGERQUILL.add();
        }
        LEDGERQUILL.close();
        LEDGERQUILLFILE.clear();
        LDQ.clear();
    }

    // The next start opens `file`.
    void remember(const std::string& file) { writeSetting(SETTING::CURRENTFILE, file); }

    // Every record of the file in physical order, the header included. The record buffer, which
    // the window shows, is left as it was.
    std::vector<LDQRecord> records(const std::string& at = {}) {
        std::vector<LDQRecord> out;
        const LDQRecord shown = LDQ;
        LEDGERQUILLFILE = at.empty() ? path : at;
        const bool wasOpen = LEDGERQUILL.isOpen();
        if (!wasOpen) LEDGERQUILL.open(driver::kReadOnlyDenyNone);
        LEDGERQUILL.set();
        for (LEDGERQUILL.next(); rt::errorCode() == 0; LEDGERQUILL.next()) out.push_back(LDQ);
        if (!wasOpen) LEDGERQUILL.close();
        LDQ = shown;
        return out;
    }

    // Last names of the live entries (not flagged), in physical order.
    std::vector<std::string> liveNames(const std::string& at = {}) {
        std::vector<std::string> out;
        auto all = records(at);
        for (std::size_t i = 1; i < all.size(); ++i)
            if (all[i].DELETED == 0)
                out.push_back(all[i].LASTNAME.str() + "/" + all[i].TITLE.str());
        return out;
    }

    // Runs the main window over the test's file until the script exits.
    void run() {
        user.then([&] { user.click(MainFeq::FILEEXIT); });
        DISPLAYLEDGERQUILL();
    }
    void start(const std::vector<Entry>& entries) {
        makeFile(entries);
        remember(path);
    }

    std::vector<std::string> rows() const { return user.rows(MainFeq::BOOKLIST); }
    std::vector<std::string> tabs() const { return user.tabs(MainFeq::SHEET); }
    rt::Window& window() const { return *rt::currentWindow(); }
    // Picks the tab with this text.
    void pickTab(const std::string& text) {
        const auto t = tabs();
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i] == text)
                return user.click(
                    window().tabAt(static_cast<int>(MainFeq::SHEET), static_cast<int>(i) + 1));
        ADD_FAILURE() << "no tab " << text;
    }
    void pickLetter(char letter) { user.click(MainFeq::A + (letter - 'A')); }

    // Leaves a report's preview by Exit once it shows, letting the progress window's clock tick
    // until then; counts the previews left so.
    rt::ScriptedUser::Step leavePreview() {
        return [this] {
            const std::string caption = user.caption();
            if (caption == "Generating Report") {
                user.advance(10);
                user.thenFirst(leavePreview());
            } else if (caption == "Report Preview") {
                ++previews;
                user.click(PreviewFeq::EXIT);
            }
        };
    }
    int previews = 0;

    std::string path;
};

}  // namespace testing_support
