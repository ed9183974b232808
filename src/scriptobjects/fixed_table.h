// A table of fixed-width text cells addressed by (field, entry). The field range is fixed at
// 0..Fields-1; the entry range is 1..bound and can be resized, keeping the entries that stay in
// range. Every cell holds exactly kCellUnits UTF-16 units: a stored text keeps its first
// kCellUnits units and is filled with spaces; a cell never written holds NULs.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/failure.h"
#include "platform/text.h"

namespace tessarin {

inline constexpr std::size_t kCellUnits = 128;

// Upper limit for the cells of the command and the tag table together: 128 MiB. The plug-in
// lives in the messenger's 32-bit process, whose 2 GB of address space the messenger, its other
// add-ons and the script engines share; a sixteenth of it is as much as the tables may take, so
// a script that sets a counter to a huge number gets an out-of-memory failure instead of
// starving the host. It is still far beyond any real use: a command entry takes 768 bytes and
// a tag entry 512, so 100,000 commands (76.8 MB) and 100,000 tags (51.2 MB) fit together
// (122.1 MiB). Entries are allocated in chunks of 32 (24 KiB or 16 KiB each), so reaching the
// limit needs no large contiguous block, and the chunk rounding adds less than one chunk per
// table.
inline constexpr std::size_t kMaxTablesBytes = std::size_t{128} * 1024 * 1024;

template <std::size_t Fields>
class FixedTable {
  public:
    using Cell = std::array<char16_t, kCellUnits>;
    using Entry = std::array<Cell, Fields>;

    static constexpr std::size_t kEntryBytes = sizeof(Entry);

    // Entry 1 is in range from the start, but its chunk is made only when the table first grows
    // or is written: a table nobody registers into takes no memory for cells, and until then
    // entry 1 reads as the NULs a new chunk holds.
    FixedTable() = default;

    static constexpr std::int32_t fieldUpperBound() {
        return static_cast<std::int32_t>(Fields) - 1;
    }

    // The bytes of cells the entry range takes.
    std::size_t bytes() const { return size_ * kEntryBytes; }

    // Entries 1..bound afterwards, whose cells may take at most `room` bytes. A bound below 1
    // cannot form a range (subscript out of range); one beyond the room, or one the process
    // cannot allocate, is out of memory. On failure the table is unchanged.
    void resize(std::int32_t bound, std::size_t room) {
        if (bound < 1) throw subscriptOutOfRange();
        if (static_cast<std::uint64_t>(bound) * kEntryBytes > room) throw outOfMemory();
        try {
            resizeStorage(static_cast<std::size_t>(bound));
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
        checkEntry(entry);
        if (chunks_.empty()) return Text(kCellUnits, u'\0');
        const Cell& cell = at(entry)[field];
        std::size_t first = 0;
        std::size_t last = kCellUnits;
        while (first < last && cell[first] == u' ') ++first;
        while (last > first && cell[last - 1] == u' ') --last;
        return Text(cell.data() + first, last - first);
    }

  private:
    // Entries live in chunks of kChunkEntries: growing never moves an entry, and a chunk is one
    // allocation for many entries.
    static constexpr std::size_t kChunkEntries = 32;
    using Chunk = std::array<Entry, kChunkEntries>;

    Entry& slot(std::size_t index) {
        return (*chunks_[index / kChunkEntries])[index % kChunkEntries];
    }
    const Entry& slot(std::size_t index) const {
        return (*chunks_[index / kChunkEntries])[index % kChunkEntries];
    }

    // Entries that come into range are NUL: those of new chunks are value-initialised, those of
    // a kept chunk were cleared when a shrink cut them off.
    void resizeStorage(std::size_t size) {
        const std::size_t chunks = (size + kChunkEntries - 1) / kChunkEntries;
        if (size < size_) {
            for (std::size_t i = size; i < std::min(size_, chunks * kChunkEntries); ++i)
                slot(i) = Entry{};
            chunks_.resize(chunks);
        } else {
            chunks_.reserve(chunks);
            while (chunks_.size() < chunks) chunks_.push_back(std::make_unique<Chunk>());
        }
        size_ = size;
    }

    Entry& at(std::int32_t entry) {
        checkEntry(entry);
        if (chunks_.empty()) chunks_.push_back(std::make_unique<Chunk>());
        return slot(static_cast<std::size_t>(entry) - 1);
    }
    const Entry& at(std::int32_t entry) const {
        checkEntry(entry);
        return slot(static_cast<std::size_t>(entry) - 1);
    }
    void checkEntry(std::int32_t entry) const {
        if (entry < 1 || static_cast<std::size_t>(entry) > size_) throw subscriptOutOfRange();
    }

    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::size_t size_ = 1;
};

}  // namespace tessarin
