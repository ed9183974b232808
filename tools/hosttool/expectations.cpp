/*
 * Judges what a script call did against the expectations written after it. Each check starts from
 * a failed Verdict, fails at once when no call was made, and otherwise compares the CallRecord
 * with the expected text. The reason for a failure goes into actual, which stays empty on success.
 * The record is shared by all expectations that follow one call, and checkExpectation() marks the
 * boxes in it as they are matched.
 */
#include "hosttool/expectations.h"

#include <cstring>
#include <regex>

#include "hostdriver/script_text.h"
#include "hostdriver/variant.h"

namespace tessarin::hostdriver {

namespace {

std::wstring quoted(const std::wstring& text) {
    return L"\"" + visible(text) + L"\"";
}

std::wstring claimWord(const CallRecord& record) {
    return record.claimed ? L"claimed" : L"unclaimed";
}

std::wstring answerOf(const CallRecord& record) {
    return claimWord(record) + L", text " + quoted(record.text);
}

// The show function picks the text of an item, so boxes, toasts and names share one list format:
// two toasts A and B give "A", "B" with the quotes, and an empty list gives none.
template <typename Items, typename Show>
std::wstring listOf(const Items& items, Show show) {
    if (items.empty()) return L"none";
    std::wstring out;
    for (const auto& item : items) out += (out.empty() ? L"" : L", ") + quoted(show(item));
    return out;
}

}  // namespace

Verdict checkAnswer(const std::wstring& answer, const CallRecord& record) {
    Verdict verdict{false, L"claimed with text " + quoted(answer), L""};
    // The comma expression sets the reason and then returns the whole verdict, still marked as
    // failed.
    if (!record.made) return verdict.actual = L"no call before it", verdict;
    verdict.passed = record.claimed && record.text == answer;
    if (!verdict.passed) verdict.actual = answerOf(record);
    return verdict;
}

namespace {

// Whether the text holds a match of the pattern (ECMAScript syntax); a pattern that does not
// compile fails with the reason.
bool matches(const std::wstring& pattern, const std::wstring& text, std::wstring& error) {
    try {
        // Searches rather than matching the whole text, so the pattern b is found in abc; a
        // pattern needs ^ and $ to cover the full answer.
        return std::regex_search(text, std::wregex(pattern, std::regex::ECMAScript));
    } catch (const std::regex_error& failure) {
        // what() is a narrow string, so it is widened character by character through the iterator
        // pair.
        error = L"not a pattern the tool can read (" +
                std::wstring(failure.what(), failure.what() + std::strlen(failure.what())) + L")";
        return false;
    }
}

}  // namespace

Verdict checkPattern(const std::wstring& pattern, const CallRecord& record) {
    Verdict verdict{false, L"claimed with text matching " + quoted(pattern), L""};
    if (!record.made) return verdict.actual = L"no call before it", verdict;
    std::wstring error;
    // For an unclaimed call the pattern is never compiled, so error stays empty and the failure
    // shows the answer instead of a complaint about the pattern.
    verdict.passed = record.claimed && matches(pattern, record.text, error);
    if (!verdict.passed) verdict.actual = error.empty() ? answerOf(record) : error;
    return verdict;
}

Verdict checkExpectation(const std::wstring& expectation, CallRecord& record) {
    Verdict verdict{false, expectation, L""};
    if (!record.made) return verdict.actual = L"no call before it", verdict;
    // Splits at the first blank only. The word is lowercased, while the rest keeps its case and
    // any further blanks: "Text  Hi" gives the word text and the rest " Hi". Without a blank,
    // substr takes the whole line and the rest is empty, so a lone "text" expects an empty answer.
    size_t blank = expectation.find(L' ');
    std::wstring word = lower(expectation.substr(0, blank));
    std::wstring rest = blank == std::wstring::npos ? L"" : expectation.substr(blank + 1);
    bool alone = blank == std::wstring::npos;

    // With anything after the word, such as "claimed now", the line falls through to the unknown
    // case and fails.
    if (alone && (word == L"claimed" || word == L"unclaimed")) {
        verdict.passed = record.claimed == (word == L"claimed");
        verdict.actual = answerOf(record);
    } else if (word == L"text") {
        verdict.passed = record.text == rest;
        verdict.actual = L"text " + quoted(record.text);
    } else if (word == L"match") {
        std::wstring error;
        verdict.passed = matches(rest, record.text, error);
        verdict.actual = error.empty() ? L"text " + quoted(record.text) : error;
    } else if (word == L"box") {
        // Each box can satisfy one expectation only: with a single box "Saved", a first "box
        // Saved" passes and a second one fails. This mark is why the record is not const. An empty
        // PART is found in any text, so it takes the first box not yet matched.
        for (auto& box : record.boxes) {
            if (box.expected) continue;
            if (box.box.text.find(rest) == std::wstring::npos &&
                box.box.title.find(rest) == std::wstring::npos)
                continue;
            box.expected = true;
            verdict.passed = true;
            break;
        }
        verdict.actual = L"boxes " + listOf(record.boxes, [](const CallRecord::Box& box) {
                             return box.box.title + L": " + box.box.text;
                         });
    } else if (lower(expectation) == L"no box") {
        verdict.passed = record.boxes.empty();
        verdict.actual = std::to_wstring(record.boxes.size()) + L" box(es)";
    } else if (word == L"toast") {
        // Toasts, like names below, are not used up: one matching entry is enough, and it can
        // satisfy the same expectation again.
        for (const auto& toast : record.toasts) verdict.passed |= toast.message == rest;
        verdict.actual = L"toasts " + listOf(record.toasts, [](const ToastRecord& toast) {
                             return toast.message;
                         });
    } else if (word == L"name") {
        for (const auto& name : record.names) verdict.passed |= name.name == rest;
        verdict.actual = L"name changes " +
                         listOf(record.names, [](const NameRecord& name) { return name.name; });
    } else {
        verdict.actual =
            L"not an expectation the tool knows (claimed, unclaimed, text, match, box, no box, "
            L"toast, name)";
    }
    // The branches fill actual before the result is known, so it is emptied here for a pass.
    if (verdict.passed) verdict.actual.clear();
    return verdict;
}

}  // namespace tessarin::hostdriver
