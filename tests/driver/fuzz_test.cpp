// A bounded random-mutation fuzzer of the driver's open and load: class files of both versions
// made by the driver and the inputs of tests/driver/fuzz_corpus are damaged at random (bytes
// flipped, runs zeroed or filled, the file cut short or a page copied over another) and then opened
// and read every way the program reads them. Whatever the bytes, the driver answers with a code of
// its table and never crashes; the sanitizer build runs the same cases. The seed is fixed, so a
// failing case can be run again; SCRIVELANDER_FUZZ_RUNS sets the number of cases.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include "tests/driver/driver_test_support.h"

#ifndef SCRIVELANDER_FUZZ_CORPUS
#error "the corpus folder is given by the build"
#endif

namespace {

using drivertest::EntryFile;

std::vector<std::string> seeds(const drivertest::TempDir& dir) {
    std::vector<std::string> out;
    // Files of both versions; the second's texts of several scripts, whose packed records a
    // flipped byte turns into broken UTF-8, moved end offsets or a longer head.
    for (const int version : drivertest::kVersions)
        for (int entries : {0, 3, 12}) {
            const std::string path =
                dir.file("seed" + std::to_string(entries) + "v" + std::to_string(version) + ".svl");
            EntryFile f(path, version);
            f.createOpen();
            f.add({});
            for (int i = 0; i < entries; ++i)
                f.add({.last = (version == 2 && i % 2 ? "Łukasz" : "Name") + std::to_string(i),
                       .title = (version == 2 && i % 3 ? "王芳" : "Title") + std::to_string(i),
                       .chapter = i % 2 ? "Unit 1" : "",
                       .comments = version == 2 ? "Şahin 😀" : "",
                       .deleted = static_cast<std::uint8_t>(i % 3 == 0)});
            f.file.close();
            out.push_back(drivertest::readBytes(path));
        }
    for (const auto& e : std::filesystem::directory_iterator(SCRIVELANDER_FUZZ_CORPUS))
        out.push_back(drivertest::readBytes(e.path().string()));
    return out;
}

std::string mutate(std::string bytes, std::mt19937& random) {
    auto pick = [&](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const int edits = 1 + static_cast<int>(pick(4));
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        switch (pick(6)) {
            case 0:  // a few bytes flipped anywhere
                for (int i = 0; i < 1 + static_cast<int>(pick(8)); ++i)
                    bytes[pick(bytes.size())] ^= static_cast<char>(1 + pick(255));
                break;
            case 1:  // a byte of the header, where the file's shape is described
                bytes[pick(std::min<std::size_t>(bytes.size(), 100))] =
                    static_cast<char>(pick(256));
                break;
            case 2: {  // a run zeroed or filled
                const std::size_t at = pick(bytes.size());
                const std::size_t n = std::min(bytes.size() - at, 1 + pick(20000));
                const char fill = pick(2) ? '\0' : static_cast<char>(0xFF);
                bytes.replace(at, n, n, fill);
                break;
            }
            case 3:  // cut short
                bytes.resize(pick(bytes.size()));
                break;
            case 4: {  // a page copied over another
                const std::size_t page = 16384, pages = bytes.size() / page;
                if (pages >= 2)
                    bytes.replace(pick(pages) * page, page, bytes.substr(pick(pages) * page, page));
                break;
            }
            default: {  // a 32-bit field written with an extreme value
                const std::size_t at = pick(bytes.size() >= 4 ? bytes.size() - 3 : 1);
                const char* extreme = pick(2) ? "\x7F\xFF\xFF\xFF" : "\x80\x00\x00\x00";
                for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
                    bytes[at + i] = extreme[i];
                break;
            }
        }
    }
    return bytes;
}

const std::set<int> kCodes = {0, 2, 5, 30, 32, 33, 36, 37, 46, 47, 52, 75, 90};

void expectKnownCode(const char* step, int run) {
    EXPECT_TRUE(kCodes.count(rt::errorCode()))
        << step << " at run " << run << ": " << drivertest::errorState();
}

// Everything the program does with a file it opens: the load's walk, reads by position, the
// report views, the count, one save and a rebuild when the keys differ.
void exercise(const std::string& path, int run) {
    EntryFile f(path);
    f.file.open();
    expectKnownCode("open", run);
    if (rt::errorCode() == 46) {
        f.file.build();
        expectKnownCode("build", run);
    }
    if (!f.file.isOpen()) return;
    f.file.records();
    expectKnownCode("records", run);
    f.file.begin();
    f.file.set();
    std::vector<std::int32_t> positions;
    for (int i = 0; i < 100000; ++i) {
        f.file.next();
        if (rt::errorCode() != 0) break;
        positions.push_back(f.file.position());
        EXPECT_GT(f.file.position(), 0) << "run " << run;
    }
    expectKnownCode("next", run);
    f.file.commit();
    for (std::int32_t p : positions) {
        f.file.get(p);
        expectKnownCode("get", run);
    }
    for (const auto& key : f.file.declaration().keys) {
        driver::View view(f.file, {EntryField::LASTNAME, EntryField::TITLE});
        view.setOrder(key.name);
        view.open();
        for (int i = 0; i < 100000 && rt::errorCode() == 0; ++i) view.next();
        expectKnownCode("view", run);
    }
    if (!positions.empty()) {
        f.file.begin();
        f.file.get(positions.back());
        f.rec.DELETED = 1;
        f.file.put();
        f.file.add();
        expectKnownCode("save", run);
        f.file.commit();
        f.file.rollback();
    }
    f.file.close();
}

TEST(Fuzz, DamagedFilesGetACodeOfTheTableAndNeverACrash) {
    drivertest::TempDir dir;
    const std::vector<std::string> inputs = seeds(dir);
    ASSERT_GT(inputs.size(), 3u);
    const char* runsText = std::getenv("SCRIVELANDER_FUZZ_RUNS");
    const int runs = runsText ? std::atoi(runsText) : 2000;
    std::mt19937 random(977);
    const std::string path = dir.file("fuzzed.svl");
    for (int run = 0; run < runs; ++run) {
        const std::string& seed = inputs[static_cast<std::size_t>(run) % inputs.size()];
        drivertest::writeBytes(path, mutate(seed, random));
        std::filesystem::remove(path + "-journal");
        exercise(path, run);
        if (HasFailure()) break;  // one case at a time: the first one is the one to look at
    }
}

}  // namespace
