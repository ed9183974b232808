// A reference model of Helper's command and tag tables, written from the table rules and not
// from the implementation: texts cut to 128 units and read without the spaces at either end,
// 128 NULs where never written, an entry range 1..bound that a registration resizes to the
// counter (keeping the entries that stay in range, losing the others for good), error 9 outside
// the range, counter overflow at the largest 32-bit value, and the limit both tables share on
// the bytes they hold (every entry in range its slot, every written entry its block of texts; a
// registration that would take more than the other table leaves is out of memory).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>

#include "platform/text.h"
#include "scriptobjects/text_table.h"

namespace tessarin::fuzzing {

inline constexpr std::size_t kModelCell = 128;
inline constexpr std::int32_t kModelIntMax = std::numeric_limits<std::int32_t>::max();

// The runtime's standard wording for the failures the tables raise.
inline Text standardDescription(std::int32_t number) {
    switch (number) {
        case 9:
            return u"Subscript out of range";
        case 7:
            return u"Out of memory";
        case 6:
            return u"Overflow";
        default:
            return u"Invalid procedure call or argument";
    }
}

template <std::size_t Fields>
struct ModelTable {
    // An entry in range takes the slot the implementation gives it (its layout's own size);
    // a written one also its texts, rounded up to 8 bytes, plus 8 for the heap's header.
    static constexpr std::int64_t kSlotBytes = TextTable<Fields>::kSlotBytes;
    static std::int64_t blockBytes(std::int64_t units) {
        return units == 0 ? 0 : (units * 2 + 7) / 8 * 8 + 8;
    }
    using Cells = std::array<std::optional<Text>, Fields>;

    std::int64_t bound = 1;
    std::map<std::int32_t, Cells> entries;  // only the written ones

    std::int64_t textBytes(std::int32_t from) const {
        std::int64_t total = 0;
        for (auto it = entries.lower_bound(from); it != entries.end(); ++it) {
            std::int64_t units = 0;
            for (const auto& cell : it->second)
                units += static_cast<std::int64_t>(trimmed(*cell).size());
            total += blockBytes(units);
        }
        return total;
    }
    std::int64_t bytes() const { return bound * kSlotBytes + textBytes(1); }
    // The most entries this table may hold while the other one takes `otherBytes` (its own
    // written entries as they are now).
    std::int64_t limit(std::int64_t otherBytes) const {
        return (static_cast<std::int64_t>(kMaxTablesBytes) - otherBytes - textBytes(1)) /
               kSlotBytes;
    }

    // The error number of writing `texts` into entry `count` after a resize to 1..count, or 0
    // when it works; on failure nothing changes.
    std::int32_t add(std::int32_t count, const std::array<Text, Fields>& texts,
                     std::int64_t otherBytes) {
        if (count < 1) return 9;
        std::int64_t units = 0;
        for (const Text& text : texts)
            units += static_cast<std::int64_t>(trimmed(text.substr(0, kModelCell)).size());
        const std::int64_t kept = bytes() - bound * kSlotBytes - textBytes(count);
        if (count * kSlotBytes + kept + blockBytes(units) + otherBytes >
            static_cast<std::int64_t>(kMaxTablesBytes))
            return 7;
        entries.erase(entries.upper_bound(count), entries.end());
        bound = count;
        for (std::size_t f = 0; f < Fields; ++f) store(f, count, texts[f]);
        return 0;
    }
    void store(std::size_t field, std::int32_t entry, const Text& text) {
        Text cell = text.substr(0, kModelCell);
        cell.resize(kModelCell, u' ');
        entries[entry][field] = cell;
    }
    static Text trimmed(const Text& cell) {
        const std::size_t first = cell.find_first_not_of(u' ');
        if (first == Text::npos) return Text();
        return cell.substr(first, cell.find_last_not_of(u' ') - first + 1);
    }
    // The cell without its spaces at either end; nothing when the entry is out of range.
    std::optional<Text> read(std::size_t field, std::int32_t entry) const {
        if (entry < 1 || entry > bound) return std::nullopt;
        auto it = entries.find(entry);
        if (it == entries.end() || !it->second[field]) return Text(kModelCell, u'\0');
        return trimmed(*it->second[field]);
    }
};

struct HelperModel {
    bool publishing = false;
    std::int32_t comCount = 1;
    std::int32_t tagCount = 1;
    ModelTable<3> commands;
    ModelTable<2> tags;

    std::int64_t commandLimit() const { return commands.limit(tags.bytes()); }
    std::int64_t tagLimit() const { return tags.limit(commands.bytes()); }

    // AddCommand: the text of the message box it shows, if it fails.
    std::optional<Text> addCommand(const Text& name, const Text& value, const Text& help) {
        if (!publishing) return std::nullopt;
        const std::int32_t count = comCount;
        std::int32_t error = commands.add(count, {name, value, help}, tags.bytes());
        if (error == 0) {
            if (count == kModelIntMax)
                error = 6;
            else
                comCount = count + 1;
        }
        if (error == 0) return std::nullopt;
        return u"addcommand: " + standardDescription(error) + u"\r\nComcount" +
               decimalText(comCount) + u"\r\nUBound2";
    }

    // AddTag: the number of the error it raises, 0 for none.
    std::int32_t addTag(const Text& name, const Text& value) {
        if (!publishing) return 0;
        const std::int32_t count = tagCount;
        const std::int32_t error = tags.add(count, {name, value}, commands.bytes());
        if (error != 0) return error;
        if (count == kModelIntMax) return 6;
        tagCount = count + 1;
        return 0;
    }

    // Getters 0..4: command name, value, help, tag name, value. Nothing means error 9.
    std::optional<Text> get(std::uint8_t which, std::int32_t entry) const {
        return which < 3 ? commands.read(which, entry) : tags.read(which - 3u, entry);
    }
};

}  // namespace tessarin::fuzzing
