#include "hosttool/vbscript_blocks.h"

#include <cwctype>
#include <vector>

#include "hostdriver/script_text.h"

namespace tessarin::hostdriver {

namespace {

enum class Block { Sub, Function, Property, Class, If, For, Do, While, Select, With };

struct Words {
    const wchar_t* opener;
    const wchar_t* closer;
};
constexpr Words kWords[] = {{L"Sub", L"End Sub"},
                            {L"Function", L"End Function"},
                            {L"Property", L"End Property"},
                            {L"Class", L"End Class"},
                            {L"If", L"End If"},
                            {L"For", L"Next"},
                            {L"Do", L"Loop"},
                            {L"While", L"Wend"},
                            {L"Select Case", L"End Select"},
                            {L"With", L"End With"}};

const Words& wordsOf(Block block) {
    return kWords[static_cast<int>(block)];
}

// One statement: its words as written (a string literal is the one word "\"", punctuation a
// word of one character), the line it starts on, and whether it ends its line.
struct Statement {
    std::vector<std::wstring> words;
    long line = 0;
    bool endsLine = true;
};

bool wordChar(wchar_t c) {
    return std::iswalnum(c) || c == L'_';
}

// The file's statements: comments left out, a " _" line end joining two lines, ':' and line
// ends separating statements. False for a string that does not end on its line.
bool statementsOf(const std::wstring& text, std::vector<Statement>& out) {
    Statement current;
    long line = 1;
    auto add = [&](std::wstring word) {
        if (current.words.empty()) current.line = line;
        current.words.push_back(std::move(word));
    };
    auto finish = [&](bool endsLine) {
        if (!current.words.empty()) {
            current.endsLine = endsLine;
            out.push_back(std::move(current));
        }
        current = Statement{};
    };
    auto skipToLineEnd = [&](size_t& i) {
        while (i + 1 < text.size() && text[i + 1] != L'\n') ++i;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\n') {
            bool joined = !current.words.empty() && current.words.back() == L"_";
            if (joined) {
                current.words.pop_back();
            } else {
                finish(true);
            }
            ++line;
        } else if (c == L'"') {
            size_t end = i + 1;
            while (end < text.size() && text[end] != L'\n') {
                if (text[end] == L'"' && !(end + 1 < text.size() && text[end + 1] == L'"')) break;
                end += text[end] == L'"' ? 2 : 1;
            }
            if (end >= text.size() || text[end] != L'"') return false;
            add(L"\"");
            i = end;
        } else if (c == L'\'') {
            skipToLineEnd(i);
        } else if (c == L':') {
            finish(false);
        } else if (wordChar(c)) {
            size_t end = i;
            while (end < text.size() && wordChar(text[end])) ++end;
            add(text.substr(i, end - i));
            i = end - 1;
            if (current.words.size() == 1 && lower(current.words[0]) == L"rem") {
                current.words.clear();
                skipToLineEnd(i);
            }
        } else if (!std::iswspace(c)) {
            add(std::wstring(1, c));
        }
    }
    finish(true);
    return true;
}

struct Open {
    Block block;
    std::wstring name;
    long line;
};

std::wstring described(const Open& open) {
    std::wstring out = L"the " + std::wstring(wordsOf(open.block).opener);
    if (!open.name.empty()) out += L" " + open.name;
    return out + L" that opens at line " + std::to_wstring(open.line) + L" has no " +
           wordsOf(open.block).closer;
}

// Reads the blocks; an unclosed one ends the reading with the hint, anything unsure with
// nothing.
class Reader {
  public:
    explicit Reader(long errorLine) : errorLine_(errorLine) {}

