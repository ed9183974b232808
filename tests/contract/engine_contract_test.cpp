// The engine contract's cases, for VBScript and JScript; see engine_contract.h.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "contract/engine_contract.h"

namespace tessarin::contract {
namespace {

// clang-format off
const ContractScript kEcho = {u"contract-echo",
    u"Sub Echo(a, b)\r\n Rec.Note a & \"\", b & \"\"\r\nEnd Sub\r\n",
    u"function Echo(a, b) { Rec.Note('' + a, '' + b); }\r\n"};
// One fixed note and no arguments: whether the note was taken tells whether the procedure was
// found and run.
const ContractScript kWhere = {u"contract-where",
    u"Sub Where()\r\n Rec.Note \"here\"\r\nEnd Sub\r\n",
    u"function Where() { Rec.Note('here'); }\r\n"};
// Takes no note, so its effect can be seen only in the argument list the caller gets back.
const ContractScript kChange = {u"contract-change",
    u"Sub Change(a)\r\n a = \"changed\"\r\nEnd Sub\r\n",
    u"function Change(a) { a = 'changed'; }\r\n"};
// The error is on line 2.
const ContractScript kBroken = {u"contract-broken",
    u"Dim x\r\nSub Broken(\r\n",
    u"var x;\r\nfunction Broken( {\r\n"};
// Raises 1234 "my text" on line 2.
const ContractScript kRaise = {u"contract-raise",
    u"Sub Raise()\r\n Err.Raise 1234, \"my source\", \"my text\"\r\nEnd Sub\r\n",
    u"function Raise() {\r\n throw new Error(-2146827054, 'my text');\r\n}\r\n"};
// Outer notes "before", then "after" with its argument; Inner notes "inner" with its argument.
const ContractScript kNested = {u"contract-nested",
    u"Sub Outer(a)\r\n Rec.Note \"before\"\r\n Rec.Note \"after\", a & \"\"\r\nEnd Sub\r\n"
    u"Sub Inner(a)\r\n Rec.Note \"inner\", a & \"\"\r\nEnd Sub\r\n",
    u"function Outer(a) { Rec.Note('before'); Rec.Note('after', '' + a); }\r\n"
    u"function Inner(a) { Rec.Note('inner', '' + a); }\r\n"};
// clang-format on

struct Language {
    const char* name;
    // Expected as the source of the thrown failure and of the error object alike.
    const char16_t* compileSource;
    // What a failure of kRaise carries besides its description.
    std::int32_t raisedNumber;
    const char16_t* raisedSource;
};

// The JScript form of kRaise throws -2146827054, which is 0x800A0000 + 1234; the failure is
// expected to carry the plain 1234, so both rows hold the same number.
const Language kLanguages[] = {
    {"VBScript", u"Microsoft VBScript compilation error", 1234, u"my source"},
    {"JScript", u"Microsoft JScript compilation error", 1234, u"Microsoft JScript runtime error"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Language. Without it a failing test would show the parameter as raw bytes.
void PrintTo(const Language& language, std::ostream* out) {
    *out << language.name;
}

// What the error object held when the Error handler ran.
struct Report {
    // Copied values rather than the error object itself, because the handler clears that object
    // before the test looks at the report.
    std::int32_t number = 0;
    Text description;
    Text source;
    std::int32_t line = 0;
};

// Each test gets a fresh subject, recorder and engine, with the language set and "Rec" in place.
// Reports are not connected by default: a test that counts them calls connectReports first, and
// one that needs the error object left filled does not.
class EngineContract : public ::testing::TestWithParam<Language> {
  protected:
    // The order matters: adding an object needs a language, and reset drops the named objects, so
    // "Rec" has to be added after both.
    void SetUp() override {
        engine = subject->create();
        engine->setLanguage(asciiText(GetParam().name));
        engine->reset();
        engine->setAllowUI(true);
        engine->addObject(u"Rec", subject->recorderObject(recorder), false);
    }
    // The engine goes while the other members still exist. As the last member, reports would
    // otherwise be destroyed before the engine whose handler writes to it.
    void TearDown() override { engine.reset(); }

    Text code(const ContractScript& script) const {
        return subject->code(script, asciiText(GetParam().name));
    }
    // Compared as a std::string, since comparing the two character pointers would compare
    // addresses.
    bool vbscript() const { return std::string(GetParam().name) == "VBScript"; }

    // As the plug-in's handler does: read the error, then clear it.
    void connectReports() {
        engine->connectErrorEvent([this] {
            ScriptErrorObjectPtr error = engine->error();
            // The values are read before the clear below; the object shows the engine's current
            // error, so afterwards they would read as zero and empty.
            reports.push_back(
                {error->number(), error->description(), error->source(), error->line()});
            error->clear();
        });
    }

    std::unique_ptr<EngineSubject> subject = makeSubject();
    Recorder recorder;
    ScriptEnginePtr engine;
    std::vector<Report> reports;
};

TEST_P(EngineContract, ModulesComeInTheOrderAddedAfterTheGlobalOneAndKeepTheirCode) {
    ModuleCollectionPtr modules = engine->modules();
    // The positions below count from this one module: Global is 1, and the two added ones are 2
    // and 3.
    ASSERT_EQ(modules->count(), 1);
    EXPECT_EQ(modules->add(u"Module: a: 1")->name(), u"Module: a: 1");
    modules->add(u"Module: b: 2");
    EXPECT_EQ(modules->count(), 3);
    EXPECT_EQ(modules->item(1)->name(), u"Global");
    EXPECT_EQ(modules->item(3)->name(), u"Module: b: 2");
    // With three modules, 4 is the first position past the end.
    EXPECT_THROW(modules->item(4), Failure);
    std::vector<Text> names;
    for (const ScriptModulePtr& module : engine->modules()->enumerate())
        names.push_back(module->name());
    EXPECT_EQ(names, (std::vector<Text>{u"Global", u"Module: a: 1", u"Module: b: 2"}));

    // Code given to a module is run there only.
    modules->item(3)->addCode(code(kWhere));
    ScriptArguments none;
    modules->item(3)->run(u"Where", none);
    EXPECT_EQ(recorder.notes, (std::vector<std::vector<Text>>{{u"here"}}));
    EXPECT_THROW(modules->item(2)->run(u"Where", none), Failure);
    EXPECT_THROW(engine->run(u"Where", none), Failure);
    // Still the one note from module 3: the two failed runs executed nothing.
    EXPECT_EQ(recorder.notes.size(), 1u);
}

TEST_P(EngineContract, RunOfAMissingProcedureFailsWithoutAReportAndLeavesTheErrorObjectEmpty) {
    connectReports();
    ScriptModulePtr module = engine->modules()->add(u"M");
    module->addCode(code(kEcho));
    ScriptArguments args = {u"a", u"b"};
    // The procedure is not found, so no script starts and there is no script error to report.
    // tryRun below meets the same failure and turns it into false.
    const Failure missing = failureOf([&] { module->run(u"Missing", args); });
    EXPECT_EQ(missing.number(), 438);
    EXPECT_FALSE(module->tryRun(u"Missing", args));
    EXPECT_FALSE(engine->tryRun(u"Echo", args));  // not in the global module
    EXPECT_EQ(engine->error()->number(), 0);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(args, (ScriptArguments{u"a", u"b"}));
    // The module still runs what it has.
    EXPECT_TRUE(module->tryRun(u"Echo", args));
    EXPECT_EQ(recorder.notes, (std::vector<std::vector<Text>>{{u"a", u"b"}}));
}

TEST_P(EngineContract, CompileFailureCarriesTheCompilationSourceAndIsReportedOnce) {
    connectReports();
    ScriptModulePtr module = engine->modules()->add(u"M");
    const Failure failure = failureOf([&] { module->addCode(code(kBroken)); });
    EXPECT_EQ(failure.source(), GetParam().compileSource);
    // Number and description need only be present, while source and line are compared exactly.
    EXPECT_NE(failure.number(), 0);
    EXPECT_FALSE(failure.description().empty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].number, 0);
    EXPECT_EQ(reports[0].source, GetParam().compileSource);
    EXPECT_EQ(reports[0].line, 2);
    EXPECT_EQ(engine->error()->number(), 0);  // the handler cleared it
}

TEST_P(EngineContract, RunTimeFailureCarriesTheScriptErrorAndIsReportedOnce) {
    connectReports();
    ScriptModulePtr module = engine->modules()->add(u"M");
    module->addCode(code(kRaise));
    ScriptArguments none;
    const Failure failure = failureOf([&] { module->run(u"Raise", none); });
    EXPECT_EQ(failure.number(), GetParam().raisedNumber);
    EXPECT_EQ(failure.description(), u"my text");
    EXPECT_EQ(failure.source(), GetParam().raisedSource);
    ASSERT_EQ(reports.size(), 1u);
    // The thrown failure has the same number for all subjects; the number in the error object may
    // differ, so the subject translates it.
    EXPECT_EQ(reports[0].number, subject->errorObjectNumber(GetParam().raisedNumber));
    EXPECT_EQ(reports[0].description, u"my text");
    EXPECT_EQ(reports[0].line, 2);
    // A failure of tryRun is reported as well, once.
    EXPECT_FALSE(module->tryRun(u"Raise", none));
    // One report from run and one from tryRun.
    EXPECT_EQ(reports.size(), 2u);
}

TEST_P(EngineContract, ErrorObjectHoldsTheLastScriptErrorUntilCleared) {
    // Added through the engine, the code goes to the global module, which is also where
    // engine->run looks. No handler is connected here, so nothing clears the error before the test
    // reads it.
    engine->addCode(code(kRaise));
    ScriptArguments none;
    EXPECT_THROW(engine->run(u"Raise", none), Failure);
    ScriptErrorObjectPtr error = engine->error();
    EXPECT_EQ(error->number(), subject->errorObjectNumber(GetParam().raisedNumber));
    EXPECT_EQ(error->description(), u"my text");
    EXPECT_EQ(error->source(), GetParam().raisedSource);
    EXPECT_EQ(error->line(), 2);
    EXPECT_EQ(engine->error()->number(), error->number());  // a second fetch sees the same
    error->clear();
    // The same object, fetched before the clear, now reads as empty: it is a view of the engine's
    // error and not a snapshot.
    EXPECT_EQ(error->number(), 0);
    EXPECT_EQ(error->description(), u"");
}

TEST_P(EngineContract, ArgumentsArriveInOrderAndComeBackAsTheScriptLeftThem) {
    ScriptModulePtr module = engine->modules()->add(u"M");
    module->addCode(code(kEcho));
    module->addCode(code(kChange));
    // One letter within Latin-1 and one far outside it, so that a detour through a narrow code
    // page would show. The second argument is empty to check that it arrives as an empty text and
    // is not dropped.
    const Text accented = u"caf\u00E9 \u4E2D";
    ScriptArguments args = {accented, u""};
    module->run(u"Echo", args);
    EXPECT_EQ(args, (ScriptArguments{accented, u""}));

    // A VBScript parameter is by reference, a JScript one by value.
    if (vbscript() &&
        subject->vbscriptParameterWrite() == EngineSubject::ParameterWrite::failsTheRun) {
        EXPECT_THROW(module->run(u"Change", args), Failure);
        EXPECT_EQ(args, (ScriptArguments{accented, u""}));
    } else {
        EXPECT_NO_THROW(module->run(u"Change", args));
        // After Change, VBScript leaves {"changed", ""} and JScript still has the accented text
        // first.
        EXPECT_EQ(args, (ScriptArguments{vbscript() ? Text(u"changed") : accented, u""}));
    }
    // The next run is given the texts as they now are.
    module->run(u"Echo", args);
    // The second note is compared with args as they stand now, so for a parameter that came back
    // changed it must read "changed" and not the first text.
    EXPECT_EQ(recorder.notes, (std::vector<std::vector<Text>>{{accented, u""}, args}));
}

TEST_P(EngineContract, AScriptMayRunMoreScriptOfItsEngineWhileItCallsOut) {
    connectReports();
    ScriptModulePtr module = engine->modules()->add(u"M");
    module->addCode(code(kNested));
    module->addCode(code(kRaise));
    ScriptArguments inner = {u"x"};
    bool nestedFailed = false;
    // Called in the middle of Outer, at its first note. Only "before" runs more script: Inner
    // takes a note too and comes back here, and without this check it would start Inner again
    // without end.
    recorder.onNote = [&](const std::vector<Text>& note) {
        if (note != std::vector<Text>{u"before"}) return;
        module->run(u"Inner", inner);
        ScriptArguments none;
        nestedFailed = !module->tryRun(u"Raise", none);
    };
    ScriptArguments outer = {u"y"};
    module->run(u"Outer", outer);
    // Inner's note falls between the two of Outer, and Outer still has its own argument "y" after
    // the nested runs.
    EXPECT_EQ(recorder.notes,
              (std::vector<std::vector<Text>>{{u"before"}, {u"inner", u"x"}, {u"after", u"y"}}));
    EXPECT_TRUE(nestedFailed);
    // The nested Raise is reported once, and its failure stays with tryRun: Outer goes on to its
    // second note.
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(inner, ScriptArguments{u"x"});
    EXPECT_EQ(outer, ScriptArguments{u"y"});
    EXPECT_EQ(engine->error()->number(), 0);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Languages, EngineContract, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessarin::contract
