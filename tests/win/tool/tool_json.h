// A small strict JSON reader for the host tool's --json lines: one value per text, nothing
// after it, strings decoded from their escapes into UTF-16.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessarin::tooltest {

// Turns one JSON text into a tree of Json nodes by recursive descent. JsonReader::parse is the way
// in: it makes a reader whose position at_ all the private methods share and move forward. value()
// looks at the first character and hands over to object, array or string, and the first two call
// value() again for their members. The first fault returns false through all levels, leaving at_
// near the fault for the error message and the output possibly half filled.
struct Json {
    // The type tells which member holds the value; the others keep their defaults, so text is
    // empty for a number.
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::wstring text;
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    bool has(const std::string& key) const { return fields.count(key) != 0; }
    // A missing key reads as null.
    const Json& operator[](const std::string& key) const {
        // One shared null node outlives the call, so the returned reference stays valid and
        // lookups can be chained through missing keys. Only has() tells a missing key from a null
        // one.
        static const Json none;
        auto found = fields.find(key);
        return found == fields.end() ? none : found->second;
    }
    bool isTrue() const { return type == Type::Bool && boolean; }
    // Not the opposite of isTrue(): a missing or non-Boolean value fails both.
    bool isFalse() const { return type == Type::Bool && !boolean; }
    std::vector<std::wstring> texts() const {
        std::vector<std::wstring> out;
        for (const auto& item : items) out.push_back(item.text);
        return out;
    }
};

class JsonReader {
  public:
    // Parses the whole text; false (with the offset in error) when it is not one JSON value.
    static bool parse(const std::string& text, Json& out, std::string& error) {
        JsonReader reader(text);
        // The comma operator skips trailing blanks before the end is compared. For "true x" the
        // value ends at 4, skip() moves to 5, and 5 is not the size 6, so the error names offset
        // 5.
        if (!reader.value(out) || (reader.skip(), reader.at_ != text.size())) {
            error = "bad JSON at offset " + std::to_string(reader.at_);
            return false;
        }
        return true;
    }

  private:
    explicit JsonReader(const std::string& text) : s_(text) {}

    void skip() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t')) ++at_;
    }
    bool literal(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        // compare() clips at the end of the text, so a cut-off "tru" is merely unequal. It needs
        // at_ within the text, which value() has checked.
        if (s_.compare(at_, n, word) != 0) return false;
        at_ += n;
        return true;
    }
    bool value(Json& out) {
        skip();
        if (at_ >= s_.size()) return false;
        char c = s_[at_];
        if (c == '{') return object(out);
        if (c == '[') return array(out);
        // The comma expression sets the type first and then returns what string() reports.
        if (c == '"') return out.type = Json::Type::String, string(out.text);
        if (literal("true")) return out.type = Json::Type::Bool, out.boolean = true, true;
        if (literal("false")) return out.type = Json::Type::Bool, out.boolean = false, true;
        if (literal("null")) return out.type = Json::Type::Null, true;
        if (c == '-' || (c >= '0' && c <= '9')) {
            const char* start = s_.c_str() + at_;
            char* end = nullptr;
            out.number = std::strtod(start, &end);
            at_ += static_cast<size_t>(end - start);
            out.type = Json::Type::Number;
            // A lone "-" converts nothing, leaves end at start and so counts as a fault.
            return end != start;
        }
        return false;
    }
    bool object(Json& out) {
        out.type = Json::Type::Object;
        ++at_;
        skip();
        // The empty object is handled here because the loop insists on a key; a comma before the
        // closing brace therefore fails.
        if (at_ < s_.size() && s_[at_] == '}') return ++at_, true;
        while (true) {
            skip();
            std::wstring key;
            if (at_ >= s_.size() || s_[at_] != '"' || !string(key)) return false;
            skip();
            if (at_ >= s_.size() || s_[at_++] != ':') return false;
            Json item;
            if (!value(item)) return false;
            std::string narrow(key.begin(), key.end());
            if (out.fields.count(narrow)) return false;  // a key twice is a fault
            out.fields[narrow] = std::move(item);
            skip();
            if (at_ < s_.size() && s_[at_] == ',') {
                ++at_;
                continue;
            }
            return at_ < s_.size() && s_[at_++] == '}';
        }
    }
    bool array(Json& out) {
        out.type = Json::Type::Array;
        ++at_;
        skip();
        if (at_ < s_.size() && s_[at_] == ']') return ++at_, true;
        while (true) {
            Json item;
            if (!value(item)) return false;
            out.items.push_back(std::move(item));
            skip();
            if (at_ < s_.size() && s_[at_] == ',') {
                ++at_;
                continue;
            }
            return at_ < s_.size() && s_[at_++] == ']';
        }
    }
    // Escapes give UTF-16 code units; other bytes are UTF-8 and are decoded.
    bool string(std::wstring& out) {
        // Steps over the opening quote, which the callers have already seen. Text is appended to
        // out, so they pass an empty string.
        ++at_;
        while (at_ < s_.size()) {
            unsigned char c = static_cast<unsigned char>(s_[at_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;  // raw control characters are not JSON
            if (c == '\\') {
                if (at_ >= s_.size()) return false;
                char e = s_[at_++];
                switch (e) {
                    case '"':
                        out += L'"';
                        break;
                    case '\\':
                        out += L'\\';
                        break;
                    case '/':
                        out += L'/';
                        break;
                    case 'b':
                        out += L'\b';
                        break;
                    case 'f':
                        out += L'\f';
                        break;
                    case 'n':
                        out += L'\n';
                        break;
                    case 'r':
                        out += L'\r';
                        break;
                    case 't':
                        out += L'\t';
                        break;
                    case 'u': {
                        if (at_ + 4 > s_.size()) return false;
                        std::string hex = s_.substr(at_, 4);
                        char* end = nullptr;
                        long code = std::strtol(hex.c_str(), &end, 16);
                        // All four characters must be hex digits: "00g1" stops the conversion
                        // after two and is refused.
                        if (end != hex.c_str() + 4) return false;
                        out += static_cast<wchar_t>(code);
                        at_ += 4;
                        break;
                    }
                    default:
                        return false;
                }
            } else if (c < 0x80) {
                out += static_cast<wchar_t>(c);
            } else {
                // UTF-8 of two or three bytes is all the tool's texts need here.
                int more = c >= 0xE0 ? 2 : 1;
                // The lead byte's marker bits are masked off, then each following byte adds six
                // bits. For C3 AB, 0x03 shifted by six is 0xC0, and 0x2B makes it 0xEB.
                unsigned code = c & (more == 2 ? 0x0F : 0x1F);
                for (int i = 0; i < more; ++i) {
                    if (at_ >= s_.size()) return false;
                    code = (code << 6) | (static_cast<unsigned char>(s_[at_++]) & 0x3F);
                }
                out += static_cast<wchar_t>(code);
            }
        }
        return false;
    }

    // Only a reference, so the text must outlive the reader; parse() keeps its reader local.
    const std::string& s_;
    size_t at_ = 0;
};

}  // namespace tessarin::tooltest
