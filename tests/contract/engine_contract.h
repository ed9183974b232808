// The engine contract: what the plug-in relies on of a script engine, written once against the
// platform's engine interface and run against every engine that claims to be one: the fake
// engine of the unit tests and, under Wine, the Script Control itself.
//
// A subject (one per program, see makeSubject) makes the engines and reads the scripts of the
// cases in its own form: the Script Control reads VBScript and JScript, the fake engine reads
// the names of scripts defined in its library. Each case gives its script in every form in
// one ContractScript, and one expectation holds for all subjects. Where a subject cannot
// behave as the others, the difference is a member of EngineSubject, and nowhere else.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/script_engine.h"

namespace tessarin::contract {

// Runs the call and returns the Failure it throws; fails the test when it throws none.
template <typename Call>
Failure failureOf(Call call) {
    try {
        call();
    } catch (const Failure& failure) {
        return failure;
    }
    ADD_FAILURE() << "no failure";
    return Failure(0, u"");
}

// One script of a case, in each form a subject reads.
struct ContractScript {
    const char16_t* fake;  // the name of a script in the fake engine's contract library
    const char16_t* vbscript;
    const char16_t* jscript;
};

// The object scripts reach as "Rec": every "Rec.Note a, b, ..." is one note of its arguments
// as texts. A handler may run more script while the note is being taken, as the host does when
// a script calls it.
class Recorder {
  public:
    std::vector<std::vector<Text>> notes;
    std::function<void(const std::vector<Text>& note)> onNote;

    void note(std::vector<Text> texts) {
        notes.push_back(texts);
        if (onNote) {
            const auto handler = onNote;
            handler(texts);
        }
    }
};

class EngineSubject {
  public:
    virtual ~EngineSubject() = default;
    virtual ScriptEnginePtr create() = 0;
    // The recorder as an object the subject's engines can be given.
    virtual ScriptObjectPtr recorderObject(Recorder& recorder) = 0;
    virtual Text code(const ContractScript& script, const Text& language) const = 0;

    // The differences between subjects, each for a reason its subject gives.
    // The error object's number for a script error the script raised with this number.
    virtual std::int32_t errorObjectNumber(std::int32_t raised) const = 0;
    // What a VBScript procedure's assignment to its (by-reference) parameter does.
    enum class ParameterWrite { comesBack, failsTheRun };
    virtual ParameterWrite vbscriptParameterWrite() const = 0;
};

// The subject of this program's contract tests; defined once per test program.
std::unique_ptr<EngineSubject> makeSubject();

}  // namespace tessarin::contract
