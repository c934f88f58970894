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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/runtime/error.h"
#include "platform/runtime/text.h"

namespace rt {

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
        insertAt(count_ + 1);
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
        insertAt(start + offset);
        clearError();
    }

    // Puts the rows in ascending order of `field`, rows with equal keys keeping their order: the
    // order inserting them one by one in key order gives, for rows appended in bulk.
    template <typename Field>
    void sort(Field Row::*field) {
        // Sorted by the keys' leading bytes as numbers, the full comparison only for ties: the
        // same order, without reaching into the pool for most comparisons.
        std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
        order.reserve(count_);
        for (const auto& block : blocks_)
            for (std::uint32_t i : block)
                order.emplace_back(orderPrefix((pool_[i].*field).view()), i);
        std::stable_sort(order.begin(), order.end(), [this, field](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first < b.first;
            return pool_[a.second].*field < pool_[b.second].*field;
        });
        blocks_.clear();
        for (std::size_t i = 0; i < order.size(); i += kBlock) {
            auto& block = blocks_.emplace_back();
            const auto end = std::min(order.size(), i + kBlock);
            for (std::size_t j = i; j < end; ++j) block.push_back(order[j].second);
        }
        current_ = 0;
        resetCache();
        clearError();
    }

    // The position of the first row whose `field` equals `value` (trailing blanks do not count),
    // 0 if none; the buffer and the current row are left alone.
    template <typename Field, typename Value>
    std::size_t find(Field Row::*field, const Value& value) const {
        std::size_t position = 1;
        for (const auto& block : blocks_) {
            for (std::uint32_t i : block) {
                if (pool_[i].*field == value) return position;
                ++position;
            }
        }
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
        std::size_t position = 1;
        for (const auto& block : blocks_) {
            for (std::uint32_t i : block) {
                if (pool_[i].*field == buffer_.*field) {
                    current_ = position;
                    buffer_ = pool_[i];
                    clearError();
                    return;
                }
                ++position;
            }
        }
        setError(EntryNotFound);
    }

    // Rewrites the current row from the buffer; 30 when there is none.
    void put() {
        if (current_ == 0 || current_ > count_) {
            setError(EntryNotFound);
            return;
        }
        pool_[indexAt(current_)] = buffer_;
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
        free_.push_back(block[offset]);
        block.erase(block.begin() + static_cast<std::ptrdiff_t>(offset));
        if (block.empty())
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(cacheBlock_));
        --count_;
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
        current_ = 0;
        resetCache();
        clearError();
    }

    std::size_t records() const override { return count_; }
    // Room for `rows` rows, so filling a queue of known size moves no row twice.
    void reserve(std::size_t rows) { pool_.reserve(rows); }
    // Position of the row last read, added or inserted; 0 if none.
    std::size_t pointer() const { return current_; }

    // Read-only access to row `position` (1..records()) without touching the buffer or the
    // current row, for list controls that show a column without copying the queue.
    const Row& row(std::size_t position) const { return pool_[indexAt(position)]; }

private:
    static constexpr std::size_t kBlock = 512;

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
        if (block.size() > 2 * kBlock) {
            std::vector<std::uint32_t> tail(block.begin() + kBlock, block.end());
            block.resize(kBlock);
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(tail));
        }
        ++count_;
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

    std::vector<Row> pool_;
    std::vector<std::uint32_t> free_;
    std::vector<std::vector<std::uint32_t>> blocks_;
    std::size_t count_ = 0;
    Row buffer_{};
    std::size_t current_ = 0;
    mutable std::size_t cacheBlock_ = 0;
    mutable std::size_t cacheStart_ = 1;
};

}  // namespace rt
