// Error numbers as a script author looks them up: the number a report shows (a language's own
// small number, or the HRESULT that carries it in facility 0x0A, as Wine's control gives it)
// in hexadecimal and in words, from the error's source text and the engine's language.
#pragma once

#include <cstdint>
#include <string>

namespace tessarin::hostdriver {

struct DecodedNumber {
    std::wstring hex;   // "0x800A000D"
    std::wstring text;  // "VBScript run-time error 13: Type mismatch"
};

// language: the name of the engine that compiled the script (a language's name in the
// plug-in's table), used when the source text names no engine. The text is empty for 0.
DecodedNumber decodeErrorNumber(std::int32_t number, const std::wstring& source,
                                const std::wstring& language);

// The language's own message for a number, or nullptr. compile selects the compilation errors.
const wchar_t* languageMessage(const std::wstring& language, bool compile, unsigned code);

}  // namespace tessarin::hostdriver
