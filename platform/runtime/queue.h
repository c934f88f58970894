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
// one after another costs the same as in an array.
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

    // Inserts the buffer in ascending order of `field` (a member of Row compared with the
    // runtime's text ordering), after every row whose key is equal, so equal keys keep the
    // order in which they were inserted. The new row becomes the current row.
    template <typename Field>
    void add(Field Row::*field) {
        const Field& key = buffer_.*field;
        // The first block whose last row sorts after the key holds the insertion point. The
        // blocks' last rows stand in key order as the rows do, so a binary search finds it: a
        // few comparisons instead of one per block, each of which would touch a row far away.
        // (A row appended out of order, such as a new entry's blank row, only ever stands last;
        // the search never looks at the last block unless every block before it sorts at or
        // before the key, so the answer is the one a walk from the front gives.)
        const auto found =
            std::partition_point(blocks_.begin(), blocks_.end(),
                                 [this, field, &key](const std::vector<std::uint32_t>& block) {
                                     return !(key < pool_[block.back()].*field);
                                 });
        const auto b = static_cast<std::size_t>(found - blocks_.begin());
        std::size_t start = 1;
        for (std::size_t i = 0; i < b; ++i) start += blocks_[i].size();
        std::size_t offset = 0;
        if (b < blocks_.size()) {
            const auto& block = blocks_[b];
            offset = static_cast<std::size_t>(
                std::upper_bound(block.begin(), block.end(), key,
                                 [this, field](const Field& k, std::uint32_t i) {
                                     return k < pool_[i].*field;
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

    // Puts the rows in ascending order of `field`, rows with equal keys keeping their order: the
    // order inserting them one by one in key order gives, for rows appended in bulk.
    template <typename Field>
    void sort(Field Row::*field) {
        static_assert(IsText<Field>::value);
        // Each key made into words that compare as the texts do (see orderWords), kept inline
        // with its row's index: a comparison never leaves the array being sorted.
        constexpr std::size_t kWords = (Field::width + 2 + 7) / 8;
        struct Item {
            std::array<std::uint64_t, kWords> key;
            std::uint32_t index;
        };
        std::vector<Item> order(count_);
        std::size_t n = 0;
        for (const auto& block : blocks_)
            for (std::uint32_t i : block) {
                orderWords<Field::width>((pool_[i].*field).view(), order[n].key.data());
                order[n++].index = i;
            }
        std::stable_sort(order.begin(), order.end(),
                         [](const Item& a, const Item& b) { return a.key < b.key; });
        blocks_.clear();
        for (std::size_t i = 0; i < order.size(); i += kBlock) {
            auto& block = blocks_.emplace_back();
            const auto end = std::min(order.size(), i + kBlock);
            block.reserve(2 * kBlock + 1);
            for (std::size_t j = i; j < end; ++j) block.push_back(order[j].index);
        }
        order_ = trackedOf(field);
        ordered_ = count_;
        current_ = 0;
        ++changes_;
        resetCache();
        renumberBlocks(0);
        clearError();
    }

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
                position = lowerBound(value);
                if (position <= ordered_ && row(position).*field == value) return position;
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
        auto& block = blocks_[cacheBlock_];
        const std::size_t offset = current_ - cacheStart_;
        if (indexed()) unindex(block[offset]);
        free_.push_back(block[offset]);
        block.erase(block.begin() + static_cast<std::ptrdiff_t>(offset));
        if (block.empty()) {
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(cacheBlock_));
            renumberBlocks(cacheBlock_);
        }
        if (current_ <= ordered_) --ordered_;
        --count_;
        ++changes_;
        current_ = 0;
        resetCache();
        clearError();
    }

    // Empties the queue (the buffer keeps its contents).
    void free() override {
        blocks_.clear();
        pool_.clear();
        free_.clear();
        count_ = 0;
        ordered_ = 0;
        current_ = 0;
        slots_.clear();
        slotsUsed_ = 0;
        blockOf_.clear();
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
        blockOf_.clear();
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

    // The text field the leading rows are kept in order of: where it sits in a row and its width
    // (0 when there is none).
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
                    Field::width};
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
    static bool less(std::string_view a, std::string_view b) { return compareText(a, b) < 0; }
    // The first of the ordered rows whose tracked key is not below `value`; ordered_ + 1 if none.
    template <typename Value>
    std::size_t lowerBound(const Value& value) const {
        const auto below = [this, &value](std::uint32_t index) {
            return less(orderKey(pool_[index]), textView(value));
        };
        // The blocks wholly among the ordered rows, searched by their last rows; then the rows
        // of the block found, or of the block where the ordered rows end.
        std::size_t whole = 0;
        for (std::size_t start = 1;
             whole < blocks_.size() && start + blocks_[whole].size() <= ordered_ + 1; ++whole)
            start += blocks_[whole].size();
        const auto last = blocks_.begin() + static_cast<std::ptrdiff_t>(whole);
        const auto b = static_cast<std::size_t>(
            std::partition_point(
                blocks_.begin(), last,
                [&below](const std::vector<std::uint32_t>& block) { return below(block.back()); }) -
            blocks_.begin());
        std::size_t start = 1;
        for (std::size_t i = 0; i < b; ++i) start += blocks_[i].size();
        if (b == blocks_.size()) return ordered_ + 1;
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
        return t.view();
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
        blockOf_.assign(std::max(pool_.capacity(), pool_.size()), 0);
        for (std::size_t b = 0; b < blocks_.size(); ++b)
            for (std::uint32_t index : blocks_[b]) {
                blockOf_[index] = static_cast<std::uint32_t>(b);
                place(index);
            }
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
        const std::size_t b = blockOf_[index];
        std::size_t start = 1;
        for (std::size_t i = 0; i < b; ++i) start += blocks_[i].size();
        const auto& block = blocks_[b];
        return start + static_cast<std::size_t>(std::find(block.begin(), block.end(), index) -
                                                block.begin());
    }
    // Blocks from `first` on moved: their rows learn their block's new number.
    void renumberBlocks(std::size_t first) {
        if (blockOf_.empty()) return;
        if (blockOf_.size() < pool_.size()) blockOf_.resize(pool_.capacity());
        for (std::size_t b = first; b < blocks_.size(); ++b)
            for (std::uint32_t index : blocks_[b]) blockOf_[index] = static_cast<std::uint32_t>(b);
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
        if (blocks_.empty()) blocks_.emplace_back();
        std::size_t b;
        std::size_t offset;
        if (position > count_) {
            b = blocks_.size() - 1;
            offset = blocks_[b].size();
        } else {
            locate(position);
            b = cacheBlock_;
            offset = position - cacheStart_;
        }
        auto& block = blocks_[b];
        block.insert(block.begin() + static_cast<std::ptrdiff_t>(offset), index);
        if (!blockOf_.empty()) {
            if (blockOf_.size() <= index) blockOf_.resize(pool_.capacity());
            blockOf_[index] = static_cast<std::uint32_t>(b);
        }
        if (block.size() > 2 * kBlock) {
            std::vector<std::uint32_t> tail(block.begin() + kBlock, block.end());
            block.resize(kBlock);
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(tail));
            renumberBlocks(b + 1);
        }
        ++count_;
        ++changes_;
        if (indexed()) reindex(index);
        current_ = position;
        resetCache();
    }

    // Sets the cache to the block holding `position` (1..count_), walking from the cached block
    // so that reading rows in order is constant time.
    void locate(std::size_t position) const {
        if (position < cacheStart_) resetCache();
        while (position >= cacheStart_ + blocks_[cacheBlock_].size()) {
            cacheStart_ += blocks_[cacheBlock_].size();
            ++cacheBlock_;
        }
    }

    std::uint32_t indexAt(std::size_t position) const {
        locate(position);
        return blocks_[cacheBlock_][position - cacheStart_];
    }

    void resetCache() const {
        cacheBlock_ = 0;
        cacheStart_ = 1;
    }

    Tracked order_;
    std::size_t ordered_ = 0;  // rows 1..ordered_ stand in order of order_
    std::int32_t Row::*indexField_ = nullptr;
    mutable std::vector<std::uint32_t> slots_;    // pool indices by the indexed field
    mutable std::size_t slotsUsed_ = 0;           // slots not empty (rows and marks)
    mutable std::vector<std::uint32_t> blockOf_;  // pool index -> block number, with the index
    std::vector<Row> pool_;
    std::vector<std::uint32_t> free_;
    std::vector<std::vector<std::uint32_t>> blocks_;
    std::size_t count_ = 0;
    std::uint64_t changes_ = 0;
    Row buffer_{};
    std::size_t current_ = 0;
    mutable std::size_t cacheBlock_ = 0;
    mutable std::size_t cacheStart_ = 1;
};

}  // namespace rt
