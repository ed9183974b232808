#include "hosttool/session_line.h"

#include "hostdriver/script_text.h"

namespace tessarin::hostdriver {

namespace {

std::wstring trimmed(const std::wstring& text) {
    size_t start = text.find_first_not_of(L" \t");
    if (start == std::wstring::npos) return {};
    size_t end = text.find_last_not_of(L" \t");
    return text.substr(start, end - start + 1);
}

// Splits at unescaped bars into at most three fields; the last field takes any further bars.
void splitNotify(const std::wstring& text, SessionLine& line) {
    std::wstring* fields[] = {&line.first, &line.second, &line.third};
    size_t field = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\\' && i + 1 < text.size() && (text[i + 1] == L'|' || text[i + 1] == L'\\')) {
            *fields[field] += text[++i];
        } else if (c == L'|' && field < 2) {
            ++field;
        } else {
            *fields[field] += c;
        }
    }
}

SessionLine parseCall(const std::wstring& text) {
    std::wstring bare = trimmed(text);

    if (text[0] == L'/') {
        SessionLine line{SessionLine::Kind::Command, text.substr(1), L"", L""};
        size_t blank = line.first.find(L' ');
        if (blank != std::wstring::npos) {
            line.second = line.first.substr(blank + 1);
            line.first.erase(blank);
        }
        return line;
    }

    size_t blank = bare.find_first_of(L" \t");
    std::wstring verb = lower(bare.substr(0, blank));
    // The text after the verb and exactly one blank, as given.
    std::wstring rest;
    if (blank != std::wstring::npos) {
        size_t leading = text.find_first_not_of(L" \t");
        rest = text.substr(leading + blank + 1);
    }
    if (verb == L"tag") {
        if (blank == std::wstring::npos)
            return {SessionLine::Kind::Bad, L"tag needs a text", L"", L""};
        return {SessionLine::Kind::Tag, rest, L"", L""};
    }
    if (verb == L"notify") {
        SessionLine line{SessionLine::Kind::Notify, L"", L"", L""};
        if (blank == std::wstring::npos) {
            return {SessionLine::Kind::Bad, L"notify needs CODE|TEXT|CONTACT", L"", L""};
        }
        splitNotify(rest, line);
        return line;
    }
    bool alone = blank == std::wstring::npos;
    if (alone && verb == L"publish") return {SessionLine::Kind::Publish, L"", L"", L""};
    if (alone && verb == L"reload") return {SessionLine::Kind::Reload, L"", L"", L""};
    if (alone && verb == L"scripts") return {SessionLine::Kind::Scripts, L"", L"", L""};
    if (alone && (verb == L"quit" || verb == L"exit"))
        return {SessionLine::Kind::Quit, L"", L"", L""};
    if (alone && verb == L"help") return {SessionLine::Kind::Help, L"", L"", L""};
    return {SessionLine::Kind::Bad,
            L"not a session line: \"" + text + L"\" (commands start with /; type help)", L"", L""};
}

// Splits " => TEXT" (or a final " =>") off a call line.
std::optional<std::wstring> takeAnswer(std::wstring& text) {
    size_t arrow = text.find(L" => ");
    if (arrow != std::wstring::npos) {
        std::wstring answer = text.substr(arrow + 4);
        text.erase(arrow);
        return answer;
    }
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, L" =>") == 0) {
        text.erase(text.size() - 3);
        return std::wstring();
    }
    return std::nullopt;
}

// Splits " =~ REGEX" off a call line.
std::optional<std::wstring> takePattern(std::wstring& text) {
    size_t tilde = text.find(L" =~ ");
    if (tilde == std::wstring::npos) return std::nullopt;
    std::wstring pattern = text.substr(tilde + 4);
    text.erase(tilde);
    return pattern;
}

SessionLine callLine(std::wstring text) {
    // Whichever of " => " and " =~ " comes first ends the call.
    size_t arrow = text.find(L" => ");
    size_t tilde = text.find(L" =~ ");
    std::optional<std::wstring> answer, pattern;
    if (tilde != std::wstring::npos && (arrow == std::wstring::npos || tilde < arrow)) {
        pattern = takePattern(text);
    } else {
        answer = takeAnswer(text);
    }
    SessionLine line = parseCall(text);
    if (line.kind == SessionLine::Kind::Command || line.kind == SessionLine::Kind::Tag ||
        line.kind == SessionLine::Kind::Notify) {
        line.answer = answer;
        line.pattern = pattern;
    }
    return line;
}

}  // namespace

SessionLine parseSessionLine(const std::wstring& input) {
    std::wstring text = input;
    if (!text.empty() && text.back() == L'\r') text.pop_back();
    std::wstring bare = trimmed(text);
    if (bare.empty() || bare[0] == L'#') return {SessionLine::Kind::Nothing, L"", L"", L""};
    size_t blank = bare.find_first_of(L" \t");
    if (lower(bare.substr(0, blank)) == L"expect") {
        if (blank == std::wstring::npos)
            return {SessionLine::Kind::Bad, L"expect needs what to expect (type help)", L"", L""};
        return {SessionLine::Kind::Expect, trimmed(bare.substr(blank + 1)), L"", L""};
    }
    return callLine(text);
}

}  // namespace tessarin::hostdriver
