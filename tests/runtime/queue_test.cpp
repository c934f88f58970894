#include "platform/runtime/queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/runtime/collation.h"
#include "platform/runtime/error.h"
#include "platform/runtime/text.h"

namespace {

struct Row {
    rt::Text<6> key;
    int id = 0;
};

class QueueTest : public testing::Test {
protected:
    void insert(std::string_view key, int id) {
        q_.buffer().key = key;
        q_.buffer().id = id;
        q_.add(&Row::key);
    }
    void append(std::string_view key, int id) {
        q_.buffer().key = key;
        q_.buffer().id = id;
        q_.add();
    }
    std::vector<int> ids() const {
        std::vector<int> out;
        for (std::size_t i = 1; i <= q_.records(); ++i) out.push_back(q_.row(i).id);
        return out;
    }

    rt::Queue<Row> q_;
};

TEST_F(QueueTest, InsertsAfterEqualKeys) {
    insert("b", 1);
    EXPECT_EQ(q_.pointer(), 1u);
    insert("a", 2);
    EXPECT_EQ(q_.pointer(), 1u);
    insert("b  ", 3);  // equal to "b": trailing blanks do not count
    EXPECT_EQ(q_.pointer(), 3u);
    insert("a", 4);
    EXPECT_EQ(q_.pointer(), 2u);
    insert("", 5);
    EXPECT_EQ(q_.pointer(), 1u);
    insert("c", 6);
    EXPECT_EQ(q_.pointer(), 6u);
    insert("B", 7);  // upper case sorts before lower case
    EXPECT_EQ(q_.pointer(), 2u);
    EXPECT_EQ(ids(), (std::vector<int>{5, 7, 2, 4, 1, 3, 6}));
    EXPECT_EQ(rt::errorCode(), 0);
}

TEST_F(QueueTest, AppendKeepsOrderOfArrival) {
    append("z", 1);
    append("a", 2);
    EXPECT_EQ(q_.pointer(), 2u);
    EXPECT_EQ(ids(), (std::vector<int>{1, 2}));
}

// Inserting thousands of rows in key order, with removals in between, gives exactly what a
// stable sort of the same rows gives; the queue's blocks split and empty along the way.
TEST_F(QueueTest, MatchesAStableSortOverManyInsertsAndRemovals) {
    std::mt19937 random(20260704);
    const char* kKeys[] = {"", "a", "a ", "ab", "b", "B", "ba", "é", "zz", "m", "mm", "A"};
    std::vector<Row> reference;  // in insertion order
    for (int id = 0; id < 5000; ++id) {
        Row r;
        r.key = kKeys[random() % std::size(kKeys)];
        r.id = id;
        reference.push_back(r);
        q_.buffer() = r;
        q_.add(&Row::key);
        ASSERT_EQ(rt::errorCode(), 0);
        ASSERT_EQ(q_.row(q_.pointer()).id, id) << "the inserted row is the current row";
    }
    auto byKey = [](const Row& x, const Row& y) { return x.key < y.key; };
    std::vector<Row> expected = reference;
    std::stable_sort(expected.begin(), expected.end(), byKey);
    ASSERT_EQ(q_.records(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(q_.row(i + 1).id, expected[i].id) << "position " << i + 1;

    // Remove a third at random positions, then insert more; compare again.
    for (int k = 0; k < 1700; ++k) {
        const std::size_t position = 1 + random() % q_.records();
        q_.get(position);
        ASSERT_EQ(rt::errorCode(), 0);
        q_.remove();
        ASSERT_EQ(rt::errorCode(), 0);
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(position - 1));
    }
    for (int id = 5000; id < 6500; ++id) {
        Row r;
        r.key = kKeys[random() % std::size(kKeys)];
        r.id = id;
        q_.buffer() = r;
        q_.add(&Row::key);
        // The reference: after the last row whose key is not greater.
        const auto at = std::upper_bound(expected.begin(), expected.end(), r, byKey);
        expected.insert(at, r);
    }
    ASSERT_EQ(q_.records(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        q_.get(i + 1);
        ASSERT_EQ(q_.buffer().id, expected[i].id) << "position " << i + 1;
        ASSERT_EQ(q_.pointer(), i + 1);
    }
}

TEST_F(QueueTest, GetPastTheEndIsEntryNotFoundAndLeavesTheBuffer) {
    append("a", 1);
    append("b", 2);
    q_.get(2);
    ASSERT_EQ(rt::errorCode(), 0);
    q_.buffer().id = 99;  // the buffer as the program left it
    for (std::size_t position : {std::size_t{3}, std::size_t{0}, std::size_t{1000}}) {
        q_.get(position);
        EXPECT_EQ(rt::errorCode(), 30) << position;
        EXPECT_EQ(rt::error(), "Entry Not Found");
        EXPECT_EQ(q_.buffer().id, 99) << position;
        EXPECT_EQ(q_.pointer(), 2u) << position;
    }
    q_.get(1);
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(q_.buffer().id, 1);
}

TEST_F(QueueTest, GetByKeyFindsTheFirstEqualRow) {
    insert("b", 1);
    insert("a", 2);
    insert("b", 3);
    q_.buffer().key = "b     ";
    q_.buffer().id = 0;
    q_.get(&Row::key);
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(q_.buffer().id, 1);
    EXPECT_EQ(q_.pointer(), 2u);

    q_.buffer().key = "B";  // exact match: case counts
    q_.buffer().id = 77;
    q_.get(&Row::key);
    EXPECT_EQ(rt::errorCode(), 30);
    EXPECT_EQ(q_.buffer().id, 77);
    EXPECT_EQ(q_.pointer(), 2u);
}

TEST_F(QueueTest, RemoveDeletesTheCurrentRow) {
    for (int id = 1; id <= 4; ++id) append(std::to_string(id), id);
    q_.get(2);
    q_.remove();
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(q_.records(), 3u);
    EXPECT_EQ(ids(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(q_.pointer(), 0u);
    // No current row any more: a second remove deletes nothing.
    q_.remove();
    EXPECT_EQ(rt::errorCode(), 30);
    EXPECT_EQ(q_.records(), 3u);
    // The row added last is current.
    append("5", 5);
    q_.remove();
    EXPECT_EQ(ids(), (std::vector<int>{1, 3, 4}));
    q_.get(3);
    q_.remove();
    q_.get(1);
    q_.remove();
    q_.get(1);
    q_.remove();
    EXPECT_EQ(q_.records(), 0u);
    append("6", 6);
    EXPECT_EQ(ids(), (std::vector<int>{6}));
}

TEST_F(QueueTest, PutRewritesTheCurrentRow) {
    append("a", 1);
    append("b", 2);
    q_.get(1);
    q_.buffer().id = 10;
    q_.put();
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(ids(), (std::vector<int>{10, 2}));
    q_.get(1);
    q_.remove();
    q_.put();
    EXPECT_EQ(rt::errorCode(), 30);
    EXPECT_EQ(ids(), (std::vector<int>{2}));
}

TEST_F(QueueTest, FreeEmptiesTheQueueAndKeepsTheBuffer) {
    for (int id = 1; id <= 1500; ++id) append("x", id);
    q_.buffer().id = 42;
    q_.free();
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(q_.records(), 0u);
    EXPECT_EQ(q_.pointer(), 0u);
    EXPECT_EQ(q_.buffer().id, 42);
    q_.get(1);
    EXPECT_EQ(rt::errorCode(), 30);
    insert("b", 1);
    insert("a", 2);
    EXPECT_EQ(ids(), (std::vector<int>{2, 1}));
    q_.clearBuffer();
    EXPECT_TRUE(q_.buffer().key.blank());
    EXPECT_EQ(q_.buffer().id, 0);
}

}  // namespace

namespace {

// Rows appended in bulk and sorted once stand as inserting each in key order leaves them, also
// for keys alike in their first bytes and keys that differ only by a trailing blank or a byte
// below the blank.
TEST(QueueSort, BulkSortMatchesInsertionInKeyOrder) {
    struct Row {
        rt::Text<12> key;
        int seq = 0;
    };
    const char* keys[] = {"Adams, Jo", "Adams, Jo", "Adams, Al", "Adams",
                          "Adams\x01", "Adams x",   "adams",     "Baker",
                          "",          "Adams, Jo", ", Al",      "Adams, Jz"};
    rt::Queue<Row> inserted;
    rt::Queue<Row> sorted;
    for (int round = 0; round < 3; ++round) {
        int seq = 0;
        for (const char* k : keys) {
            inserted.buffer().key = k;
            inserted.buffer().seq = round * 100 + seq;
            inserted.add(&Row::key);
            sorted.buffer() = inserted.buffer();
            sorted.add();
            ++seq;
        }
    }
    sorted.sort(&Row::key);
    ASSERT_EQ(sorted.records(), inserted.records());
    for (std::size_t i = 1; i <= inserted.records(); ++i) {
        EXPECT_EQ(sorted.row(i).key.view(), inserted.row(i).key.view()) << i;
        EXPECT_EQ(sorted.row(i).seq, inserted.row(i).seq) << i;
    }
}

}  // namespace

namespace {

struct KeyedRow {
    rt::Text<8> key;
    std::int32_t position = 0;
};

std::string randomName(std::mt19937& random) {
    static const char* kParts[] = {"Ab", "ab", "Ab ", "A", "É", "é", "", " ", "b\x01", "Abÿ"};
    std::string s = kParts[random() % std::size(kParts)];
    s += kParts[random() % std::size(kParts)];
    return s;
}

// The first row whose key equals `key`, by a walk from the front: what a lookup must answer.
std::size_t walkFind(const rt::Queue<KeyedRow>& q, const rt::Text<8>& key) {
    for (std::size_t i = 1; i <= q.records(); ++i)
        if (q.row(i).key == key) return i;
    return 0;
}
std::size_t walkPosition(const rt::Queue<KeyedRow>& q, std::int32_t position) {
    for (std::size_t i = 1; i <= q.records(); ++i)
        if (q.row(i).position == position) return i;
    return 0;
}

}  // namespace

// Bulk sorts of random names (equal starts, trailing blanks, high bytes, both cases) stand as
// inserting them one by one does; then, through inserts in key order, rows appended out of order
// at the end, removals and rewrites, looking a key up and looking a row up by its indexed field
// answer what a walk from the front answers.
TEST(QueueLookup, SortedLookupsAndTheIndexAgreeWithAWalk) {
    std::mt19937 random(1234);
    rt::Queue<KeyedRow> q, inserted;
    q.indexBy(&KeyedRow::position);
    std::int32_t next = 1;
    for (int i = 0; i < 3000; ++i) {
        q.buffer().key = randomName(random);
        q.buffer().position = next++;
        inserted.buffer() = q.buffer();
        q.add();
        inserted.add(&KeyedRow::key);
    }
    q.sort(&KeyedRow::key);
    ASSERT_EQ(q.records(), inserted.records());
    for (std::size_t i = 1; i <= q.records(); ++i)
        ASSERT_EQ(q.row(i).position, inserted.row(i).position) << i;

    for (int step = 0; step < 4000; ++step) {
        switch (random() % 6) {
            case 0:
            case 1:  // an entry saved: inserted in key order
                q.buffer().key = randomName(random);
                q.buffer().position = next++;
                q.add(&KeyedRow::key);
                break;
            case 2:  // a new entry's blank row, appended
                if (random() % 8 != 0) break;
                q.buffer().key.clear();
                q.buffer().position = next++;
                q.add();
                break;
            case 3:  // a row removed
                if (q.records() == 0) break;
                q.get(1 + random() % q.records());
                q.remove();
                break;
            case 4:  // a row rewritten, with another key or another position (late, rarely)
                if (q.records() == 0 || step < 3000 || random() % 4 != 0) break;
                q.get(1 + random() % q.records());
                if (random() % 2)
                    q.buffer().key = randomName(random);
                else
                    q.buffer().position = static_cast<std::int32_t>(1 + random() % next);
                q.put();
                break;
            default: {  // lookups
                const rt::Text<8> key = randomName(random);
                ASSERT_EQ(q.find(&KeyedRow::key, key), walkFind(q, key)) << key.str();
                const auto position = static_cast<std::int32_t>(1 + random() % next);
                ASSERT_EQ(q.positionOf(position), walkPosition(q, position)) << position;
            }
        }
        ASSERT_EQ(rt::errorCode(), 0);
    }
    // Every row can be found both ways.
    for (std::size_t i = 1; i <= q.records(); ++i) {
        ASSERT_EQ(q.find(&KeyedRow::key, q.row(i).key), walkFind(q, q.row(i).key)) << i;
        ASSERT_EQ(q.positionOf(q.row(i).position), walkPosition(q, q.row(i).position)) << i;
    }
}

namespace {

// A plain model of a queue: its rows in list order in a vector.
struct Model {
    std::vector<KeyedRow> rows;

    std::size_t insertInKeyOrder(const KeyedRow& r) {
        const auto at =
            std::upper_bound(rows.begin(), rows.end(), r, [](const KeyedRow& a, const KeyedRow& b) {
                return rt::compareText(a.key.view(), b.key.view()) < 0;
            });
        const auto offset = at - rows.begin();
        rows.insert(at, r);
        return static_cast<std::size_t>(offset) + 1;
    }
    std::size_t positionOf(std::int32_t value) const {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].position == value) return i + 1;
        return 0;
    }
};

void expectSameRows(const rt::Queue<KeyedRow>& q, const Model& m, std::mt19937& random) {
    ASSERT_EQ(q.records(), m.rows.size());
    // In order, then at random (each read far from the one before).
    for (std::size_t i = 1; i <= q.records(); ++i) {
        ASSERT_EQ(q.row(i).position, m.rows[i - 1].position) << i;
        ASSERT_EQ(q.row(i).key.view(), m.rows[i - 1].key.view()) << i;
    }
    for (std::size_t k = 0; k < 200 && !m.rows.empty(); ++k) {
        const std::size_t i = 1 + random() % m.rows.size();
        ASSERT_EQ(q.row(i).position, m.rows[i - 1].position) << i;
    }
}

}  // namespace

// Positions and rows stay where a plain vector has them while blocks fill and split (thousands
// of rows inserted among equal keys, so inserts land inside full blocks), empty and merge (most
// rows removed again at random), and after a bulk sort; each row's position is found from its
// indexed field as a walk finds it.
TEST(QueueBlocks, PositionsAgreeWithAVectorThroughSplitsAndMerges) {
    std::mt19937 random(77);
    rt::Queue<KeyedRow> q;
    Model m;
    q.indexBy(&KeyedRow::position);
    std::int32_t next = 1;
    const auto insert = [&] {
        static const char* kKeys[] = {"a", "b", "b ", "c", "A", "é"};
        q.buffer().key = kKeys[random() % std::size(kKeys)];
        q.buffer().position = next++;
        const std::size_t expected = m.insertInKeyOrder(q.buffer());
        q.add(&KeyedRow::key);
        ASSERT_EQ(q.pointer(), expected);
    };
    const auto removeOne = [&] {
        const std::size_t i = 1 + random() % m.rows.size();
        q.get(i);
        ASSERT_EQ(q.buffer().position, m.rows[i - 1].position) << i;
        q.remove();
        m.rows.erase(m.rows.begin() + static_cast<std::ptrdiff_t>(i - 1));
        // A removal can merge blocks: rows anywhere after it may have moved.
        for (int k = 0; k < 8 && !m.rows.empty(); ++k) {
            const std::size_t j = 1 + random() % m.rows.size();
            ASSERT_EQ(q.positionOf(m.rows[j - 1].position), j);
        }
    };
    const auto checkLookups = [&] {
        for (int k = 0; k < 50; ++k) {
            const auto value = static_cast<std::int32_t>(1 + random() % next);
            ASSERT_EQ(q.positionOf(value), m.positionOf(value)) << value;
        }
        for (std::size_t i = 1; i <= m.rows.size(); ++i)
            ASSERT_EQ(q.positionOf(m.rows[i - 1].position), i);
    };

    for (int round = 0; round < 3; ++round) {
        while (m.rows.size() < 6000) {
            insert();
            if (m.rows.size() % 1500 == 0) {
                expectSameRows(q, m, random);
                checkLookups();
            }
        }
        // Down to a few rows, with a few inserts on the way, then to none in the last round.
        const std::size_t floor = round == 2 ? 0 : 40;
        while (m.rows.size() > floor) {
            removeOne();
            if (random() % 10 == 0) insert();
            if (m.rows.size() % 250 == 0) {
                expectSameRows(q, m, random);
                checkLookups();
            }
        }
        expectSameRows(q, m, random);
        checkLookups();
    }
    EXPECT_EQ(q.records(), 0u);

    // Appended out of order, then sorted in bulk: the order a stable sort of the vector gives,
    // and the positions found from the index follow it.
    for (int i = 0; i < 5000; ++i) {
        q.buffer().key = randomName(random);
        q.buffer().position = next++;
        m.rows.push_back(q.buffer());
        q.add();
    }
    q.sort(&KeyedRow::key);
    std::stable_sort(m.rows.begin(), m.rows.end(), [](const KeyedRow& a, const KeyedRow& b) {
        return rt::compareText(a.key.view(), b.key.view()) < 0;
    });
    expectSameRows(q, m, random);
    checkLookups();
    for (int i = 0; i < 3000; ++i) removeOne();
    expectSameRows(q, m, random);
    checkLookups();
    EXPECT_EQ(rt::errorCode(), 0);
}

namespace {

// A queue given a collation orders its texts by it, a bulk sort as inserting one by one does,
// equal keys (case aside) in the order they came. The keys alike in their first 40 letters have
// sort keys alike past the inline prefix the sort compares first; a key that the prefix holds
// whole stands before a longer one that begins like it.
TEST(QueueSort, ACollatedQueueOrdersByItsCollation) {
    struct Row {
        rt::Text<60> key;
        int seq = 0;
    };
    const std::string longA(40, 'a');
    const struct {
        const char* locale;
        std::vector<std::string> keys;  // in the order the queue must list them
    } cases[] = {
        {"sv", {"Adams", "\u00C7elik", "Olsen", "Zander", "\u00C5ngstr\u00F6m", "\u00D6berg"}},
        {"de", {"Adams", "\u00C5ngstr\u00F6m", "\u00C7elik", "\u00D6berg", "Olsen", "Zander"}},
        {"root", {longA, longA + "b", longA + "bc", longA + "C", longA + "\u00E7", longA + "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const rt::Collation collation(c.locale);
        rt::Queue<Row> inserted;
        rt::Queue<Row> sorted;
        inserted.collateBy(&collation);
        sorted.collateBy(&collation);
        int seq = 0;
        // Backwards, so that nothing stands in place by the way it came.
        for (auto k = c.keys.rbegin(); k != c.keys.rend(); ++k) {
            inserted.buffer().key = *k;
            inserted.buffer().seq = seq++;
            inserted.add(&Row::key);
            sorted.buffer() = inserted.buffer();
            sorted.add();
        }
        sorted.sort(&Row::key);
        std::vector<std::string> byInsert, bySort;
        std::vector<int> seqInsert, seqSort;
        for (std::size_t i = 1; i <= inserted.records(); ++i) {
            byInsert.push_back(inserted.row(i).key.str());
            bySort.push_back(sorted.row(i).key.str());
            seqInsert.push_back(inserted.row(i).seq);
            seqSort.push_back(sorted.row(i).seq);
        }
        std::vector<std::string> expected = c.keys;
        EXPECT_EQ(byInsert, expected);
        EXPECT_EQ(bySort, expected);
        EXPECT_EQ(seqSort, seqInsert);
        EXPECT_TRUE(sorted.inOrderOf(&Row::key));
        for (const std::string& k : c.keys) EXPECT_NE(sorted.find(&Row::key, k), 0u) << k;
    }
}

// Equal keys in the collation's eyes keep the order they came in, by sort and by insert, and a
// look-up finds the row of the very key among them; given no collation again the queue lists by
// character code.
TEST(QueueSort, CollatedTiesKeepTheirOrderAndNoCollationListsByCode) {
    struct Row {
        rt::Text<60> key;
        int seq = 0;
    };
    const std::string longA(40, 'a');
    const std::vector<std::string> keys = {"OLSEN",     "Zoe",        "olsen",    "Olsen",
                                           longA + "x", "\u00D6berg", longA + "X"};
    const rt::Collation collation("de");
    rt::Queue<Row> inserted, sorted;
    inserted.collateBy(&collation);
    sorted.collateBy(&collation);
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
        inserted.buffer().key = keys[static_cast<std::size_t>(i)];
        inserted.buffer().seq = i;
        inserted.add(&Row::key);
        sorted.buffer() = inserted.buffer();
        sorted.add();
    }
    sorted.sort(&Row::key);
    const std::vector<int> expected = {4, 6, 5, 0, 2, 3, 1};
    std::vector<int> byInsert, bySort;
    for (std::size_t i = 1; i <= sorted.records(); ++i) {
        byInsert.push_back(inserted.row(i).seq);
        bySort.push_back(sorted.row(i).seq);
    }
    EXPECT_EQ(byInsert, expected);
    EXPECT_EQ(bySort, expected);
    for (const rt::Queue<Row>* q : {&inserted, &sorted})
        for (const std::string& k : keys) {
            const std::size_t at = q->find(&Row::key, k);
            ASSERT_NE(at, 0u) << k;
            EXPECT_EQ(q->row(at).key.str(), k);
        }
    sorted.collateBy(nullptr);
    EXPECT_FALSE(sorted.inOrderOf(&Row::key));
    sorted.sort(&Row::key);
    std::vector<int> byCode;
    for (std::size_t i = 1; i <= sorted.records(); ++i) byCode.push_back(sorted.row(i).seq);
    EXPECT_EQ(byCode, (std::vector<int>{0, 3, 1, 6, 4, 2, 5}));
}

}  // namespace
