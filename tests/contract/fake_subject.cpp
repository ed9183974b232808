// The engine contract's subject in the unit tests: the fake engine, with the contract's scripts
// defined in its library under the names the cases give (engine_contract_test.cpp).
#include "contract/engine_contract.h"
#include "fakes/ascii_case.h"
#include "fakes/fake_engine.h"
#include "platform/error_table.h"

namespace tessarin::contract {
namespace {

using fakes::FakeProcedure;
using fakes::FakeRun;

// Refers to the recorder without owning it, so the recorder has to outlive every engine that was
// given this object.
class RecorderObject final : public ScriptObject {
  public:
    explicit RecorderObject(Recorder& recorder) : recorder(recorder) {}
    Recorder& recorder;
};

// "Rec.Note" with the texts the procedure builds from its run.
FakeProcedure note(std::function<std::vector<Text>(const FakeRun&)> texts) {
    return [texts = std::move(texts)](FakeRun& run) {
        // A missing "Rec" already throws in object(), so null here means an object of another
        // type. The temporary pointer ends with this statement; rec stays valid because the engine
        // holds the object.
        auto* rec = dynamic_cast<RecorderObject*>(run.object(u"Rec").get());
        if (!rec) run.raise(kErrNoSuchMember, runtimeErrorText(kErrNoSuchMember));
        rec->recorder.note(texts(run));
    };
}
FakeProcedure note(std::vector<Text> texts) {
    return note([texts](const FakeRun&) { return texts; });
}
// An argument the caller did not pass reads as an empty text instead of failing the run.
Text argument(const FakeRun& run, std::size_t index) {
    return index < run.args.size() ? run.args[index] : Text();
}

// Each definition has to do what the VBScript and JScript texts of the same case do, and its name
// must equal the case's fake member, or the engine finds no script for it.
void defineScripts(fakes::FakeScriptLibrary& library) {
    using namespace fakes::steps;
    library.define(u"contract-echo",
                   {{u"Echo", note([](const FakeRun& run) {
                         return std::vector<Text>{argument(run, 0), argument(run, 1)};
                     })}});
    library.define(u"contract-where", {{u"Where", note({u"here"})}});
    // The same step serves both languages: for JScript the engine runs it on a copy of the
    // arguments, so the caller sees the change only under VBScript.
    library.define(u"contract-change", {{u"Change", writeArgument(0, u"changed")}});
    library.defineSyntaxError(u"contract-broken", {1002, u"Syntax error", 2, 0});
    // Err.Raise in VBScript names its source; a JScript throw leaves the language's own.
    library.define(u"contract-raise", {{u"Raise", [](FakeRun& run) {
                                            // Lower-cased because the language is set as
                                            // "VBScript", while the comparison is with small
                                            // letters.
                                            const bool vbs =
                                                fakes::lowerAscii(run.engine.language().value_or(
                                                    Text())) == u"vbscript";
                                            fakes::FakeScriptError error;
                                            error.number = 1234;
                                            error.description = u"my text";
                                            // Left unset otherwise, which makes the engine fill in
                                            // the run-time source of the language.
                                            if (vbs) error.source = u"my source";
                                            error.line = 2;
                                            run.raise(error);
                                        }}});
    library.define(u"contract-nested",
                   {{u"Outer", sequence({note({u"before"}), note([](const FakeRun& run) {
                                             // The argument is read when this step runs, after the
                                             // script that the first note may have started.
                                             return std::vector<Text>{u"after", argument(run, 0)};
                                         })})},
                    {u"Inner", note([](const FakeRun& run) {
                         return std::vector<Text>{u"inner", argument(run, 0)};
                     })}});
}

class FakeSubject final : public EngineSubject {
  public:
    // Filled before the first create(); the engines share the factory's library, so one definition
    // serves them all.
    FakeSubject() { defineScripts(*factory_.library); }

    ScriptEnginePtr create() override { return factory_.create(); }
    ScriptObjectPtr recorderObject(Recorder& recorder) override {
        return std::make_shared<RecorderObject>(recorder);
    }
    // The language is ignored: a case has one name in the library, and the language set on the
    // engine decides how the script behaves.
    Text code(const ContractScript& script, const Text&) const override { return script.fake; }

    // As the control on Windows gives it.
    std::int32_t errorObjectNumber(std::int32_t raised) const override { return raised; }
    ParameterWrite vbscriptParameterWrite() const override { return ParameterWrite::comesBack; }

  private:
    fakes::FakeEngineFactory factory_;
};

}  // namespace

// Outside the unnamed namespace, so that the test cases in another source file can link to it.
std::unique_ptr<EngineSubject> makeSubject() {
    return std::make_unique<FakeSubject>();
}

}  // namespace tessarin::contract
