/*
 * Makes the class files the benchmarks open and keeps them in one temporary folder. A request for
 * a size and version goes to a cache first; on a miss, writeFile fills the global record LDQ with
 * generated entries and adds them through a driver::File of its own. freshCopy hands out separate
 * copies of the version 1 files. The folder is created at the first need and removed by
 * removeWorkFolder or at normal exit, after which the cached paths lead nowhere. A failure to make
 * a file prints a message and ends the process with status 2.
 */
#include "bench/data_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>

#include "browse/globals.h"
#include "browse/main_window.h"
#include "data/ledgerquill.h"
#include "platform/driver/collator.h"
#include "platform/runtime/error.h"

namespace bench {
namespace {

// A small deterministic generator, so every run and every machine writes the same files.
class Random {
public:
    // The seed must not be 0: the shifts and exclusive ors in next would then give 0 for ever.
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        // Each step works on the result of the one before, so their order is part of the sequence;
        // changing it changes the contents of the generated files.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Gives 0 to n - 1, and n must not be 0. The remainder favours small values very slightly,
    // which does not matter for lists this short.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // N comes from the array itself, so adding or removing an item in a list changes which item a
    // given draw picks, and with it the generated entries.
    template <std::size_t N>
    const char* pick(const char* const (&items)[N]) {
        return items[below(N)];
    }

private:
    // The whole state of the generator. Every draw advances it, so an extra draw anywhere in
    // writeFile shifts all values after it.
    std::uint64_t state_;
};

// The longest name here, with the longest first name and a space, makes an author of 11 + 1 + 12 =
// 24 characters, exactly the width csv_floor.c gives that column. A longer name would not fit
// there.
constexpr const char* kLastNames[] = {
    "Adams",      "Baker",     "Clark",     "Davis",     "Evans",     "Foster",    "Garcia",
    "Harris",     "Irving",    "Jackson",   "King",      "Lopez",     "Martin",    "Nelson",
    "Owens",      "Parker",    "Quinn",     "Roberts",   "Smith",     "Turner",    "Underwood",
    "Vasquez",    "Walker",    "Young",     "Zimmerman", "Allen",     "Brooks",    "Campbell",
    "Dixon",      "Edwards",   "Fisher",    "Gray",      "Hughes",    "Ingram",    "Jenkins",
    "Kelly",      "Lewis",     "Morgan",    "Nguyen",    "Ortiz",     "Price",     "Reed",
    "Sanders",    "Thompson",  "Ulrich",    "Vaughn",    "Ward",      "Xiong",     "Yates",
    "Zhang",      "Alvarez",   "Bennett",   "Coleman",   "Diaz",      "Ellis",     "Flores",
    "Griffin",    "Hayes",     "Jordan",    "Kim",       "Long",      "Murphy",    "Norris",
    "O'Brien",    "Patel",     "Ramirez",   "Russell",   "Stewart",   "Torres",    "Wagner",
    "Watson",     "Wright",    "Bailey",    "Cooper",    "Cox",       "Howard",    "Hunter",
    "Mason",      "Myers",     "Perry",     "Powell",    "Rivera",    "Rogers",    "Ross",
    "Sullivan",   "Warren",    "Webb",      "Wells",     "Holloway",  "Abernathy", "Blackwood",
    "Castellano", "Delacroix", "Fairbanks", "Gutierrez", "Hawthorne", "Kowalski",  "Lindqvist",
    "McAllister", "Okonkwo",   "Pemberton", "Rasmussen", "Schneider", "Takahashi", "Van der Berg",
    "Whitaker",   "Yamamoto",  "Armstrong", "Barnes",    "Carter",    "Dunn",      "Fleming",
    "Gibson",     "Hart",      "Jennings",  "Knight",    "Lambert",   "Marshall",  "Newman",
    "Oliver",     "Palmer",    "Richards",  "Shaw",      "Tucker",    "Walsh",     "Bishop",
    "Chambers",   "Daniels",   "Ferguson",  "Graham",    "Hamilton",  "Lawson",    "Mendoza",
    "Nichols",    "Pearson",   "Reynolds",  "Simmons",   "Stone",     "Wheeler",   "Wolfe",
    "Burke",      "Carroll",   "Douglas",   "Fox",       "Gordon",    "Harper",    "Lane",
    "Moss",
};
constexpr const char* kFirstNames[] = {
    "Jo",        "Emma",      "Liam",     "Olivia",   "Noah",     "Ava",         "Elijah",
    "Sophia",    "James",     "Isabella", "Lucas",    "Mia",      "Mason",       "Amelia",
    "Ethan",     "Harper",    "Logan",    "Evelyn",   "Aiden",    "Abigail",     "Jackson",
    "Emily",     "Sebastian", "Ella",     "Jack",     "Scarlett", "Owen",        "Grace",
    "Samuel",    "Chloe",     "Henry",    "Victoria", "Wyatt",    "Riley",       "Leo",
    "Aria",      "Julian",    "Lily",     "Levi",     "Aubrey",   "Isaac",       "Zoey",
    "Gabriel",   "Penelope",  "Anthony",  "Layla",    "Dylan",    "Nora",        "Lincoln",
    "Hannah",    "Thomas",    "Addison",  "Charles",  "Eleanor",  "Christopher", "Stella",
    "Jaxon",     "Natalie",   "Maverick", "Zoe",      "Josiah",   "Leah",        "Isaiah",
    "Hazel",     "Andrew",    "Violet",   "Joshua",   "Aurora",   "Nathan",      "Savannah",
    "Caleb",     "Audrey",    "Ryan",     "Brooklyn", "Adrian",   "Bella",       "Miles",
    "Claire",    "Eli",       "Skylar",   "Nolan",    "Lucy",     "Christian",   "Paisley",
    "Aaron",     "Everly",    "Cameron",  "Anna",     "Ezekiel",  "Caroline",    "Colton",
    "Nova",      "Luca",      "Genesis",  "Landon",   "Emilia",   "Hunter",      "Kennedy",
    "Jonathan",  "Samantha",  "Santiago", "Maya",     "Axel",     "Willow",      "Easton",
    "Kinsley",   "Cooper",    "Naomi",    "Jeremiah", "Aaliyah",  "Angel",       "Elena",
    "Roman",     "Sarah",     "Connor",   "Ariana",   "Jameson",  "Allison",     "Robert",
    "Gabriella", "Greyson",   "Alice",
};
// The longest title the three lists can form is "Journey to the Whispering Lighthouse", 36
// characters, within the 45 that csv_floor.c gives a title.
constexpr const char* kTitleStarts[] = {
    "The",
    "A",
    "My",
    "Our",
    "The Last",
    "The Secret",
    "The Little",
    "The Great",
    "Beyond the",
    "Return to the",
    "Under the",
    "Journey to the",
    "Song of the",
    "Tales of the",
    "Shadow of the",
};
constexpr const char* kTitleAdjectives[] = {
    "Silver",     "Hidden",  "Lost",     "Forgotten", "Brave",  "Quiet",   "Wild",
    "Golden",     "Broken",  "Midnight", "Crimson",   "Frozen", "Painted", "Wandering",
    "Whispering", "Endless", "Tiny",     "Ancient",   "Clever", "Stolen",
};
constexpr const char* kTitleNouns[] = {
    "Lantern",    "River",   "Garden",  "Mountain", "Island",  "Dragon", "Castle",  "Forest",
    "Lighthouse", "Compass", "Orchard", "Bridge",   "Kingdom", "Meadow", "Library", "Storm",
    "Feather",    "Harbor",  "Wolf",    "Star",     "Key",     "Map",    "Clock",   "Voyage",
    "Winter",     "Summer",  "Canyon",  "Desert",   "Tower",   "Wish",
};
constexpr const char* kWords[] = {
    "the",
    "story",
    "is",
    "about",
    "a",
    "girl",
    "boy",
    "who",
    "finds",
    "an",
    "old",
    "map",
    "in",
    "her",
    "his",
    "grandmother's",
    "attic",
    "and",
    "sets",
    "out",
    "to",
    "discover",
    "where",
    "it",
    "leads",
    "along",
    "way",
    "they",
    "meet",
    "friends",
    "learn",
    "that",
    "courage",
    "means",
    "being",
    "afraid",
    "but",
    "going",
    "on",
    "anyway",
    "I",
    "liked",
    "part",
    "when",
    "main",
    "character",
    "had",
    "choose",
    "between",
    "family",
    "home",
    "adventure",
    "author",
    "describes",
    "forest",
    "so",
    "well",
    "could",
    "almost",
    "smell",
    "pine",
    "trees",
    "ending",
    "was",
    "surprising",
    "because",
    "never",
    "expected",
    "villain",
    "help",
    "them",
    "would",
    "recommend",
    "this",
    "book",
    "anyone",
    "likes",
    "mysteries",
    "dragons",
    "history",
    "science",
    "animals",
    "friendship",
    "problem",
    "solved",
    "by",
    "working",
    "together",
    "chapter",
    "twelve",
    "my",
    "favorite",
    "scene",
    "river",
    "storm",
    "night",
    "lesson",
    "important",
    "kind",
    "others",
    "even",
    "if",
    "different",
    "from",
    "you",
    "changed",
    "mind",
    "end",
    "felt",
    "sad",
    "happy",
    "at",
    "same",
    "time",
    "also",
    "learned",
    "new",
    "words",
    "like",
    "perseverance",
    "curiosity",
    "determination",
    "illustrations",
    "beautiful",
    "funny",
    "exciting",
    "slow",
    "beginning",
    "middle",
    "very",
    "fast",
};
constexpr const char* kCommentWords[] = {
    "Good",   "work",        "nice",  "summary", "please",    "check",  "spelling",    "more",
    "detail", "on",          "the",   "ending",  "excellent", "effort", "clear",       "ideas",
    "watch",  "punctuation", "great", "use",     "of",        "quotes", "tell",        "me",
    "what",   "you",         "think", "next",    "time",      "neat",   "handwriting",
};
// The list has to fill kChapterCount places. With fewer names the remaining pointers would be
// null, and both chapterName and writeFile would pass them on.
constexpr const char* kChapters[kChapterCount] = {
    "Adventure", "Animals", "Biography", "Classics", "Fantasy", "History",
    "Humor",     "Mystery", "Poetry",    "Science",  "Sports",  "Unit 10",
};
// The empty text stands for an entry without a grade, about one in eight.
constexpr const char* kGrades[] = {"A", "A-", "B+", "B", "B-", "C+", "C", ""};

// Words from `words` until the text is about `target` characters long.
template <std::size_t N>
std::string prose(Random& r, const char* const (&words)[N], std::size_t target) {
    // The length is checked before a word is added, so the text can pass the target by one word
    // and its separator. For a report the target is at most 559 and the longest word has 13
    // letters, so 573 characters is the limit. The closing space stays in the text.
    std::string out;
    bool sentenceStart = true;
    while (out.size() < target) {
        std::string w = r.pick(words);
        if (sentenceStart && !w.empty())
            w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
        out += w;
        // One word in nine on average ends a sentence, and the flag then makes the next word start
        // with a capital.
        sentenceStart = r.below(9) == 0;
        out += sentenceStart ? ". " : " ";
    }
    return out;
}

// Owns the work folder on the disk: whoever sets path hands over the folder with everything in it.
struct Folder {
    std::filesystem::path path;
    ~Folder() { remove(); }
    void remove() {
        if (path.empty()) return;
        // The error is received and dropped because this also runs in the destructor, where an
        // exception would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
        // An empty path marks the folder as gone, so the destructor does nothing after an explicit
        // removal.
        path.clear();
    }
};

Folder& folder() {
    // A function-local static, so it is destroyed at normal exit and also after std::exit. The
    // error exits in this file therefore clear the folder too.
    static Folder f;
    return f;
}

// Writes one complete file and closes it, so the path can be copied or opened as soon as this
// returns. The seed depends on entries, so files of different sizes do not simply begin with the
// same entries.
void writeFile(const std::string& path, std::size_t entries, int version) {
    Random r(0x5C21BE1A9D3ULL + entries);
    // A File of its own, so the window's file may stay open meanwhile; the record buffer is the
    // window's, since BUILDKEYS works on it, and gets its contents back afterwards.
    driver::File file(ledgerquillDeclaration(), &LDQ, [path] { return path; });
    LDQRecord shown;
    // Saved as raw bytes and put back the same way at the end. Nothing between the two may return
    // early, or the window would be left with the last generated entry.
    std::memcpy(static_cast<void*>(&shown), &LDQ, sizeof LDQ);
    // Keyed as the program keys a class file, so that it opens the file without asking to rebuild.
    file.setCollator(driver::desktopCollator());
    file.create(version);
    file.open();
    if (rt::errorCode() != 0) {
        std::fprintf(stderr, "cannot make %s: %s\n", path.c_str(), rt::error().c_str());
        std::exit(2);
    }
    // This record gets only its four stamps and is added ahead of the loop, so add is called
    // entries + 1 times in all.
    LDQ.clear();
    LDQ.CREATEDDATE = 81500;
    LDQ.CREATEDTIME = 3600001;
    LDQ.CHANGEDDATE = 81500;
    LDQ.CHANGEDTIME = 3600001;
    file.add();
    file.begin();
    for (std::size_t i = 0; i < entries; ++i) {
        // Needed on every turn: the first name and the chapter are sometimes not set below, and
        // would otherwise keep the values of the entry before.
        LDQ.clear();
        LDQ.LASTNAME = r.pick(kLastNames);
        if (r.below(25) != 0) LDQ.FIRSTNAME = r.pick(kFirstNames);
        std::string title = std::string(r.pick(kTitleStarts)) + " " + r.pick(kTitleAdjectives) +
                            " " + r.pick(kTitleNouns);
        LDQ.TITLE = title;
        LDQ.AUTHOR = std::string(r.pick(kFirstNames)) + " " + r.pick(kLastNames);
        if (r.below(20) != 0) LDQ.CHAPTER = kChapters[r.below(kChapterCount)];
        LDQ.REPORT = prose(r, kWords, 440 + r.below(120));
        LDQ.COMMENTS = prose(r, kCommentWords, 80 + r.below(40));
        // Days 81500 to 82199, which are 17 February 2024 to 16 January 2026 in the day count of
        // csv_floor.c. The date field holds the number as text, the stamps hold it as an integer.
        const auto day = static_cast<std::int32_t>(81500 + r.below(700));
        LDQ.DATE = std::to_string(day);
        LDQ.GRADE = r.pick(kGrades);
        LDQ.CREATEDDATE = day;
        LDQ.CREATEDTIME = static_cast<std::int32_t>(3000000 + r.below(3000000));
        // Up to 29 days after the creation date, so the change is never dated on an earlier day.
        LDQ.CHANGEDDATE = day + static_cast<std::int32_t>(r.below(30));
        LDQ.CHANGEDTIME = static_cast<std::int32_t>(3000000 + r.below(3000000));
        // Comes after all fields are set and before the add, so that the keys belong to the entry
        // being stored.
        BUILDKEYS();
        file.add();
        if (rt::errorCode() != 0) {
            std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), rt::error().c_str());
            std::exit(2);
        }
    }
    file.commit();
    file.close();
    std::memcpy(static_cast<void*>(&LDQ), &shown, sizeof LDQ);
}

}  // namespace

