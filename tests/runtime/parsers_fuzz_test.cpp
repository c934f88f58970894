// A bounded random-mutation fuzzer of the runtime's parsers of untrusted input: the page-file
// reader, and pictures with what is typed through them. The inputs of tests/runtime/fuzz_corpus
// and pages made here are changed at random and read; whatever the bytes, the reader gives a page
// that writes back to those very bytes or an error with an empty page, and a picture rejects what
// it cannot read or show without touching the caller's value. The sanitizer build runs the same
// cases. The seed is fixed, so a failing case can be run again; SCRIVELANDER_FUZZ_RUNS sets the
// number of cases.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/error.h"
#include "platform/runtime/page_file.h"
#include "platform/runtime/picture.h"
#include "tests/runtime/fixed_clock.h"

#ifndef SCRIVELANDER_FUZZ_CORPUS
#error "the corpus folder is given by the build"
#endif

namespace {

using rt::PageFile;
using rt::PageItem;
using rt::Picture;

int runs(int otherwise) {
    const char* text = std::getenv("SCRIVELANDER_FUZZ_RUNS");
    return text ? std::atoi(text) : otherwise;
}

std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : random_(seed) {}

    std::size_t pick(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    // A few edits of the kinds damage and hostile writers make.
    std::string mutate(std::string bytes) {
        const int edits = 1 + static_cast<int>(pick(3));
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = pick(bytes.size() + 1);
            switch (pick(7)) {
                case 0:  // a bit flipped
                    if (!bytes.empty())
                        bytes[pick(bytes.size())] ^= static_cast<char>(1 << pick(8));
                    break;
                case 1:  // a byte set to anything
                    if (!bytes.empty()) bytes[pick(bytes.size())] = static_cast<char>(pick(256));
                    break;
                case 2:  // cut short
                    bytes.resize(at);
                    break;
                case 3:  // a 32-bit field written with an extreme value
                    bytes.replace(at, std::min<std::size_t>(4, bytes.size() - at),
                                  pick(2) ? std::string("\xFF\xFF\xFF\x7F", 4)
                                          : std::string("\x00\x00\x00\x80", 4));
                    break;
                case 4:  // a run of the input repeated in place
                    if (at < bytes.size())
                        bytes.insert(at, bytes.substr(at, 1 + pick(std::min<std::size_t>(
                                                                  64, bytes.size() - at))));
                    break;
                case 5:  // a run taken out
                    if (at < bytes.size()) bytes.erase(at, 1 + pick(8));
                    break;
                default: {  // a character of the kinds a parser looks for, put in
                    constexpr std::string_view kLooked = "0123456789/-.+ <#pPsSdDnN@\t\x80\xFF";
                    bytes.insert(at, 1, kLooked[pick(kLooked.size())]);
                    break;
                }
            }
        }
        return bytes;
    }

    std::int64_t value() {
        constexpr std::int64_t kEdges[] = {0,
                                           1,
                                           -1,
                                           9,
                                           10,
                                           99,
                                           100,
                                           -100,
                                           36525,
                                           std::numeric_limits<std::int32_t>::max(),
                                           std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int64_t>::max(),
                                           std::numeric_limits<std::int64_t>::min()};
        if (pick(2)) return kEdges[pick(std::size(kEdges))];
        return static_cast<std::int64_t>(random_()) - static_cast<std::int64_t>(random_() >> 1);
    }

private:
    std::mt19937 random_;
};

// ---------------------------------------------------------------------------------------------
// Page files.

PageFile madePage() {
    PageFile page;
    page.width = 8500;
    page.height = 11000;
    PageItem text;
    text.kind = PageItem::Kind::Text;
    text.box = {500, 500, 4000, 200};
    text.clip = text.box;
    text.text = "Adams, Jo (Holes)";
    text.face = "Arial";
    text.points = 10;
    text.bold = true;
    PageItem line;
    line.kind = PageItem::Kind::Line;
    line.box = {500, 800, 7000, 0};
    line.thickness = 20;
    PageItem box;
    box.kind = PageItem::Kind::Box;
    box.box = {400, 400, 7700, 10000};
    box.fill = 0xEEEEEE;
    PageItem image;
    image.kind = PageItem::Kind::Image;
    image.box = {7000, 300, 800, 600};
    image.text = "ROZEV.BMP";
    page.items = {text, line, box, image};
    return page;
}

std::vector<std::string> pageSeeds() {
    std::vector<std::string> out = {rt::encodePage(madePage()), rt::encodePage(PageFile{})};
    for (const auto& e : std::filesystem::directory_iterator(SCRIVELANDER_FUZZ_CORPUS))
        if (e.path().extension() == ".svp") out.push_back(bytesOf(e.path()));
    return out;
}

