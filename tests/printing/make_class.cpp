// Writes a small class file for the tests that run the program itself: the header record, then
// eleven entries in an order that is not the order of any key, one of them with an accented
// first name (its last names in student order: Adams, Baker, Clark, Dupont, Evans, Garcia,
// Lambert, Nguyen, Okafor, Young, Zeller).
//
//     make_class FILE [MORE] [world]
//
// MORE adds that many entries "Student 0001", "Student 0002" ... after them (for a report long
// enough to watch its progress window). "world" makes a class file of the second version and
// adds ten students of other scripts (Vietnamese, Polish, Turkish, Romanian, Greek, Cyrillic,
// Chinese, Korean, Arabic, Hebrew), to look at the program with.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/ledgerquill.h"
#include "platform/runtime/error.h"
#include "tests/support/entries.h"

int main(int argc, char** argv) {
    // "world": a class file of the second version, with students of many scripts besides.
    const bool world = argc >= 3 && std::strcmp(argv[argc - 1], "world") == 0;
    if (world) --argc;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "Usage: make_class FILE [MORE] [world]\n");
        return 2;
    }
    const long more = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
    if (more < 0 || more > 100000) {
        std::fprintf(stderr, "make_class: MORE is a number from 0 to 100000\n");
        return 2;
    }
    using testing_support::Entry;
    // UTF-8, as the program holds it.
    std::vector<Entry> entries = {
        {"Nguyen", "Lan", "Hatchet", "Group B", "Paulsen", "Lost in the woods.", "Good.", 0, "B+"},
        {"Adams", "Jo", "Holes", "Group A", "Sachar", "Digging every day.", "Fine.", 0, "A"},
        {"Zeller", "Max", "Wonder", "Group A", "Palacio", "A new school.", "Kind.", 0, "A-"},
        {"Baker", "Ann", "Matilda", "Group C", "Dahl", "Books and powers.", "Yes.", 0, "B"},
        {"Okafor", "Ada", "Frindle", "Group B", "Clements", "A new word.", "Fun.", 0, "C+"},
        {"Clark", "Tom", "Smile", "Group C", "Telgemeier", "Braces.", "Ok.", 0, "B-"},
        {"Lambert", "Zoë", "Coraline", "Group A", "Gaiman", "The other mother.", "Brave.", 0, "A+"},
        {"Evans", "Sam", "Dog Man", "Group B", "Pilkey", "A police dog.", "Funny.", 0, "B"},
        {"Young", "Eli", "Ghost", "Group C", "Reynolds", "Running.", "Strong.", 0, "A"},
        {"Dupont", "Lea", "Wishtree", "Group A", "Applegate", "An old tree.", "Warm.", 0, "B+"},
        {"Garcia", "Luz", "Merci", "Group B", "Medina", "Family.", "True.", 0, "A-"},
    };
    if (world) {
        const std::vector<Entry> others = {
            {"Nguyễn", "Văn", "Dế Mèn", "Group A", "Tô Hoài", "Một chuyến phiêu lưu.", "Tốt.", 0,
             "A"},
            {"Kowalski", "Łukasz", "Pan Tadeusz", "Group A", "Mickiewicz", "Epos.", "Dobrze.", 0,
             "B"},
            {"Şahin", "Elif", "Kaşağı", "Group B", "Ömer Seyfettin", "Bir hikâye.", "İyi.", 0,
             "A-"},
            {"Ștefănescu", "Ioana", "Amintiri", "Group B", "Creangă", "Copilărie.", "Bine.", 0,
             "B+"},
            {"Παπαδόπουλος", "Αλέξανδρος", "Οδύσσεια", "Group C", "Όμηρος", "Ταξίδι.", "Καλά.", 0,
             "A"},
            {"Александрова", "Мария", "Детство", "Group C", "Толстой", "О детстве.", "Хорошо.", 0,
             "B"},
            {"王", "芳", "西游记", "Group A", "吴承恩", "取经的故事。", "很好。", 0, "A"},
            {"김", "민준", "어린 왕자", "Group B", "생텍쥐페리", "별 이야기.", "좋아요.", 0, "A-"},
            {"الأحمد", "محمد", "الأيام", "Group C", "طه حسين", "سيرة ذاتية.", "جيد.", 0, "B+"},
            {"כהן", "דוד", "סיפור פשוט", "Group A", "ש\"י עגנון", "ספר יפה מאוד.", "טוב.", 0, "A"},
        };
        entries.insert(entries.end(), others.begin(), others.end());
    }
    for (long i = 1; i <= more; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Student %04ld", i);
        entries.push_back({name, "First", "Title", "Group D", "Author", "Text.", "Ok.", 0, "B"});
    }
    LEDGERQUILLFILE = argv[1];
    LEDGERQUILL.create(world ? 2 : 1);
    if (rt::errorCode() == 0) LEDGERQUILL.open();
    if (rt::errorCode() != 0) {
        std::fprintf(stderr, "make_class: %s: %s\n", argv[1], rt::error().c_str());
        return 1;
    }
    LDQ.clear();
    LDQ.CREATEDDATE = 80000;
    LDQ.CHANGEDDATE = 80000;
    LEDGERQUILL.add();
    for (const Entry& e : entries) {
        testing_support::fill(LDQ, e);
        LDQ.DATE = "80000";
        BUILDKEYS();
        LEDGERQUILL.add();
        if (rt::errorCode() != 0) {
            std::fprintf(stderr, "make_class: %s: %s\n", argv[1], rt::error().c_str());
            return 1;
        }
    }
    LEDGERQUILL.close();
    return 0;
}
