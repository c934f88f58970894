// The preview on its own, over page files the test writes: what it answers, when it does not
// open, the grid as the window changes size, values out of range on every path, and pages that
// cannot be read.

#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/request.h"
#include "platform/qt/internal/widgets.h"
#include "platform/qt/internal/window_impl.h"
#include "platform/runtime/page_file.h"
#include "preview/equates.h"
#include "preview/preview.h"
#include "tests/support/scripted_test.h"

namespace {

namespace fs = std::filesystem;

class PreviewWindowTest : public testing_support::ScriptedTest {
public:
    // Writes `count` Letter pages, each saying its number, and queues them.
    void pages(int count) {
        for (int i = 1; i <= count; ++i) {
            rt::PageFile page;
            page.width = 8500;
            page.height = 11000;
            rt::PageItem text;
            text.box = {1000, 1000, 3000, 200};
            text.clip = text.box;
            text.text = "Page " + std::to_string(i);
            text.face = "Arial";
            text.points = 10;
            page.items.push_back(text);
            const std::string path = files_.file("page" + std::to_string(i) + ".svp");
            ASSERT_TRUE(rt::writePageFile(path, page)) << rt::error();
            queuePath(path);
        }
    }
    std::string file(const std::string& name) { return files_.file(name); }
    void queuePath(const std::string& path) {
        queue.clearBuffer();
        queue.buffer().PRINTPREVIEWIMAGE = path;
        queue.add();
    }
    std::string pagePath(int i) {
        return queue.get(static_cast<std::size_t>(i)), queue.buffer().PRINTPREVIEWIMAGE.str();
    }

    static rt::Window& window() { return *rt::currentWindow(); }
    static QWidget* widgetOf(rt::AnyControl feq) {
        auto* c = window().impl().find(feq);
        return c ? c->widget.data() : nullptr;
    }
    static bool shown(rt::AnyControl feq) {
        QWidget* w = widgetOf(feq);
        return w && w->isVisible();
    }
    // The run-time controls of the grid there are now.
    static std::vector<int> gridControls() {
        std::vector<int> out;
        for (int feq = static_cast<int>(PreviewFeq::FIRSTFRAME); feq <= 1000; ++feq)
            if (window().exists(feq)) out.push_back(feq);
        return out;
    }
    // The grid's cells now: each frame with its image, at most 100, each shown one in its place.
    void expectSoundGrid(const std::string& where) {
        SCOPED_TRACE(where);
        const std::vector<int> controls = gridControls();
        const std::size_t cells = controls.size() / 2;
        EXPECT_LE(cells, 100u);
        for (std::size_t i = 0; i < cells; ++i) {
            EXPECT_EQ(controls[i], static_cast<int>(PreviewFeq::FIRSTFRAME + static_cast<int>(i)));
            EXPECT_EQ(controls[cells + i],
                      static_cast<int>(PreviewFeq::FIRSTIMAGE + static_cast<int>(i)));
        }
    }

    void runPreview() {
        REPORTPREVIEW(queue, [] { return true; });
        EXPECT_FALSE(user.halted());
    }

    PrintPreviewQueue queue;
};

TEST_F(PreviewWindowTest, PrintAnswersOneAndEveryOtherWayOutTwo) {
    const struct {
        const char* how;
        std::function<void(rt::ScriptedUser&)> leave;
        int response;
    } ways[] = {
        {"Print in the menu", [](rt::ScriptedUser& u) { u.click(PreviewFeq::PRINT); },
         RequestCompleted},
        {"the Print button", [](rt::ScriptedUser& u) { u.click(rt::buttonOf(PreviewFeq::PRINT)); },
         RequestCompleted},
        {"Exit in the menu", [](rt::ScriptedUser& u) { u.click(PreviewFeq::EXIT); },
         RequestCancelled},
        {"the Exit button", [](rt::ScriptedUser& u) { u.click(rt::buttonOf(PreviewFeq::EXIT)); },
         RequestCancelled},
        {"the close box", [](rt::ScriptedUser& u) { u.closeBox(); }, RequestCancelled},
    };
    pages(3);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        GLOBALRESPONSE = RequestNone;
        bool opened = false;
        user.then([&] {
            opened = window().caption() == "Report Preview";
            way.leave(user);
        });
        runPreview();
        EXPECT_TRUE(opened);
        EXPECT_EQ(GLOBALRESPONSE, way.response);
    }
}

