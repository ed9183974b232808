// A table of fixed-width text cells addressed by (field, entry). The field range is fixed at
// 0..Fields-1; the entry range is 1..bound and can be resized, keeping the entries that stay in
// range. Every cell holds exactly kCellUnits UTF-16 units: a stored text keeps its first
// kCellUnits units and is filled with spaces; a cell never written holds NULs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <new>
#include <stdexcept>

#include "platform/failure.h"
#include "platform/text.h"

namespace tessarin {

inline constexpr std::size_t kCellUnits = 128;

// Upper limit for the cells of one table. Far beyond any real use (hundreds of thousands of
// entries), and it keeps a script that sets a counter to a huge number from driving the host
// process into exhausting its address space: such a resize fails as out of memory.
inline constexpr std::size_t kMaxTableBytes = std::size_t{256} * 1024 * 1024;

template <std::size_t Fields>
class FixedTable {
  public:
    using Cell = std::array<char16_t, kCellUnits>;
    using Entry = std::array<Cell, Fields>;

    static constexpr std::int64_t kMaxEntries =
        static_cast<std::int64_t>(kMaxTableBytes / sizeof(Entry));

    FixedTable() { entries_.resize(1); }

    std::int32_t upperBound() const { return static_cast<std::int32_t>(entries_.size()); }
    static constexpr std::int32_t fieldUpperBound() {
        return static_cast<std::int32_t>(Fields) - 1;
    }

    // Entries 1..bound afterwards. A bound below 1 cannot form a range (subscript out of range);
    // one the table cannot hold is out of memory. On failure the table is unchanged.
    void resize(std::int32_t bound) {
        if (bound < 1) throw subscriptOutOfRange();
        if (bound > kMaxEntries) throw outOfMemory();
        try {
            // Each entry is its own deque element: growing adds entries without moving the
            // others, and shrinking releases the ones cut off.
            entries_.resize(static_cast<std::size_t>(bound));
        } catch (const std::bad_alloc&) {
            throw outOfMemory();
        } catch (const std::length_error&) {
            throw outOfMemory();
        }
    }

    void store(std::size_t field, std::int32_t entry, TextView text) {
        Cell& cell = at(entry)[field];
        const std::size_t kept = text.size() < kCellUnits ? text.size() : kCellUnits;
        for (std::size_t i = 0; i < kept; ++i) cell[i] = text[i];
        for (std::size_t i = kept; i < kCellUnits; ++i) cell[i] = u' ';
    }

    // The cell without the spaces at either end; other characters stay.
    Text read(std::size_t field, std::int32_t entry) const {
        const Cell& cell = at(entry)[field];
        std::size_t first = 0;
        std::size_t last = kCellUnits;
        while (first < last && cell[first] == u' ') ++first;
        while (last > first && cell[last - 1] == u' ') --last;
        return Text(cell.data() + first, last - first);
    }

  private:
    Entry& at(std::int32_t entry) {
        checkEntry(entry);
        return entries_[static_cast<std::size_t>(entry) - 1];
    }
    const Entry& at(std::int32_t entry) const {
        checkEntry(entry);
        return entries_[static_cast<std::size_t>(entry) - 1];
    }
    void checkEntry(std::int32_t entry) const {
        if (entry < 1 || static_cast<std::size_t>(entry) > entries_.size())
            throw subscriptOutOfRange();
    }

    std::deque<Entry> entries_;  // value-initialised: a new entry's cells are all NUL
};

}  // namespace tessarin
