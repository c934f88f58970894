// Window placement kept in an INI file: round trips through a real file in the test's
// configuration folder, the maximised, minimised and fixed-frame cases, and values that are not
// numbers.

#include "common/window_placement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/ini.h"
#include "platform/runtime/window.h"
#include "tests/support/scripted_test.h"

namespace {

using Frame = rt::WindowDeclaration::Frame;

constexpr const char* kSection = "ReadingLog";
constexpr const char* kFile = "PLACES.INI";

struct Placement {
    int x, y, width, height;
    // Memberwise equality lets the tests compare all four numbers in one check.
    bool operator==(const Placement&) const = default;
};
// Google Test uses this when a comparison fails, so the message shows {30, 40, 220 x 120} instead
// of raw bytes.
std::ostream& operator<<(std::ostream& os, const Placement& p) {
    return os << "{" << p.x << ", " << p.y << ", " << p.width << " x " << p.height << "}";
}

// Reads the numbers the window has at this moment. While it is maximised these are the covering
// numbers, not the normal placement, so a test must unmaximise before comparing with saved values.
Placement placementOf(const rt::Window& w) {
    return {w.xPos(), w.yPos(), w.width(), w.height()};
}

// Only the frame varies between the tests. The position and size must stay equal to kDesigned,
// which the checks take to mean that nothing was restored.
rt::WindowDeclaration declaration(Frame frame) {
    rt::WindowDeclaration d;
    d.caption = "Reading Log";
    d.x = 20;  // where it opens when nothing is restored
    d.y = 10;
    d.width = 200;
    d.height = 100;
    d.frame = frame;
    d.modal = false;
    return d;
}

constexpr Placement kDesigned{20, 10, 200, 100};

// Fixture for the round trips: session() drives a window through restore, steps and save, while
// fileText() and writeFile() look at or prepare the same INI file from outside.
class WindowPlacementTest : public testing_support::ScriptedTest {
protected:
    std::string path() const { return rt::iniPath(kFile); }
    // Reads in binary so that line ends compare byte for byte. A file that cannot be opened gives
    // an empty string rather than a failure here.
    std::string fileText() const {
        std::ifstream in(path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void writeFile(const std::string& text) {
        rt::putIni("Other", "Kept", "1", kFile);  // makes the folder
        // Opening the stream this way truncates the file, so the entry put there a line earlier is
        // gone and the file holds exactly the given text.
        std::ofstream(path(), std::ios::binary) << text;
    }

    // Opens a window and restores its placement; the window then waits for the steps, each
    // acting on it (the toolkit settles between two steps, as it does between two events), and
    // after them saves its placement and closes.
    using Step = std::function<void(rt::Window&)>;
    void session(Frame frame, const std::vector<Step>& steps) {
        rt::Window w(declaration(frame));
        w.open();
        INIRESTOREWINDOW(kSection, kFile);
        // The window is captured by reference, which holds because the accept loop below runs the
        // steps before this function returns.
        for (const Step& step : steps) user.then([&w, step] { step(w); });
        user.then([&w] {
            // Saving has to come before the close, while the window still has a placement to
            // record.
            INISAVEWINDOW(kSection, kFile);
            w.close();
        });
        // The body is empty because the queued steps do the work. The close in the last one ends
        // the loop, so without it the test would hang.
        while (w.accept()) {
        }
    }
};

TEST_F(WindowPlacementTest, ThePlacementIsWrittenInKeyOrderAndRestored) {
    session(Frame::Resizable, {[](rt::Window& w) {
                EXPECT_EQ(placementOf(w), kDesigned);  // the first time nothing is saved
                w.setPlacement(30, 40, 220, 120);
            }});
    EXPECT_EQ(fileText(),
              "[ReadingLog]\nMaximize=No\nXPosit=30\nYPosit=40\nWidth=220\nHeight=120\n");
    session(Frame::Resizable, {[](rt::Window& w) {
                EXPECT_EQ(placementOf(w), (Placement{30, 40, 220, 120}));
                EXPECT_FALSE(w.maximized());
            }});
}

// The maximised state is set in one step and examined in the next, after the toolkit has settled.
// The file must then hold 30, 40, 220 x 120 although the window itself reports other numbers.
TEST_F(WindowPlacementTest, AMaximisedWindowSavesItsNormalPlacementAndOpensMaximisedAgain) {
    session(Frame::Resizable, {[](rt::Window& w) {
                                   w.setPlacement(30, 40, 220, 120);
                                   w.setMaximized(true);
                               },
                               [](rt::Window& w) {
                                   ASSERT_TRUE(w.maximized());
                                   // Maximised, it covers the screen.
                                   EXPECT_NE(placementOf(w), (Placement{30, 40, 220, 120}));
                               }});
    EXPECT_EQ(fileText(),
              "[ReadingLog]\nMaximize=Yes\nXPosit=30\nYPosit=40\nWidth=220\nHeight=120\n");
    session(Frame::Resizable, {[](rt::Window& w) { EXPECT_TRUE(w.maximized()); },
                               [](rt::Window& w) {
                                   EXPECT_NE(placementOf(w), (Placement{30, 40, 220, 120}));
                                   w.setMaximized(false);
                                   // Checked at once and again in the next step, so that a late
                                   // resize arriving from the toolkit would also be noticed.
                                   EXPECT_EQ(placementOf(w), (Placement{30, 40, 220, 120}));
                               },
                               [](rt::Window& w) {
                                   EXPECT_EQ(placementOf(w), (Placement{30, 40, 220, 120}));
                               }});
    EXPECT_EQ(fileText(),
              "[ReadingLog]\nMaximize=No\nXPosit=30\nYPosit=40\nWidth=220\nHeight=120\n");
}

// The window is made to differ from the file in every value: not maximised, and at 60, 70 with 300
// x 200. A save that wrote even one key would therefore change the text.
TEST_F(WindowPlacementTest, AMinimisedWindowWritesNothing) {
    const std::string before =
        "[ReadingLog]\nMaximize=Yes\nXPosit=30\nYPosit=40\nWidth=220\nHeight=120\n";
    writeFile(before);
    session(Frame::Resizable, {[this](rt::Window& w) {
                                   w.setMaximized(false);
                                   w.setPlacement(60, 70, 300, 200);
                                   // The minimising comes from the user's side and is confirmed in
                                   // the following step; without that check the test could pass on
                                   // a window that never was minimised.
                                   user.minimize();
                               },
                               [](rt::Window& w) { ASSERT_TRUE(w.minimized()); }});
    EXPECT_EQ(fileText(), before);
}

// What a window of each frame shows after restoring what the file holds.
struct RestoreCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    Frame frame;
    // With an empty text no file is written at all.
    const char* file;
    // The placement once the window is no longer maximised, even where maximized is true.
    Placement expected;
    bool maximized;
};
void PrintTo(const RestoreCase& c, std::ostream* os) {
    *os << c.name;
}

// A zero XPosit stops the whole restore, but a zero YPosit stops only the placement. Zero width or
// height does the same for a resizable frame, while a thin one ignores both: 500 x 400 in the file
// still gives 200 x 100. Text is cut to a number first, so +230.9 restores a width of 230 and
// "left" counts as zero.
const RestoreCase kRestore[] = {
    {"NothingSaved", Frame::Resizable, "", kDesigned, false},
    {"XPosit0RestoresNothingNotEvenMaximize", Frame::Resizable,
     "[ReadingLog]\nMaximize=Yes\nXPosit=0\nYPosit=40\nWidth=220\nHeight=120\n", kDesigned, false},
    {"YPosit0KeepsThePlacementButMaximises", Frame::Resizable,
     "[ReadingLog]\nMaximize=Yes\nXPosit=30\nYPosit=0\nWidth=220\nHeight=120\n", kDesigned, true},
    {"Width0KeepsThePlacement", Frame::Resizable,
     "[ReadingLog]\nMaximize=No\nXPosit=30\nYPosit=40\nWidth=0\nHeight=120\n", kDesigned, false},
    {"AFixedFrameKeepsItsDesignedSize",
     Frame::Thin,
     "[ReadingLog]\nMaximize=No\nXPosit=30\nYPosit=40\nWidth=500\nHeight=400\n",
     {30, 40, 200, 100},
     false},
    {"AFixedFrameDoesNotReadItsSize",
     Frame::Thin,
     "[ReadingLog]\nMaximize=No\nXPosit=30\nYPosit=40\n",
     {30, 40, 200, 100},
     false},
    {"NegativePositionsAreSaved",
     Frame::Resizable,
     "[ReadingLog]\nMaximize=No\nXPosit=-15\nYPosit=-5\nWidth=220\nHeight=120\n",
     {-15, -5, 220, 120},
     false},
    // Values that are not numbers read as the language converts text: leading blanks and a sign,
    // then the digits up to the first other character; none gives 0.
    {"GarbageXPositIsNotSaved", Frame::Resizable,
     "[ReadingLog]\nMaximize=Yes\nXPosit=left\nYPosit=40\nWidth=220\nHeight=120\n", kDesigned,
     false},
    {"GarbageNumbersReadTheirLeadingDigits",
     Frame::Resizable,
     "[ReadingLog]\nMaximize=No\nXPosit=35px\nYPosit=  45\nWidth=+230.9\nHeight=125 high\n",
     {35, 45, 230, 125},
     false},
    {"GarbageHeightIsNotSaved", Frame::Resizable,
     "[ReadingLog]\nMaximize=No\nXPosit=30\nYPosit=40\nWidth=220\nHeight=tall\n", kDesigned, false},
    {"MaximizeIsYesExactly",
     Frame::Resizable,
     "[ReadingLog]\nMaximize=yes\nXPosit=30\nYPosit=40\nWidth=220\nHeight=120\n",
     {30, 40, 220, 120},
     false},
    {"MaximizeWithTrailingBlanksIsYes",
     Frame::Resizable,
     "[ReadingLog]\nMaximize=Yes   \nXPosit=30\nYPosit=40\nWidth=220\nHeight=120\n",
     {30, 40, 220, 120},
     true},
    {"MaximizeBeyondTwentyCharactersIsCut",
     Frame::Resizable,
     "[ReadingLog]\nMaximize=Yes                 !\nXPosit=30\nYPosit=40\nWidth=220\nHeight=120\n",
     {30, 40, 220, 120},
     true},
};

class Restore : public WindowPlacementTest, public ::testing::WithParamInterface<RestoreCase> {};

// Restores directly without session(), since nothing needs to be saved or to wait for a step.
TEST_P(Restore, AppliesWhatTheFileHolds) {
    const RestoreCase& c = GetParam();
    if (*c.file) writeFile(c.file);
    rt::Window w(declaration(c.frame));
    w.open();
    INIRESTOREWINDOW(kSection, kFile);
    EXPECT_EQ(w.maximized(), c.maximized);
    // The maximised flag is checked first because this call clears it. Only afterwards do the
    // window's numbers show the normal placement: with YPosit=0 the window opens maximised and
    // then falls back to 20, 10, 200 x 100.
    w.setMaximized(false);
    EXPECT_EQ(placementOf(w), c.expected);
    w.close();
}

INSTANTIATE_TEST_SUITE_P(Files, Restore, ::testing::ValuesIn(kRestore),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowPlacementTest, NumbersBeyond32BitsGoToTheNearestEndWithoutWrappingAround) {
    writeFile(
        "[ReadingLog]\nMaximize=No\nXPosit=99999999999999999999\nYPosit=-99999999999999999999\n");
    // A thin frame takes its size from the declaration, so the file can do without Width and
    // Height.
    rt::Window w(declaration(Frame::Thin));
    w.open();
    INIRESTOREWINDOW(kSection, kFile);
    // The bounds are loose: a million is far beyond any screen, and the exact end value is left
    // open.
    EXPECT_GT(w.xPos(), 1000000);   // far to the right, as saved
    EXPECT_LT(w.yPos(), -1000000);  // far above
    EXPECT_EQ(w.width(), 200);
    w.close();
}

}  // namespace
