// A table of short texts addressed by (field, entry): the command and the tag table. The field
// range is fixed at 0..Fields-1; the entry range is 1..bound and grows or shrinks with each
// registration, keeping the entries that stay in range. An entry is written whole (every field
// at once). A stored text keeps its first kCellUnits units without the spaces at either end, as
// a fixed cell of that width filled with spaces reads back trimmed; an entry never written reads
// as kCellUnits NULs in every field. Each entry holds its fields' lengths and one block with
// their texts, and nothing for an entry never written.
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

// Upper limit for the bytes the command and the tag table hold together: 128 MiB. The plug-in
// lives in the messenger's 32-bit process, whose 2 GB of address space the messenger, its other
// add-ons and the script engines share; a sixteenth of it is as much as the tables may take, so
// a script that sets a counter to a huge number gets an out-of-memory failure instead of
// starving the host. It is counted on what the tables hold: every entry in range (TextTable's
// kSlotBytes), and for each written entry its block of texts with the heap's own share of it
// (blockBytes). It is still far beyond any real use: even with every text at its full length,
// 100,000 commands and 100,000 tags fit together.
inline constexpr std::size_t kMaxTablesBytes = std::size_t{128} * 1024 * 1024;

template <std::size_t Fields>
class TextTable {
    static_assert(kCellUnits <= 0xFF, "a length must fit in a byte");

  public:
    // What a written entry's block of `units` text units takes: the texts, rounded up to the
    // heap's 8-byte granules, and the heap's 8-byte header. Nothing for no text.
    static constexpr std::size_t blockBytes(std::size_t units) {
        return units == 0 ? 0 : (units * sizeof(char16_t) + 7) / 8 * 8 + 8;
    }

    // Entry 1 is in range from the start, but its chunk is made only when the table is first
    // written: a table nobody registers into takes no memory.
    TextTable() = default;

    static constexpr std::int32_t fieldUpperBound() {
        return static_cast<std::int32_t>(Fields) - 1;
    }

    // The bytes the entry range and its written entries take.
    std::size_t bytes() const { return size_ * kSlotBytes + textBytes_; }

    // Makes the range 1..entry and writes the texts into its last entry, all within `room`
    // bytes. An entry below 1 cannot form a range (subscript out of range); one beyond the room,
    // or one the process cannot allocate, is out of memory. On failure the table is unchanged.
    void add(std::int32_t entry, const std::array<const Text*, Fields>& texts, std::size_t room) {
        if (entry < 1) throw subscriptOutOfRange();
        const auto size = static_cast<std::uint64_t>(entry);
        // What the entries that leave the range, and the one rewritten, give back.
        std::size_t freed = 0;
        if (!chunks_.empty())
            for (std::size_t i = static_cast<std::size_t>(size) - 1; i < size_; ++i)
                freed += blockBytes(slot(i).units());
        std::array<std::uint8_t, Fields> lengths{};
        std::array<std::size_t, Fields> starts{};
        std::size_t units = 0;
        for (std::size_t f = 0; f < Fields; ++f) {
            const Text& text = *texts[f];
            const std::size_t kept = std::min(text.size(), kCellUnits);
            std::size_t first = 0;
            std::size_t last = kept;
            while (first < last && text[first] == u' ') ++first;
            while (last > first && text[last - 1] == u' ') --last;
            starts[f] = first;
            lengths[f] = static_cast<std::uint8_t>(last - first);
            units += last - first;
        }
        const std::uint64_t needed = size * kSlotBytes + (textBytes_ - freed) + blockBytes(units);
        if (needed > room) throw outOfMemory();
        try {
            std::unique_ptr<char16_t[]> block;
            if (units != 0) {
                block.reset(new char16_t[units]);
                char16_t* out = block.get();
                for (std::size_t f = 0; f < Fields; ++f)
                    out = std::copy_n(texts[f]->data() + starts[f], lengths[f], out);
            }
            resizeStorage(static_cast<std::size_t>(size));
            Entry& target = slot(static_cast<std::size_t>(size) - 1);
            target.texts = std::move(block);
            target.lengths = lengths;
            target.written = true;
            textBytes_ = textBytes_ - freed + blockBytes(units);
        } catch (const std::bad_alloc&) {
            throw outOfMemory();
        } catch (const std::length_error&) {
            throw outOfMemory();
        }
    }

    Text read(std::size_t field, std::int32_t entry) const {
        if (entry < 1 || static_cast<std::size_t>(entry) > size_) throw subscriptOutOfRange();
        const auto index = static_cast<std::size_t>(entry) - 1;
        if (index / kChunkEntries >= chunks_.size()) return Text(kCellUnits, u'\0');
        const Entry& e = slot(index);
        if (!e.written) return Text(kCellUnits, u'\0');
        if (e.lengths[field] == 0) return Text();
        std::size_t start = 0;
        for (std::size_t f = 0; f < field; ++f) start += e.lengths[f];
        return Text(e.texts.get() + start, e.lengths[field]);
    }

  private:
    struct Entry {
        std::unique_ptr<char16_t[]> texts;  // the fields' texts one after another; null for none
        std::array<std::uint8_t, Fields> lengths{};
        bool written = false;

        std::size_t units() const {
            std::size_t n = 0;
            for (std::uint8_t length : lengths) n += length;
            return n;
        }
    };

  public:
    // What each entry in range takes, written or not.
    static constexpr std::size_t kSlotBytes = sizeof(Entry);

  private:
    // Entries live in chunks of kChunkEntries: growing never moves an entry, and a chunk is one
    // allocation for many entries.
    static constexpr std::size_t kChunkEntries = 256;
    using Chunk = std::array<Entry, kChunkEntries>;

    Entry& slot(std::size_t index) {
        return (*chunks_[index / kChunkEntries])[index % kChunkEntries];
    }
    const Entry& slot(std::size_t index) const {
        return (*chunks_[index / kChunkEntries])[index % kChunkEntries];
    }

    // Entries that come into range are unwritten: those of new chunks are new, those of a kept
    // chunk were cleared when a shrink cut them off.
    void resizeStorage(std::size_t size) {
        const std::size_t chunks = (size + kChunkEntries - 1) / kChunkEntries;
        if (size < size_) {
            for (std::size_t i = size; i < std::min(size_, chunks_.size() * kChunkEntries); ++i)
                slot(i) = Entry{};
            if (chunks_.size() > chunks) chunks_.resize(chunks);
        } else {
            chunks_.reserve(chunks);
            while (chunks_.size() < chunks) chunks_.push_back(std::make_unique<Chunk>());
        }
        size_ = size;
    }

    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::size_t size_ = 1;
    std::size_t textBytes_ = 0;  // blockBytes of every written entry in range
};

}  // namespace tessarin
