/*
 * Keeps files and folders as a flat list of entries, each holding its normalized folder and its
 * name as given. Adding, finding, removing and listing all split a path the same way, so spellings
 * that differ in case or separators meet at the same key. Listing and reading first record the
 * request, then throw if a failure was set up for it.
 */
#include "fakes/fake_files.h"

#include <algorithm>

#include "fakes/ascii_case.h"

namespace tessarin::fakes {

namespace {

// Splits a path into its normalized folder and its last name.
std::pair<Text, Text> splitPath(const Text& path) {
    Text unified(path);
    std::replace(unified.begin(), unified.end(), u'/', u'\\');
    const auto cut = unified.find_last_of(u'\\');
    if (cut == Text::npos) return {Text(), unified};
    // For "C:/Dir//A.txt" this gives "c:\dir" and "A.txt": only the folder is normalized, so
    // callers must fold the name's case themselves.
    return {FakeFileSystem::normalized(TextView(unified).substr(0, cut)), unified.substr(cut + 1)};
}

}  // namespace

Text FakeFileSystem::normalized(TextView path) {
    Text out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        char16_t c = path[i] == u'/' ? u'\\' : path[i];
        // A leading double separator starts a network path; elsewhere a run counts as one.
        if (c == u'\\' && !out.empty() && out.back() == u'\\' && i > 1) continue;
        out.push_back(c);
    }
    while (out.size() > 1 && out.back() == u'\\') out.pop_back();
    return lowerAscii(out);
}

bool FakeFileSystem::matches(TextView pattern, TextView name) {
    const Text p = lowerAscii(pattern);
    const Text n = lowerAscii(name);
    // Iterative match with backtracking to the last '*'.
    std::size_t pi = 0, ni = 0, star = Text::npos, resume = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == u'?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == u'*') {
            star = pi++;
            resume = ni;
        } else if (star != Text::npos) {
            // On a mismatch the last '*' takes one more character and matching restarts just after
            // it. With "*.txt" and "a.b.txt", the first '.' matches but 't' fails on 'b', so the
            // star grows until it covers "a.b".
            pi = star + 1;
            ni = ++resume;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*') ++pi;
    return pi == p.size();
}

void FakeFileSystem::addFile(const Text& path, std::string content, std::uint32_t attributes) {
    auto [folder, name] = splitPath(path);
    // Appends without looking for an existing entry: a path added twice is listed twice, while
    // find returns the older one.
    entries_.push_back({folder, name, std::move(content), attributes, false});
}

void FakeFileSystem::addFolder(const Text& path, std::uint32_t attributes) {
    auto [folder, name] = splitPath(path);
    entries_.push_back({folder, name, {}, attributes, true});
}

// The pointer goes into entries_, so adding or removing an entry may invalidate it.
FakeFileSystem::Entry* FakeFileSystem::find(const Text& path) {
    auto [folder, name] = splitPath(path);
    for (auto& entry : entries_)
        if (entry.folderKey == folder && lowerAscii(entry.name) == lowerAscii(name)) return &entry;
    return nullptr;
}

void FakeFileSystem::remove(const Text& path) {
    // Plain variables: older compilers refuse structured bindings captured by a lambda.
    const auto split = splitPath(path);
    const auto& folder = split.first;
    const auto& name = split.second;
    std::erase_if(entries_, [&](const Entry& entry) {
        return entry.folderKey == folder && lowerAscii(entry.name) == lowerAscii(name);
    });
}

void FakeFileSystem::failReadOf(const Text& path) {
    // Without a matching entry this does nothing, so the file must be added first. The mark goes
    // away with its entry.
    if (Entry* entry = find(path)) entry->failRead = true;
}

void FakeFileSystem::failListingOf(const Text& pattern) {
    failingListing_ = normalized(pattern);
}

std::vector<Text> FakeFileSystem::list(const Text& pattern) {
    listings.push_back(pattern);
    if (!failingListing_.empty() && normalized(pattern) == failingListing_)
        throw runtimeFailure(kErrPathFileAccess, pattern);
    auto [folder, namePattern] = splitPath(pattern);
    std::vector<Text> names;
    for (const auto& entry : entries_) {
        // Compares the folder exactly, so files in subfolders are left out and an unknown folder
        // gives an empty list, not a failure.
        if (entry.folderKey != folder || entry.isFolder) continue;
        if (entry.attributes & (kHidden | kSystem)) continue;
        if (matches(namePattern, entry.name)) names.push_back(entry.name);
    }
    return names;
}

std::vector<std::uint8_t> FakeFileSystem::readAll(const Text& path) {
    reads.push_back(path);
    const Entry* entry = find(path);
    if (!entry || entry->isFolder || entry->failRead) throw runtimeFailure(kErrFileNotFound, path);
    return std::vector<std::uint8_t>(entry->content.begin(), entry->content.end());
}

}  // namespace tessarin::fakes