TEST_F(PreviewWindowTest, NoPageToShowAnswersDoNotPrintWithoutOpening) {
    const struct {
        const char* what;
        std::function<void(PreviewWindowTest&)> make;
    } cases[] = {
        {"an empty queue", [](PreviewWindowTest&) {}},
        {"a first page that is missing",
         [](PreviewWindowTest& t) { t.queuePath(t.file("gone.svp")); }},
        {"a first page that is damaged",
         [](PreviewWindowTest& t) {
             t.pages(2);
             fs::resize_file(t.pagePath(1), 20);
         }},
        {"a first page of no size",
         [](PreviewWindowTest& t) {
             const std::string path = t.file("empty.svp");
             std::ofstream(path, std::ios::binary) << rt::encodePage(rt::PageFile{});
             t.queuePath(path);
             t.pages(1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        queue.free();
        c.make(*this);
        GLOBALRESPONSE = RequestCompleted;
        bool opened = false;
        user.then([&] {
            opened = true;
            user.click(PreviewFeq::PRINT);
        });
        runPreview();
        EXPECT_FALSE(opened);
        EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
    }
}

TEST_F(PreviewWindowTest, ThreeByTwoOverFivePagesHidesTheSixthCell) {
    pages(5);
    // Typed, each accepted with Enter.
    user.then([&] {
        user.replace(PreviewFeq::PAGESACROSS, "3");
        user.press(PreviewFeq::PAGESACROSS, rt::Key::Enter);
    });
    user.then([&] {
        user.replace(PreviewFeq::PAGESDOWN, "2");
        user.press(PreviewFeq::PAGESDOWN, rt::Key::Enter);
    });
    user.then([&] {
        expectSoundGrid("3 x 2");
        EXPECT_EQ(gridControls().size(), 12u);
        for (int cell = 0; cell < 5; ++cell) {
            EXPECT_TRUE(shown(PreviewFeq::FIRSTIMAGE + cell)) << cell;
            EXPECT_TRUE(shown(PreviewFeq::FIRSTFRAME + cell)) << cell;
        }
        EXPECT_FALSE(shown(PreviewFeq::FIRSTIMAGE + 5));
        EXPECT_FALSE(shown(PreviewFeq::FIRSTFRAME + 5));
        EXPECT_EQ(user.status(2), "Pages 1-5 of 5");
        EXPECT_FALSE(user.isEnabled(PreviewFeq::NEXT));
        // Cells of one row stand side by side, the second row under the first.
        const rt::Placement first = user.geometry(PreviewFeq::FIRSTIMAGE);
        const rt::Placement second = user.geometry(PreviewFeq::FIRSTIMAGE + 1);
        const rt::Placement fourth = user.geometry(PreviewFeq::FIRSTIMAGE + 3);
        EXPECT_EQ(second.y, first.y);
        EXPECT_EQ(second.x, first.x + first.width + 3);
        EXPECT_EQ(fourth.x, first.x);
        EXPECT_EQ(fourth.y, first.y + first.height + 3);
        user.click(PreviewFeq::EXIT);
    });
    runPreview();
}

TEST_F(PreviewWindowTest, AResizeRepositionsTheGridWithoutRebuildingIt) {
    pages(12);
    std::map<int, QWidget*> widgets;
    std::map<int, rt::Placement> before;
    std::vector<int> controls;
    user.then([&] { user.spinUp(PreviewFeq::PAGESACROSS); });
    user.then([&] { user.spinUp(PreviewFeq::PAGESACROSS); });
    user.then([&] { user.spinUp(PreviewFeq::PAGESDOWN); });
    user.then([&] {
        controls = gridControls();
        ASSERT_EQ(controls.size(), 12u) << "3 x 2";
        for (const rt::AnyControl feq : controls) {
            widgets[feq] = widgetOf(feq);
            before[feq] = user.geometry(feq);
        }
        window().impl().top->showNormal();
        user.resize(300, 200);
    });
    user.then([&] {
        EXPECT_EQ(gridControls(), controls) << "the same control numbers";
        int moved = 0;
        for (const rt::AnyControl feq : controls) {
            EXPECT_EQ(widgetOf(feq), widgets[feq]) << feq << " was made again";
            if (!(user.geometry(feq) == before[feq])) ++moved;
        }
        EXPECT_EQ(moved, 12) << "every cell has its place in the smaller window";
        const rt::Placement cell = user.geometry(PreviewFeq::FIRSTIMAGE + 2);
        EXPECT_LE(cell.x + cell.width, window().clientWidth());
        EXPECT_EQ(user.status(2), "Pages 1-6 of 12");
        user.click(PreviewFeq::EXIT);
    });
    runPreview();
}

TEST_F(PreviewWindowTest, AWindowTooShortForTheGridHidesItUntilThereIsRoom) {
    pages(4);
    user.then([&] { user.spinUp(PreviewFeq::PAGESDOWN); });
    user.then([&] {
        window().impl().top->showNormal();
        // The client area under the toolbar has no height left for a page.
        user.resize(400, 0);
    });
    user.then([&] {
        for (int cell = 0; cell < 2; ++cell) {
            EXPECT_FALSE(shown(PreviewFeq::FIRSTIMAGE + cell)) << cell;
            EXPECT_FALSE(shown(PreviewFeq::FIRSTFRAME + cell)) << cell;
        }
        // Paging on meanwhile is kept, the grid stays hidden.
        user.click(PreviewFeq::NEXT);
    });
    user.then([&] {
        EXPECT_FALSE(shown(PreviewFeq::FIRSTIMAGE));
        EXPECT_EQ(user.status(2), "Pages 3-4 of 4");
        user.resize(400, 300);
    });
    user.then([&] {
        for (int cell = 0; cell < 2; ++cell) {
            ASSERT_TRUE(shown(PreviewFeq::FIRSTIMAGE + cell)) << cell;
            const rt::Placement at = user.geometry(PreviewFeq::FIRSTIMAGE + cell);
            EXPECT_GT(at.width, 0);
            EXPECT_GT(at.height, 0);
        }
        user.click(PreviewFeq::EXIT);
    });
    runPreview();
}

// A value typed or stepped into a field of the preview or of one of its dialogs, and how the
// teacher leaves it.
enum class Path { Arrow, Tab, Enter, Ok, Escape, CloseBox };

struct OutOfRange {
    rt::AnyControl field;   // on the preview, or in the dialog opened by `dialog`
    rt::AnyControl dialog;  // 0: the preview's own toolbar
    const char* value;
    Path path;
};

std::string describe(const OutOfRange& c) {
    const char* paths[] = {"arrow", "Tab", "Enter", "OK", "Escape", "close box"};
    return std::to_string(c.field) + " in " + std::to_string(c.dialog) + ": \"" + c.value +
           "\" left by " + paths[static_cast<int>(c.path)];
}

std::vector<OutOfRange> outOfRangeCases() {
    std::vector<OutOfRange> out;
    const char* values[] = {"0", "11", "55", "-1", "99999", "abc"};
    struct Field {
        rt::AnyControl field, dialog;
        std::vector<Path> paths;
    };
    const Field fields[] = {
        {PreviewFeq::CURRENTPAGE,
         PreviewFeq::NONE,
         {Path::Tab, Path::Enter, Path::Escape, Path::CloseBox}},
        {PreviewFeq::PAGESACROSS,
         PreviewFeq::NONE,
         {Path::Tab, Path::Enter, Path::Escape, Path::CloseBox}},
        {PreviewFeq::PAGESDOWN,
         PreviewFeq::NONE,
         {Path::Tab, Path::Enter, Path::Escape, Path::CloseBox}},
        {JumpFeq::JUMPPAGE,
         PreviewFeq::JUMP,
         {Path::Tab, Path::Enter, Path::Ok, Path::Escape, Path::CloseBox}},
        {DisplayFeq::INPUT_PAGESACROSS,
         PreviewFeq::CHANGEDISPLAY,
         {Path::Tab, Path::Enter, Path::Ok, Path::Escape, Path::CloseBox}},
        {DisplayFeq::INPUT_PAGESDOWN,
         PreviewFeq::CHANGEDISPLAY,
         {Path::Tab, Path::Enter, Path::Ok, Path::Escape, Path::CloseBox}},
    };
    for (const Field& f : fields) {
        out.push_back({f.field, f.dialog, "", Path::Arrow});
        for (const char* v : values)
            for (Path p : f.paths) out.push_back({f.field, f.dialog, v, p});
    }
    return out;
}

TEST_F(PreviewWindowTest, NoValueOutOfRangeReachesThePageOrTheGridByAnyPath) {
    pages(10);
    const auto inRange = [this](const std::string& where) {
        SCOPED_TRACE(where);
        ASSERT_EQ(window().caption(), "Report Preview");
        const int page = std::stoi(user.fieldText(PreviewFeq::CURRENTPAGE));
        const int across = std::stoi(user.fieldText(PreviewFeq::PAGESACROSS));
        const int down = std::stoi(user.fieldText(PreviewFeq::PAGESDOWN));
        EXPECT_GE(page, 1);
        EXPECT_LE(page, 10);
        EXPECT_GE(across, 1);
        EXPECT_LE(across, 10);
        EXPECT_GE(down, 1);
        EXPECT_LE(down, 10);
        // The status bar tells the page the field shows, first of the screen.
        const std::string status = user.status(2);
        const bool one = across * down == 1 || page == 10;
        const std::string from =
            (one ? "Page " : "Pages ") + std::to_string(page) + (one ? " " : "-");
        EXPECT_EQ(status.rfind(from, 0), 0u) << status << " for page " << page;
        expectSoundGrid(where);
        EXPECT_EQ(gridControls().size(), static_cast<std::size_t>(2 * across * down));
    };
    const auto okOf = [](const OutOfRange& c) {
        return c.dialog == PreviewFeq::JUMP ? static_cast<int>(JumpFeq::OKBUTTON)
                                            : static_cast<int>(DisplayFeq::OK);
    };
    for (const OutOfRange& c : outOfRangeCases()) {
        const std::string where = describe(c);
        // The preview's own close box and Escape leave the preview: nothing is printed.
        const bool leaves = c.dialog == 0 && (c.path == Path::Escape || c.path == Path::CloseBox);
        if (c.dialog != 0) user.then([this, c] { user.click(c.dialog); });
        user.then([this, c, okOf] {
            if (c.path == Path::Arrow) {
                // One step below the bottom of the range, then past its top.
                user.spinDown(c.field);
                for (int i = 0; i < 12; ++i) user.spinUp(c.field);
                return;
            }
            user.replace(c.field, c.value);
            switch (c.path) {
                case Path::Tab:
                    return user.tabKey();
                case Path::Enter:
                    return user.press(c.field, rt::Key::Enter);
                case Path::Ok:
                    return user.click(okOf(c));
                case Path::Escape:
                    return user.press(c.field, rt::Key::Escape);
                case Path::CloseBox:
                    return user.closeBox();
                case Path::Arrow:
                    return;
            }
        });
        if (!leaves) {
            // A dialog still open (after Tab or the arrows) is left with its OK.
            user.then([this, c, where, inRange, okOf] {
                if (window().caption() == "Report Preview") {
                    inRange(where);
                    return user.click(PreviewFeq::EXIT);
                }
                user.click(okOf(c));
                user.thenFirst([this, inRange, where] {
                    inRange(where + ", then OK");
                    user.click(PreviewFeq::EXIT);
                });
            });
        }
        GLOBALRESPONSE = RequestNone;
        runPreview();
        EXPECT_EQ(GLOBALRESPONSE, RequestCancelled) << where << ": no path prints";
    }
}

TEST_F(PreviewWindowTest, PagesThatCannotBeReadShowBlankWithOneMessageEach) {
    pages(4);
    fs::resize_file(pagePath(2), 30);  // damaged
    fs::remove(pagePath(3));           // missing
    std::ofstream(pagePath(4), std::ios::binary | std::ios::trunc) << "not a page at all";
    for (int i = 0; i < 3; ++i) user.answer(rt::Button::Ok);
    user.then([&] { user.spinUp(PreviewFeq::PAGESACROSS); });
    user.then([&] { user.spinUp(PreviewFeq::PAGESDOWN); });
    user.then([&] {
        // All four on one screen: three of them blank.
        EXPECT_EQ(user.status(2), "Pages 1-4 of 4");
        for (int cell = 0; cell < 4; ++cell)
            EXPECT_TRUE(shown(PreviewFeq::FIRSTIMAGE + cell)) << cell;
        user.clickImage(PreviewFeq::FIRSTIMAGE + 1);
    });
    user.then([&] {
        EXPECT_EQ(user.status(2), "Page 2 of 4");
        user.press(PreviewFeq::CURRENTPAGE, rt::Key::PgDn);
    });
    user.then([&] { user.press(PreviewFeq::CURRENTPAGE, rt::Key::PgDn); });
    user.then([&] {
        EXPECT_EQ(user.status(2), "Page 4 of 4");
        user.clickImage(PreviewFeq::ZOOMIMAGE);
    });
    user.then([&] { user.click(PreviewFeq::EXIT); });
    runPreview();
    ASSERT_EQ(user.messages().size(), 3u) << "one for each page that cannot be read";
    for (int page = 2; page <= 4; ++page) {
        int naming = 0;
        for (const auto& m : user.messages())
            if (m.text.find(pagePath(page)) != std::string::npos) ++naming;
        EXPECT_EQ(naming, 1) << "page " << page;
    }
}

}  // namespace