// Wraps around, so a caller may pass a running counter.
const char* chapterName(std::size_t i) {
    return kChapters[i % kChapterCount];
}

const std::string& workFolder() {
    // The initialiser runs once, at the first call, and later calls return the same path.
    static const std::string path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "scrivelander-bench-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so pattern holds the real name only
        // after the call.
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        // Recorded at once, so that the folder has an owner before any file is written into it.
        folder().path = pattern;
        return pattern;
    }();
    return path;
}

// Call this after the last use of any path from here: workFolder and the cache of
// dataFileOfVersion keep returning their old paths and do not make the folder or files again.
void removeWorkFolder() {
    folder().remove();
}

const std::string& dataFile(std::size_t entries) {
    return dataFileOfVersion(entries, 1);
}

const std::string& dataFileOfVersion(std::size_t entries, int version) {
    // References to the paths stay valid as more files are added, because std::map does not move
    // its elements.
    static std::map<std::pair<std::size_t, int>, std::string> files;
    auto it = files.find({entries, version});
    if (it != files.end()) return it->second;
    // Version 1 has no suffix: 100 entries give class-100.svl, and in version 2 class-100-v2.svl.
    const std::string path = workFolder() + "/class-" + std::to_string(entries) +
                             (version == 1 ? "" : "-v" + std::to_string(version)) + ".svl";
    // The same seed for both versions: the same entries.
    writeFile(path, entries, version);
    // Entered only after writeFile has returned, so the cache names finished files only. Every
    // caller with the same pair gets the same file; a benchmark that changes its file should take
    // a freshCopy.
    return files.emplace(std::pair{entries, version}, path).first->second;
}

// An existing copy of the same name is overwritten, so copies in use at the same time need
// different names.
std::string freshCopy(std::size_t entries, const std::string& name) {
    const std::string& from = dataFile(entries);
    const std::string to = workFolder() + "/" + name;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    // On the disk before anything is timed, as a class file is long before it is saved to: a
    // copy of 100,000 entries still being written back would slow whichever sync came next.
    const int fd = ::open(to.c_str(), O_RDONLY);
    // fsync works on the file, not on what this descriptor wrote, so a descriptor opened for
    // reading is enough to flush the copy.
    if (fd < 0 || ::fsync(fd) != 0) {
        std::fprintf(stderr, "cannot write %s to the disk\n", to.c_str());
        std::exit(2);
    }
    ::close(fd);
    return to;
}

}  // namespace bench