TEST(ParsersFuzz, PageFilesReadAsAPageThatWritesBackToTheSameBytesOrAsAnErrorAndAnEmptyPage) {
    const std::vector<std::string> seeds = pageSeeds();
    ASSERT_GT(seeds.size(), 4u);
    Mutator mutator(3301);
    int read = 0;
    const int cases = runs(50000);
    for (int run = 0; run < cases && !HasFailure(); ++run) {
        const std::string& seed = seeds[static_cast<std::size_t>(run) % seeds.size()];
        // Every seed is read as it is once, the rest of the time changed.
        const std::string bytes =
            run < static_cast<int>(seeds.size()) ? seed : mutator.mutate(seed);
        PageFile page = madePage();  // what a failed read must not leave behind
        rt::setError(rt::FileNotOpen);
        if (!rt::decodePage(bytes, page)) {
            EXPECT_EQ(rt::errorCode(), rt::InvalidDataFile) << "run " << run;
            EXPECT_EQ(page.width, 0) << "run " << run;
            EXPECT_EQ(page.height, 0) << "run " << run;
            EXPECT_TRUE(page.items.empty()) << "run " << run;
            continue;
        }
        ++read;
        EXPECT_EQ(rt::errorCode(), 0) << "run " << run;
        EXPECT_LE(page.items.size(), rt::kMaxPageItems) << "run " << run;
        // A page file holds nothing but its page: what was read writes back byte for byte, but
        // for the header's reserved field, which the reader passes over.
        std::string expected = bytes;
        expected.replace(6, 2, 2, '\0');
        EXPECT_EQ(rt::encodePage(page), expected) << "run " << run;
    }
    // The unchanged seeds, at least, are pages.
    EXPECT_GE(read, 3);
}

// ---------------------------------------------------------------------------------------------
// Pictures.

struct PictureCase {
    std::string picture;
    std::string typed;
    std::int64_t value = 0;
};

std::vector<PictureCase> pictureSeeds() {
    std::vector<PictureCase> out;
    std::ifstream in(std::filesystem::path(SCRIVELANDER_FUZZ_CORPUS) / "pictures.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        PictureCase c;
        std::string value;
        std::getline(fields, c.picture, '\t');
        std::getline(fields, c.typed, '\t');
        std::getline(fields, value);
        c.value = std::stoll(value);
        out.push_back(c);
    }
    return out;
}

// A picture shows a value in its width or refuses it, reads typed text or refuses it, and never
// touches what it refused; what it reads it can show, and (but for dates, whose two-digit years
// move with the century window) reads back as the same value.
void checkPicture(const Picture& picture, const PictureCase& c, std::int64_t value, int run) {
    const std::string trace = "run " + std::to_string(run) + ", picture \"" + c.picture +
                              "\", typed \"" + c.typed + "\", value " + std::to_string(value);
    EXPECT_GE(picture.width(), 0) << trace;
    const Picture::Kind kind = picture.kind();
    const bool fixedWidth = kind == Picture::Kind::Number || kind == Picture::Kind::Pattern;

    const std::string untouched = "\x01untouched";
    std::string shown = untouched;
    if (picture.format(value, shown)) {
        if (fixedWidth) {
            EXPECT_EQ(shown.size(), static_cast<std::size_t>(picture.width())) << trace;
        }
        if (kind == Picture::Kind::String || kind == Picture::Kind::Date) {
            EXPECT_LE(shown.size(), static_cast<std::size_t>(picture.width())) << trace;
        }
    } else {
        EXPECT_EQ(shown, untouched) << trace;
    }
    shown = untouched;
    if (!picture.format(c.typed, shown)) {
        EXPECT_EQ(shown, untouched) << trace;
    }

    constexpr std::int64_t kUntouched = 0x5A5A5A5A;
    std::int64_t read = kUntouched;
    if (!picture.deformat(c.typed, read)) {
        EXPECT_EQ(read, kUntouched) << trace;
        return;
    }
    if (!fixedWidth && kind != Picture::Kind::Date) return;
    std::string again;
    ASSERT_TRUE(picture.format(read, again)) << trace << ": read " << read;
    std::int64_t back = kUntouched;
    ASSERT_TRUE(picture.deformat(again, back)) << trace << ": shown \"" << again << "\"";
    if (fixedWidth) {
        EXPECT_EQ(back, read) << trace << ": shown \"" << again << "\"";
    }
}

TEST(ParsersFuzz, PicturesRefuseWhatTheyCannotReadOrShowAndShowWhatTheyRead) {
    testing_rt::FixedClock clock(2026, 9, 14);
    const std::vector<PictureCase> seeds = pictureSeeds();
    ASSERT_GT(seeds.size(), 10u);
    Mutator mutator(4409);
    const int cases = runs(100000);
    for (int run = 0; run < cases && !HasFailure(); ++run) {
        PictureCase c = seeds[static_cast<std::size_t>(run) % seeds.size()];
        const bool asItIs = run < static_cast<int>(seeds.size());
        if (!asItIs) {
            switch (mutator.pick(3)) {
                case 0:
                    c.picture = mutator.mutate(c.picture);
                    break;
                case 1:
                    c.typed = mutator.mutate(c.typed);
                    break;
                default:
                    c.picture = mutator.mutate(c.picture);
                    c.typed = mutator.mutate(c.typed);
                    break;
            }
        }
        const Picture picture(c.picture);
        checkPicture(picture, c, asItIs ? c.value : mutator.value(), run);
        // The free functions give the width in '#' for what does not fit, never less.
        const std::string shown = rt::format(c.value, c.picture);
        if (picture.kind() == Picture::Kind::Number || picture.kind() == Picture::Kind::Pattern) {
            EXPECT_EQ(shown.size(), static_cast<std::size_t>(picture.width())) << "run " << run;
        }
    }
}

}  // namespace