    // False when the reading ends here (hint_ says whether with a hint).
    bool take(const Statement& statement) {
        const auto& words = statement.words;
        size_t at = 0;
        auto word = [&](size_t k) { return at + k < words.size() ? lower(words[at + k]) : L""; };
        if (word(0) == L"public" || word(0) == L"private") ++at;
        if (word(0) == L"default") ++at;
        std::wstring first = word(0);
        auto name = [&](size_t k) { return at + k < words.size() ? words[at + k] : L""; };
        if (first == L"end") {
            static const std::pair<const wchar_t*, Block> kEnds[] = {{L"sub", Block::Sub},
                                                                     {L"function", Block::Function},
                                                                     {L"property", Block::Property},
                                                                     {L"class", Block::Class},
                                                                     {L"if", Block::If},
                                                                     {L"select", Block::Select},
                                                                     {L"with", Block::With}};
            for (const auto& [second, block] : kEnds) {
                if (word(1) == second) return close(block, statement);
            }
            return unsure();
        }
        if (first == L"sub" || first == L"function") {
            return open(first == L"sub" ? Block::Sub : Block::Function, name(1), statement);
        }
        if (first == L"property") return open(Block::Property, name(2), statement);
        if (first == L"class") return open(Block::Class, name(1), statement);
        if (first == L"if") {
            size_t then = 0;
            for (size_t k = 1; at + k < words.size(); ++k) {
                if (lower(words[at + k]) == L"then") then = k;
            }
            if (then == 0) return unsure();
            if (at + then + 1 < words.size()) return true;  // a one-line If
            if (!statement.endsLine) return unsure();
            return open(Block::If, L"", statement);
        }
        if (first == L"elseif" || first == L"else") return inside(Block::If);
        if (first == L"case") return inside(Block::Select);
        if (first == L"select")
            return word(1) == L"case" ? open(Block::Select, L"", statement) : unsure();
        static const std::pair<const wchar_t*, Block> kOpeners[] = {{L"for", Block::For},
                                                                    {L"do", Block::Do},
                                                                    {L"while", Block::While},
                                                                    {L"with", Block::With}};
        for (const auto& [opener, block] : kOpeners) {
            if (first == opener) return open(block, L"", statement);
        }
        static const std::pair<const wchar_t*, Block> kClosers[] = {
            {L"next", Block::For}, {L"loop", Block::Do}, {L"wend", Block::While}};
        for (const auto& [closer, block] : kClosers) {
            if (first == closer) return close(block, statement);
        }
        return true;
    }

    // At the end of the file: every block still open, the innermost first.
    void end(long lastLine) {
        if (stack_.empty() || errorLine_ < lastLine) return;
        std::wstring hint;
        for (auto open = stack_.rbegin(); open != stack_.rend(); ++open) {
            hint += (hint.empty() ? L"" : L", and ") + described(*open);
        }
        hint_ = hint;
    }

    const std::optional<std::wstring>& hint() const { return hint_; }

  private:
    bool open(Block block, std::wstring name, const Statement& statement) {
        stack_.push_back({block, std::move(name), statement.line});
        return true;
    }
    bool close(Block block, const Statement& statement) {
        if (stack_.empty()) return unsure();
        if (stack_.back().block == block) {
            stack_.pop_back();
            return true;
        }
        if (errorLine_ >= statement.line) {
            hint_ = described(stack_.back()) + L" before the " + wordsOf(block).closer +
                    L" at line " + std::to_wstring(statement.line);
        }
        return false;
    }
    bool inside(Block block) {
        return !stack_.empty() && stack_.back().block == block ? true : unsure();
    }
    bool unsure() {
        stack_.clear();
        return false;
    }

    long errorLine_;
    std::vector<Open> stack_;
    std::optional<std::wstring> hint_;
};

}  // namespace

std::optional<std::wstring> unclosedBlock(const std::wstring& text, long errorLine) {
    std::vector<Statement> statements;
    if (!statementsOf(text, statements)) return std::nullopt;
    Reader reader(errorLine);
    for (const Statement& statement : statements) {
        if (!reader.take(statement)) return reader.hint();
    }
    reader.end(statements.empty() ? 0 : statements.back().line);
    return reader.hint();
}

}  // namespace tessarin::hostdriver
