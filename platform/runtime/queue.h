#pragma once
// In-memory queues with a row buffer, the program's sorted lists.
//
// A Queue<Row> holds copies of rows. The program fills the row buffer (`buffer()`), then appends
// or inserts it; reading a row by position copies it into the buffer. Positions count from 1.
// Every operation sets the error state: 0 on success, 30 "Entry Not Found" when a read finds no
// row. A failed read leaves the buffer and the current position as they were.
//
// Rows live in a pool and the order is a list of blocks of pool indices, so inserting in key
// order into a queue of 100,000 rows moves a few kilobytes, not the whole queue, and reading rows
// one after another costs the same as in an array. The blocks are the nodes of a balanced tree
// (a treap) in list order, each node counting the rows under it, so the block holding a position,
// and the position a block starts at, take a few steps whatever the queue's size.
//
// A queue knows how many of its leading rows stand in order of the text field it was last sorted
// or inserted by (checked at every change, never assumed), so looking a key up there is a binary
// search. It can also keep an index of its rows by a 32-bit field, such as a record position, so
// the rows that carry a value are found without a walk.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/runtime/collation.h"
#include "platform/runtime/error.h"
#include "platform/runtime/text.h"

namespace rt {

template <typename T>
struct IsText : std::false_type {};
template <std::size_t N>
struct IsText<Text<N>> : std::true_type {};

// What every queue does, whatever its rows: for references that designate one of several queues.
class QueueInterface {
public:
    virtual ~QueueInterface() = default;
    virtual void add() = 0;
    virtual void get(std::size_t position) = 0;
    virtual void clearBuffer() = 0;
    virtual void free() = 0;
    virtual std::size_t records() const = 0;
};

template <typename Row>
class Queue : public QueueInterface {
public:
    Row& buffer() { return buffer_; }
    const Row& buffer() const { return buffer_; }
    // Clears the row buffer (texts blank, numbers 0).
    void clearBuffer() override { buffer_ = Row{}; }

    // Appends the buffer as the last row; it becomes the current row.
    void add() override {
        const bool stillOrdered =
            ordered_ == count_ && (count_ == 0 || !less(orderKey(buffer_), orderKey(row(count_))));
        insertAt(count_ + 1);
        if (stillOrdered) ++ordered_;
        clearError();
    }

    // Inserts the buffer in ascending order of `field` (a text member of Row, in the order
    // texts are listed: compareListed, or the collation given to collateBy()), after every row
    // whose key is equal, so equal keys keep the order in which they were inserted. The new row
    // becomes the current row.
    template <typename Field>
    void add(Field Row::*field) {
        const Field& key = buffer_.*field;
        // The first block whose last row sorts after the key holds the insertion point. The
        // blocks' last rows stand in key order as the rows do, so a search down the tree finds
        // it: a few comparisons instead of one per block, each of which would touch a row far
        // away. (A row appended out of order, such as a new entry's blank row, only ever stands
        // last; the last block is only looked at when every block before it sorts at or before
        // the key, so the answer is the one a walk from the front gives.)
        const std::uint32_t last = lastBlock();
        const auto after = [this, field, &key, last](std::uint32_t n, std::size_t) {
            return n == last || less(key.room(), (pool_[blocks_[n].back()].*field).room());
        };
        auto [b, start] = firstBlockWhere(after);
        if (b != kNone && b == last && !less(key.room(), (pool_[blocks_[b].back()].*field).room()))
            b = kNone;
        std::size_t offset = 0;
        if (b == kNone) {
            start = count_ + 1;
        } else {
            const auto& block = blocks_[b];
            offset = static_cast<std::size_t>(
                std::upper_bound(block.begin(), block.end(), key,
                                 [this, field](const Field& k, std::uint32_t i) {
                                     return less(k.room(), (pool_[i].*field).room());
                                 }) -
                block.begin());
        }
        track(field);
        insertAt(start + offset);
        noteOrderedInsert(start + offset);
        clearError();
    }

