// An in-memory registry with the ANSI calls' semantics: values of any type and size, a buffer
// that is only written as far as the data goes, ERROR_MORE_DATA when it is too small, handles
// to a deleted key that answer ERROR_KEY_DELETED (also once a key of that path is made anew),
// and a count of keys left open. The Unicode query gives a string value set with
// setUnicodeString as it was set (whose ANSI form has '?' for what the code page lacks), and
// any other string value as its ANSI bytes read in FakeCodePage's page.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fakes/fake_codepage.h"
#include "platform/registry_api.h"

namespace tessarin::fakes {

struct FakeValue {
    std::uint32_t type;
    std::vector<std::uint8_t> data;
};

// A REG_DWORD value, its four bytes low first.
inline FakeValue dword(std::uint32_t number) {
    return {kRegDword,
            {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
             static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)}};
}

class FakeRegistry : public RegistryApi {
  public:
    static constexpr std::int32_t kErrorFileNotFound = 2;
    static constexpr std::int32_t kErrorMoreData = 234;
    static constexpr std::int32_t kErrorKeyDeleted = 1018;

    void setValue(std::uint32_t root, const std::string& path, const std::string& name,
                  FakeValue value) {
        keys[{root, path}][name] = std::move(value);
        unicodeForms.erase({root, path, name});
    }
    void setString(std::uint32_t root, const std::string& path, const std::string& name,
                   const std::string& text, std::uint32_t type = 1) {
        std::vector<std::uint8_t> data(text.begin(), text.end());
        data.push_back(0);
        setValue(root, path, name, {type, std::move(data)});
    }
    void setUnicodeString(std::uint32_t root, const std::string& path, const std::string& name,
                          const Text& text, std::uint32_t type = 1) {
        setString(root, path, name, FakeCodePage().encode(text), type);
        unicodeForms[{root, path, name}] = text;
    }
    void addKey(std::uint32_t root, const std::string& path) { keys[{root, path}]; }
    // Deletes the key with its values; the handles open on it go stale.
    void deleteKey(std::uint32_t root, const std::string& path) {
        keys.erase({root, path});
        std::erase_if(unicodeForms, [&](const auto& form) {
            return std::get<0>(form.first) == root && std::get<1>(form.first) == path;
        });
        for (auto& [handle, where] : openHandles)
            if (where == std::make_pair(root, path)) staleHandles.insert(handle);
    }

    std::int32_t openKey(std::uint32_t root, const std::string& path, RegistryKey& key) override {
        ++opens;
        return openExisting(root, path, key);
    }

    // The same keys, counted apart so that the tests of the host's key see only its opens.
    std::int32_t openKeyToRead(std::uint32_t root, const std::string& path,
                               RegistryKey& key) override {
        ++readOpens;
        return openExisting(root, path, key);
    }

    std::int32_t openExisting(std::uint32_t root, const std::string& path, RegistryKey& key) {
        auto it = keys.find({root, path});
        if (it == keys.end()) {
            key = 0;
            return kErrorFileNotFound;
        }
        key = nextHandle++;
        openHandles[key] = it->first;
        return kErrorSuccess;
    }

    std::int32_t queryValue(RegistryKey key, const std::string& name, std::uint32_t& type,
                            std::vector<std::uint8_t>& data, std::uint32_t& size) override {
        ++queries;
        lastQuerySize = size;
        const FakeValue* value = nullptr;
        if (const std::int32_t code = find(key, name, value); code != kErrorSuccess) return code;
        type = value->type;
        return copyOut(value->data, data, size);
    }

    std::int32_t queryUnicodeValue(RegistryKey key, const Text& name, std::uint32_t& type,
                                   std::vector<std::uint8_t>& data, std::uint32_t& size) override {
        ++queries;
        lastUnicodeQuerySize = size;
        const std::string ansiName = FakeCodePage().encode(name);
        const FakeValue* value = nullptr;
        if (const std::int32_t code = find(key, ansiName, value); code != kErrorSuccess)
            return code;
        type = value->type;
        if (type != kRegSz && type != kRegExpandSz) return copyOut(value->data, data, size);
        Text text;
        const auto set =
            unicodeForms.find({openHandles[key].first, openHandles[key].second, ansiName});
        if (set != unicodeForms.end()) {
            text = set->second + u'\0';
        } else {
            text = FakeCodePage().decode(value->data.data(), value->data.size());
        }
        std::vector<std::uint8_t> bytes;
        for (char16_t unit : text) {
            bytes.push_back(static_cast<std::uint8_t>(unit));
            bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        return copyOut(bytes, data, size);
    }

    std::int32_t closeKey(RegistryKey key) override {
        ++closes;
        openHandles.erase(key);
        staleHandles.erase(key);
        return kErrorSuccess;
    }

    std::size_t keysLeftOpen() const { return openHandles.size(); }

    // The value of a name on an open key, or the error the system gives.
    std::int32_t find(RegistryKey key, const std::string& name, const FakeValue*& value) {
        auto handle = openHandles.find(key);
        if (handle == openHandles.end()) return 6;  // ERROR_INVALID_HANDLE
        if (staleHandles.count(key)) return kErrorKeyDeleted;
        const auto& values = keys[handle->second];
        auto it = values.find(name);
        if (it == values.end()) return kErrorFileNotFound;
        value = &it->second;
        return kErrorSuccess;
    }
    static std::int32_t copyOut(const std::vector<std::uint8_t>& bytes,
                                std::vector<std::uint8_t>& data, std::uint32_t& size) {
        const auto needed = static_cast<std::uint32_t>(bytes.size());
        const std::uint32_t given = size;
        size = needed;
        if (needed > given) return kErrorMoreData;
        std::copy(bytes.begin(), bytes.end(), data.begin());
        return kErrorSuccess;
    }

    std::map<std::pair<std::uint32_t, std::string>, std::map<std::string, FakeValue>> keys;
    std::map<RegistryKey, std::pair<std::uint32_t, std::string>> openHandles;
    std::set<RegistryKey> staleHandles;
    std::map<std::tuple<std::uint32_t, std::string, std::string>, Text> unicodeForms;
    RegistryKey nextHandle = 0x100;
    // queries: of both kinds
    int opens = 0, queries = 0, closes = 0, readOpens = 0;
    std::uint32_t lastQuerySize = 0;         // of the last ANSI query
    std::uint32_t lastUnicodeQuerySize = 0;  // of the last Unicode query
};

}  // namespace tessarin::fakes
