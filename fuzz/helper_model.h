// A reference model of Helper's command and tag tables, written from the table rules and not
// from the implementation: fixed 128-unit cells filled with spaces, NULs where never written,
// an entry range 1..bound that a registration resizes to the counter (keeping the entries that
// stay in range, losing the others for good), error 9 outside the range, counter overflow at
// the largest 32-bit value, and the limit both tables share (a resize that would take more
// than the other table leaves of it is out of memory).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>

#include "platform/text.h"
#include "scriptobjects/fixed_table.h"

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
    static constexpr std::int64_t kEntryBytes = Fields * kModelCell * sizeof(char16_t);
    using Cells = std::array<std::optional<Text>, Fields>;

    std::int64_t bound = 1;
    std::map<std::int32_t, Cells> entries;  // only the written ones

    std::int64_t bytes() const { return bound * kEntryBytes; }
    // The most entries this table may hold while the other one takes `otherBytes`.
    static std::int64_t limit(std::int64_t otherBytes) {
        return (static_cast<std::int64_t>(kMaxTablesBytes) - otherBytes) / kEntryBytes;
    }

    // The error number of a resize to 1..count, or 0 when it works.
    std::int32_t resize(std::int32_t count, std::int64_t otherBytes) {
        if (count < 1) return 9;
        if (count > limit(otherBytes)) return 7;
        entries.erase(entries.upper_bound(count), entries.end());
        bound = count;
        return 0;
    }
    void store(std::size_t field, std::int32_t entry, const Text& text) {
        Text cell = text.substr(0, kModelCell);
        cell.resize(kModelCell, u' ');
        entries[entry][field] = cell;
    }
    // The cell without its spaces at either end; nothing when the entry is out of range.
    std::optional<Text> read(std::size_t field, std::int32_t entry) const {
        if (entry < 1 || entry > bound) return std::nullopt;
        auto it = entries.find(entry);
        Text cell = (it != entries.end() && it->second[field]) ? *it->second[field]
                                                               : Text(kModelCell, u'\0');
        const std::size_t first = cell.find_first_not_of(u' ');
        if (first == Text::npos) return Text();
        return cell.substr(first, cell.find_last_not_of(u' ') - first + 1);
    }
};

static_assert(ModelTable<3>::kEntryBytes == FixedTable<3>::kEntryBytes);
static_assert(ModelTable<2>::kEntryBytes == FixedTable<2>::kEntryBytes);

struct HelperModel {
    bool publishing = false;
    std::int32_t comCount = 1;
    std::int32_t tagCount = 1;
    ModelTable<3> commands;
    ModelTable<2> tags;

    std::int64_t commandLimit() const { return ModelTable<3>::limit(tags.bytes()); }
    std::int64_t tagLimit() const { return ModelTable<2>::limit(commands.bytes()); }

    // AddCommand: the text of the message box it shows, if it fails.
    std::optional<Text> addCommand(const Text& name, const Text& value, const Text& help) {
        if (!publishing) return std::nullopt;
        const std::int32_t count = comCount;
        std::int32_t error = commands.resize(count, tags.bytes());
        if (error == 0) {
            commands.store(0, count, name);
            commands.store(1, count, value);
            commands.store(2, count, help);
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
        const std::int32_t error = tags.resize(count, commands.bytes());
        if (error != 0) return error;
        tags.store(0, count, name);
        tags.store(1, count, value);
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