    // Declares the text field that rows appended with add() are expected to stand in order of;
    // whether they do is checked as they come.
    template <typename Field>
    void orderBy(Field Row::*field) {
        static_assert(IsText<Field>::value);
        const Tracked t = trackedOf(field);
        if (t.offset == order_.offset && t.width == order_.width) return;
        order_ = t;
        ordered_ = 0;
        if (count_ > 0) ordered_ = 1;
        while (ordered_ < count_ && !less(orderKey(row(ordered_ + 1)), orderKey(row(ordered_))))
            ++ordered_;
    }

    // Orders the texts of the rows by `collation` from now on (nullptr: by compareListed, as a
    // new queue does), as the keys of a class file of the second version stand. The rows kept
    // are looked at again for how many of them stand in order.
    void collateBy(const Collation* collation) {
        if (collation == collation_) return;
        collation_ = collation;
        ordered_ = count_ > 0 ? 1 : 0;
        while (ordered_ < count_ && !less(orderKey(row(ordered_ + 1)), orderKey(row(ordered_))))
            ++ordered_;
    }
    const Collation* collation() const { return collation_; }

    // Puts the rows in ascending order of `field`, rows with equal keys keeping their order: the
    // order inserting them one by one in key order gives, for rows appended in bulk.
    template <typename Field>
    void sort(Field Row::*field) {
        static_assert(IsText<Field>::value);
        const std::vector<std::uint32_t> sorted =
            collation_ != nullptr ? collatedOrder(field) : listedOrder(field);
        clearBlocks();
        for (std::size_t i = 0; i < sorted.size(); i += kBlock) {
            auto& block = blocks_[newBlock()];
            const auto end = std::min(sorted.size(), i + kBlock);
            block.assign(sorted.begin() + static_cast<std::ptrdiff_t>(i),
                         sorted.begin() + static_cast<std::ptrdiff_t>(end));
        }
        buildTree();
        order_ = trackedOf(field);
        ordered_ = count_;
        current_ = 0;
        ++changes_;
        resetCache();
        if (!places_.empty()) placeAll();
        clearError();
    }

private:
    // The pool indices in the order sort() gives, by compareListed.
    template <typename Field>
    std::vector<std::uint32_t> listedOrder(Field Row::*field) const {
        // Each key made into words that compare as the texts do (see orderWords), kept inline
        // with its row's index and its place before the sort: a comparison never leaves the
        // array being sorted, and the place settles ties as a stable sort would, without one's
        // extra buffer. The place's top bit marks a key whose words are not exact: equal words
        // are then told apart by the texts themselves.
        constexpr std::size_t kWords = (Field::width + 2 + 7) / 8;
        constexpr std::uint32_t kInexact = 0x80000000u;
        struct Item {
            std::uint64_t key[kWords];
            std::uint32_t index;
            std::uint32_t place;
        };
        std::vector<Item> order(count_);
        std::uint32_t n = 0;
        for (std::uint32_t b = firstBlock(); b != kNone; b = nextBlock(b))
            for (std::uint32_t i : blocks_[b]) {
                const bool exact = orderWords<Field::width>((pool_[i].*field).room(), order[n].key);
                order[n].index = i;
                order[n].place = n | (exact ? 0 : kInexact);
                ++n;
            }
        std::sort(order.begin(), order.end(), [this, field](const Item& a, const Item& b) {
            for (std::size_t w = 0; w < kWords; ++w)
                if (a.key[w] != b.key[w]) return a.key[w] < b.key[w];
            if ((a.place | b.place) & kInexact) {
                const auto c =
                    compareListed((pool_[a.index].*field).room(), (pool_[b.index].*field).room());
                if (c != 0) return c < 0;
            }
            return (a.place & ~kInexact) < (b.place & ~kInexact);
        });
        std::vector<std::uint32_t> sorted(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = order[i].index;
        return sorted;
    }

    // The same by the collation: the beginning of each key's sort key, kPrefix bytes, kept inline
    // with the row's index and place (zeros after a whole key shorter than that, which so stands
    // before a longer one that begins like it). Only two beginnings that are equal and not whole
    // keys are told apart by the collation itself.
    template <typename Field>
    std::vector<std::uint32_t> collatedOrder(Field Row::*field) const {
        constexpr std::size_t kPrefix = 32;
        constexpr std::uint32_t kLonger = 0x80000000u;
        struct Item {
            unsigned char key[kPrefix];
            std::uint32_t index;
            std::uint32_t place;
        };
        std::vector<Item> order(count_);
        std::uint32_t n = 0;
        for (std::uint32_t b = firstBlock(); b != kNone; b = nextBlock(b))
            for (std::uint32_t i : blocks_[b]) {
                Item& item = order[n];
                const std::size_t kept =
                    collation_->sortKeyBeginning((pool_[i].*field).room(), item.key, kPrefix);
                std::memset(item.key + kept, 0, kPrefix - kept);
                item.index = i;
                item.place = n | (kept == kPrefix ? kLonger : 0);
                ++n;
            }
        std::sort(order.begin(), order.end(), [this, field](const Item& a, const Item& b) {
            if (const int c = std::memcmp(a.key, b.key, kPrefix); c != 0) return c < 0;
            if ((a.place & b.place) & kLonger) {
                const auto c = collation_->compare((pool_[a.index].*field).room(),
                                                   (pool_[b.index].*field).room());
                if (c != 0) return c < 0;
            }
            return (a.place & ~kLonger) < (b.place & ~kLonger);
        });
        std::vector<std::uint32_t> sorted(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = order[i].index;
        return sorted;
    }

public:
    // The position of the first row whose `field` equals `value` (trailing blanks do not count),
    // 0 if none; the buffer and the current row are left alone.
    template <typename Field, typename Value>
    std::size_t find(Field Row::*field, const Value& value) const {
        std::size_t position = 1;
        if constexpr (IsText<Field>::value) {
            // The rows in order of `field` are searched by halves; only rows after them (a new
            // entry's blank row, say) are walked.
            const Tracked t = trackedOf(field);
            if (t.offset == order_.offset && t.width == order_.width && ordered_ > 0) {
                // A collation may hold other texts equal to it ("OLSEN" and "Olsen"): they
                // stand together, and the value's own text is among them.
                for (position = lowerBound(value);
                     position <= ordered_ && !less(textView(value), orderKey(row(position)));
                     ++position)
                    if (row(position).*field == value) return position;
                position = ordered_ + 1;
            }
        }
        for (; position <= count_; ++position)
            if (row(position).*field == value) return position;
        return 0;
    }

    // Reads row `position` into the buffer; 30 when there is no such row.
    void get(std::size_t position) override {
        if (position == 0 || position > count_) {
            setError(EntryNotFound);
            return;
        }
        current_ = position;
        buffer_ = pool_[indexAt(position)];
        clearError();
    }

    // Reads the first row whose `field` equals the buffer's (trailing blanks do not count);
    // 30 when none does.
    template <typename Field>
    void get(Field Row::*field) {
        const std::size_t position = find(field, buffer_.*field);
        if (position == 0) return setError(EntryNotFound);
        current_ = position;
        buffer_ = row(position);
        clearError();
    }

    // Rewrites the current row from the buffer; 30 when there is none.
    void put() {
        if (current_ == 0 || current_ > count_) {
            setError(EntryNotFound);
            return;
        }
        const std::uint32_t index = indexAt(current_);
        if (current_ <= ordered_ && orderKey(pool_[index]) != orderKey(buffer_))
            ordered_ = current_ - 1;
        if (indexed() && pool_[index].*indexField_ != buffer_.*indexField_) {
            unindex(index);
            pool_[index] = buffer_;
            reindex(index);
        } else {
            pool_[index] = buffer_;
        }
        ++changes_;
        clearError();
    }

    // Deletes the current row (the row last read or added); 30 when there is none. The row that
    // followed it takes its position.
    void remove() {
        if (current_ == 0 || current_ > count_) {
            setError(EntryNotFound);
            return;
        }
        locate(current_);
        const std::uint32_t b = cacheBlock_;
        auto& block = blocks_[b];
        const std::size_t offset = current_ - cacheStart_;
        if (indexed()) unindex(block[offset]);
        free_.push_back(block[offset]);
        block.erase(block.begin() + static_cast<std::ptrdiff_t>(offset));
        addRows(b, -1);
        placeFrom(b, offset);
        mergeSmall(b);
        if (current_ <= ordered_) --ordered_;
        --count_;
        ++changes_;
        current_ = 0;
        resetCache();
        clearError();
    }

    // Empties the queue (the buffer keeps its contents).
    void free() override {
        clearBlocks();
        pool_.clear();
        free_.clear();
        count_ = 0;
        ordered_ = 0;
        current_ = 0;
        slots_.clear();
        slotsUsed_ = 0;
        places_.clear();
        ++changes_;
        resetCache();
        clearError();
    }

    std::size_t records() const override { return count_; }
    // A number that changes whenever a row is added, rewritten or removed, or the rows are put
    // in another order; reading rows leaves it alone. Equal numbers read at two moments mean the
    // rows are the same.
    std::uint64_t changes() const { return changes_; }
    // Whether every row stands in order of `field`, as add(field) keeps them.
    template <typename Field>
    bool inOrderOf(Field Row::*field) const {
        const Tracked t = trackedOf(field);
        return t.offset == order_.offset && t.width == order_.width && ordered_ == count_;
    }
    // Room for `rows` rows, so filling a queue of known size moves no row twice.
    void reserve(std::size_t rows) { pool_.reserve(rows); }
    // Position of the row last read, added or inserted; 0 if none.
    std::size_t pointer() const { return current_; }

    // Read-only access to row `position` (1..records()) without touching the buffer or the
    // current row, for list controls that show a column without copying the queue.
    const Row& row(std::size_t position) const { return pool_[indexAt(position)]; }

    // Keeps an index of the rows by `field` from the first lookup on: indexBy() itself costs
    // nothing, the index is made when positionOf() first needs it and kept up to date after.
    void indexBy(std::int32_t Row::*field) {
        if (indexField_ == field) return;
        indexField_ = field;
        slots_.clear();
        slotsUsed_ = 0;
        places_.clear();
    }

    // The position of the first row (in list order) whose indexed field is `value`, 0 if none;
    // the buffer and the current row are left alone. Without an index, the rows are walked.
    std::size_t positionOf(std::int32_t value) const {
        if (!indexField_) return 0;
        if (count_ > 0 && slots_.empty()) buildIndex();
        std::size_t best = 0;
        if (slots_.empty()) return 0;
        for (std::size_t s = slotOf(value);; s = (s + 1) & (slots_.size() - 1)) {
            const std::uint32_t index = slots_[s];
            if (index == kEmpty) break;
            if (index == kGone || pool_[index].*indexField_ != value) continue;
            const std::size_t position = positionOfIndex(index);
            if (best == 0 || position < best) best = position;
        }
        return best;
    }

private:
    static constexpr std::size_t kBlock = 512;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    static constexpr std::uint32_t kGone = 0xFFFFFFFE;

    // The text field the leading rows are kept in order of: where it sits in a row and its room
    // in bytes (0 when there is none).
    struct Tracked {
        std::size_t offset = 0;
        std::size_t width = 0;
    };
    template <typename Field>
    static Tracked trackedOf(Field Row::*field) {
        if constexpr (IsText<Field>::value) {
            static const Row probe{};
            return {static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*field)) -
                                             reinterpret_cast<const char*>(&probe)),
                    Field::capacity};
        } else {
            return {};
        }
    }
    template <typename Field>
    void track(Field Row::*field) {
        const Tracked t = trackedOf(field);
        if (t.offset == order_.offset && t.width == order_.width) return;
        order_ = t;
        ordered_ = 0;
    }
    // The tracked field of a row; an empty text when nothing is tracked, so every row is in
    // order and nothing is gained.
    std::string_view orderKey(const Row& r) const {
        return {reinterpret_cast<const char*>(&r) + order_.offset, order_.width};
    }
    // After an insert in key order at `position`: the leading ordered rows grow by it when it
    // stands among them in order, else they end before it.
    void noteOrderedInsert(std::size_t position) {
        if (position > ordered_ + 1) return;
        const std::string_view key = orderKey(row(position));
        const bool afterPrevious = position == 1 || !less(key, orderKey(row(position - 1)));
        const bool beforeNext = position == ordered_ + 1 || !less(orderKey(row(position + 1)), key);
        ordered_ = afterPrevious && beforeNext ? ordered_ + 1 : position - 1;
    }
    bool less(std::string_view a, std::string_view b) const {
        return collation_ != nullptr ? collation_->compare(a, b) < 0 : compareListed(a, b) < 0;
    }
    // The first of the ordered rows whose tracked key is not below `value`; ordered_ + 1 if none.
    template <typename Value>
    std::size_t lowerBound(const Value& value) const {
        const auto below = [this, &value](std::uint32_t index) {
            return less(orderKey(pool_[index]), textView(value));
        };
        // The blocks wholly among the ordered rows, searched by their last rows; then the rows
        // of the block found, or of the block where the ordered rows end.
        const auto [b, start] = firstBlockWhere([this, &below](std::uint32_t n, std::size_t first) {
            return first + blocks_[n].size() > ordered_ + 1 || !below(blocks_[n].back());
        });
        if (b == kNone) return ordered_ + 1;
        const auto& block = blocks_[b];
        const std::size_t rows = std::min(block.size(), ordered_ + 1 - start);
        return start +
               static_cast<std::size_t>(
                   std::partition_point(block.begin(),
                                        block.begin() + static_cast<std::ptrdiff_t>(rows), below) -
                   block.begin());
    }
    template <std::size_t N>
    static std::string_view textView(const Text<N>& t) {
        return t.room();
    }
    static std::string_view textView(std::string_view s) { return s; }

    bool indexed() const { return indexField_ != nullptr && !slots_.empty(); }
    std::size_t slotOf(std::int32_t value) const {
        const auto h =
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> 32) & (slots_.size() - 1);
    }
    // Open addressing on the pool index; removed rows leave a mark until the next rebuild.
    void buildIndex() const {
        std::size_t size = 64;
        while (size < 2 * (count_ + 1)) size *= 2;
        slots_.assign(size, kEmpty);
        slotsUsed_ = 0;
        placeAll();
        for (std::uint32_t n = firstBlock(); n != kNone; n = nextBlock(n))
            for (std::uint32_t index : blocks_[n]) place(index);
    }
    void place(std::uint32_t index) const {
        std::size_t s = slotOf(pool_[index].*indexField_);
        while (slots_[s] != kEmpty && slots_[s] != kGone) s = (s + 1) & (slots_.size() - 1);
        if (slots_[s] == kEmpty) ++slotsUsed_;
        slots_[s] = index;
    }
    void reindex(std::uint32_t index) {
        if (2 * (slotsUsed_ + 1) > slots_.size()) return buildIndex();
        place(index);
    }
    void unindex(std::uint32_t index) {
        for (std::size_t s = slotOf(pool_[index].*indexField_);;
             s = (s + 1) & (slots_.size() - 1)) {
            if (slots_[s] == kEmpty) return;
            if (slots_[s] == index) {
                slots_[s] = kGone;
                return;
            }
        }
    }
    std::size_t positionOfIndex(std::uint32_t index) const {
        const Place& p = places_[index];
        return startOf(p.block) + p.offset;
    }

    // ---- where rows stand, while the index is kept ----
    struct Place {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
    };
    void placeAll() const {
        places_.assign(std::max(pool_.capacity(), pool_.size()), Place{});
        for (std::uint32_t n = firstBlock(); n != kNone; n = nextBlock(n)) placeFrom(n, 0);
    }
    // The rows of block `n` from `offset` on moved within it or into it.
    void placeFrom(std::uint32_t n, std::size_t offset) const {
        if (places_.empty()) return;
        const auto& block = blocks_[n];
        for (std::size_t i = offset; i < block.size(); ++i)
            places_[block[i]] = {n, static_cast<std::uint32_t>(i)};
    }

    // ---- the tree of blocks ----
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    struct Node {
        std::uint32_t left = kNone;
        std::uint32_t right = kNone;
        std::uint32_t parent = kNone;
        std::uint32_t priority = 0;  // a parent's is never below its children's
        std::size_t rows = 0;        // in this block and the blocks under it
    };
    std::size_t rowsUnder(std::uint32_t n) const { return n == kNone ? 0 : nodes_[n].rows; }
    void pull(std::uint32_t n) {
        nodes_[n].rows = rowsUnder(nodes_[n].left) + rowsUnder(nodes_[n].right) + blocks_[n].size();
    }
    // A node with an empty block, in no tree yet.
    std::uint32_t newBlock() {
        std::uint32_t n;
        if (!freeNodes_.empty()) {
            n = freeNodes_.back();
            freeNodes_.pop_back();
        } else {
            n = static_cast<std::uint32_t>(nodes_.size());
            nodes_.emplace_back();
            blocks_.emplace_back().reserve(2 * kBlock + 1);
        }
        seed_ ^= seed_ << 13;
        seed_ ^= seed_ >> 17;
        seed_ ^= seed_ << 5;
        nodes_[n] = Node{};
        nodes_[n].priority = seed_;
        return n;
    }
    void clearBlocks() {
        nodes_.clear();
        blocks_.clear();
        freeNodes_.clear();
        root_ = kNone;
    }
    // Links the nodes made since clearBlocks(), taken in list order, into one tree: each node's
    // parent is the nearer of its neighbours with a higher priority, found with a stack.
    void buildTree() {
        std::vector<std::uint32_t> stack;
        for (std::uint32_t n = 0; n < nodes_.size(); ++n) {
            std::uint32_t below = kNone;
            while (!stack.empty() && nodes_[stack.back()].priority < nodes_[n].priority) {
                below = stack.back();
                stack.pop_back();
            }
            nodes_[n].left = below;
            if (below != kNone) nodes_[below].parent = n;
            if (!stack.empty()) {
                nodes_[stack.back()].right = n;
                nodes_[n].parent = stack.back();
            }
            stack.push_back(n);
        }
        root_ = stack.empty() ? kNone : stack.front();
        pullAll(root_);
    }
    // Counts the rows under every node, children before parents (the tree's depth is small).
    void pullAll(std::uint32_t n) {
        if (n == kNone) return;
        pullAll(nodes_[n].left);
        pullAll(nodes_[n].right);
        pull(n);
    }
    void addRows(std::uint32_t n, std::ptrdiff_t delta) {
        for (; n != kNone; n = nodes_[n].parent)
            nodes_[n].rows =
                static_cast<std::size_t>(static_cast<std::ptrdiff_t>(nodes_[n].rows) + delta);
    }
    std::uint32_t firstBlock() const { return endBlock(&Node::left); }
    std::uint32_t lastBlock() const { return endBlock(&Node::right); }
    // The block at one end of the list: down the tree by one side as far as it goes.
    std::uint32_t endBlock(std::uint32_t Node::*side) const {
        std::uint32_t n = root_;
        if (n == kNone) return kNone;
        while (nodes_[n].*side != kNone) n = nodes_[n].*side;
        return n;
    }
    std::uint32_t nextBlock(std::uint32_t n) const {
        if (nodes_[n].right != kNone) {
            n = nodes_[n].right;
            while (nodes_[n].left != kNone) n = nodes_[n].left;
            return n;
        }
        for (std::uint32_t p = nodes_[n].parent; p != kNone; n = p, p = nodes_[p].parent)
            if (nodes_[p].left == n) return p;
        return kNone;
    }
    // The position of block `n`'s first row.
    std::size_t startOf(std::uint32_t n) const {
        std::size_t start = rowsUnder(nodes_[n].left) + 1;
        for (std::uint32_t p = nodes_[n].parent; p != kNone; n = p, p = nodes_[p].parent)
            if (nodes_[p].right == n) start += rowsUnder(nodes_[p].left) + blocks_[p].size();
        return start;
    }
    // The first block, in list order, for which `stop(block, its first position)` holds, and its
    // first position; kNone if none does. `stop` must hold for every block after one it holds for.
    template <typename Stop>
    std::pair<std::uint32_t, std::size_t> firstBlockWhere(const Stop& stop) const {
        std::pair<std::uint32_t, std::size_t> found{kNone, 0};
        std::size_t before = 0;
        for (std::uint32_t n = root_; n != kNone;) {
            const std::size_t start = before + rowsUnder(nodes_[n].left) + 1;
            if (stop(n, start)) {
                found = {n, start};
                n = nodes_[n].left;
            } else {
                before = start - 1 + blocks_[n].size();
                n = nodes_[n].right;
            }
        }
        return found;
    }
    // Turns `n` above its parent, keeping the list order.
    void rotateUp(std::uint32_t n) {
        const std::uint32_t p = nodes_[n].parent;
        const std::uint32_t g = nodes_[p].parent;
        if (nodes_[p].left == n) {
            nodes_[p].left = nodes_[n].right;
            if (nodes_[n].right != kNone) nodes_[nodes_[n].right].parent = p;
            nodes_[n].right = p;
        } else {
            nodes_[p].right = nodes_[n].left;
            if (nodes_[n].left != kNone) nodes_[nodes_[n].left].parent = p;
            nodes_[n].left = p;
        }
        nodes_[p].parent = n;
        nodes_[n].parent = g;
        if (g == kNone)
            root_ = n;
        else if (nodes_[g].left == p)
            nodes_[g].left = n;
        else
            nodes_[g].right = n;
        pull(p);
        pull(n);
    }
    // Puts the new node `m` (its block filled) right after block `n` in the list.
    void linkAfter(std::uint32_t n, std::uint32_t m) {
        nodes_[m].rows = blocks_[m].size();
        if (n == kNone) {
            root_ = m;
            return;
        }
        if (nodes_[n].right == kNone) {
            nodes_[n].right = m;
        } else {
            n = nodes_[n].right;
            while (nodes_[n].left != kNone) n = nodes_[n].left;
            nodes_[n].left = m;
        }
        nodes_[m].parent = n;
        addRows(n, static_cast<std::ptrdiff_t>(blocks_[m].size()));
        while (nodes_[m].parent != kNone && nodes_[nodes_[m].parent].priority < nodes_[m].priority)
            rotateUp(m);
    }
    // Takes the node of an empty block out of the tree.
    void unlink(std::uint32_t n) {
        for (;;) {
            const std::uint32_t l = nodes_[n].left;
            const std::uint32_t r = nodes_[n].right;
            if (l == kNone && r == kNone) break;
            rotateUp(r == kNone || (l != kNone && nodes_[l].priority > nodes_[r].priority) ? l : r);
        }
        const std::uint32_t p = nodes_[n].parent;
        if (p == kNone)
            root_ = kNone;
        else if (nodes_[p].left == n)
            nodes_[p].left = kNone;
        else
            nodes_[p].right = kNone;
        nodes_[n] = Node{};
        freeNodes_.push_back(n);
    }
    // After a removal from block `n`: an empty block goes, and a block down to a quarter of the
    // usual takes in the rows of the block after it when they fit, so removals leave no trail of
    // small blocks.
    void mergeSmall(std::uint32_t n) {
        if (blocks_[n].empty()) return unlink(n);
        if (blocks_[n].size() > kBlock / 4) return;
        const std::uint32_t next = nextBlock(n);
        if (next == kNone || blocks_[n].size() + blocks_[next].size() > kBlock) return;
        auto& block = blocks_[n];
        const std::size_t offset = block.size();
        block.insert(block.end(), blocks_[next].begin(), blocks_[next].end());
        const auto moved = static_cast<std::ptrdiff_t>(blocks_[next].size());
        blocks_[next].clear();
        addRows(next, -moved);
        addRows(n, moved);
        unlink(next);
        placeFrom(n, offset);
    }

    void insertAt(std::size_t position) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
            pool_[index] = buffer_;
        } else {
            index = static_cast<std::uint32_t>(pool_.size());
            pool_.push_back(buffer_);
        }
        std::uint32_t b;
        std::size_t offset;
        if (count_ == 0) {
            if (root_ == kNone) linkAfter(kNone, newBlock());
            b = root_;
            offset = 0;
            cacheBlock_ = b;
            cacheStart_ = 1;
        } else if (position > count_) {
            locate(count_);
            b = cacheBlock_;
            offset = blocks_[b].size();
        } else {
            locate(position);
            b = cacheBlock_;
            offset = position - cacheStart_;
        }
        auto& block = blocks_[b];
        block.insert(block.begin() + static_cast<std::ptrdiff_t>(offset), index);
        addRows(b, 1);
        if (!places_.empty() && places_.size() <= index) places_.resize(pool_.capacity());
        placeFrom(b, offset);
        if (block.size() > 2 * kBlock) {
            const std::uint32_t tail = newBlock();
            auto& moved = blocks_[tail];
            auto& from = blocks_[b];  // newBlock() may have moved the blocks
            moved.assign(from.begin() + kBlock, from.end());
            from.resize(kBlock);
            addRows(b, -static_cast<std::ptrdiff_t>(moved.size()));
            linkAfter(b, tail);
            placeFrom(tail, 0);
        }
        ++count_;
        ++changes_;
        if (indexed()) reindex(index);
        current_ = position;
        // The block inserted into still starts where it did.
    }

    // Sets the cache to the block holding `position` (1..count_): the cached block or the one
    // after it, so that reading rows in order is constant time, else a search down the tree.
    void locate(std::size_t position) const {
        if (cacheBlock_ != kNone && position >= cacheStart_) {
            const std::size_t end = cacheStart_ + blocks_[cacheBlock_].size();
            if (position < end) return;
            const std::uint32_t next = position == end ? nextBlock(cacheBlock_) : kNone;
            if (next != kNone) {
                cacheBlock_ = next;
                cacheStart_ = end;
                return;
            }
        }
        std::size_t before = 0;
        for (std::uint32_t n = root_;;) {
            const std::size_t left = rowsUnder(nodes_[n].left);
            if (position <= before + left) {
                n = nodes_[n].left;
            } else if (position <= before + left + blocks_[n].size()) {
                cacheBlock_ = n;
                cacheStart_ = before + left + 1;
                return;
            } else {
                before += left + blocks_[n].size();
                n = nodes_[n].right;
            }
        }
    }

    std::uint32_t indexAt(std::size_t position) const {
        locate(position);
        return blocks_[cacheBlock_][position - cacheStart_];
    }

    void resetCache() const {
        cacheBlock_ = kNone;
        cacheStart_ = 1;
    }

    const Collation* collation_ = nullptr;
    Tracked order_;
    std::size_t ordered_ = 0;  // rows 1..ordered_ stand in order of order_
    std::int32_t Row::*indexField_ = nullptr;
    mutable std::vector<std::uint32_t> slots_;  // pool indices by the indexed field
    mutable std::size_t slotsUsed_ = 0;         // slots not empty (rows and marks)
    // Where each row stands (pool index -> block and offset), kept with the index.
    mutable std::vector<Place> places_;
    std::vector<Row> pool_;
    std::vector<std::uint32_t> free_;
    std::vector<std::vector<std::uint32_t>> blocks_;  // by node; a free node's block is empty
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> freeNodes_;
    std::uint32_t root_ = kNone;
    std::uint32_t seed_ = 0x2545F491u;  // the nodes' priorities, drawn in turn
    std::size_t count_ = 0;
    std::uint64_t changes_ = 0;
    Row buffer_{};
    std::size_t current_ = 0;
    mutable std::uint32_t cacheBlock_ = kNone;  // a block and the position it starts at
    mutable std::size_t cacheStart_ = 1;
};

}  // namespace rt
