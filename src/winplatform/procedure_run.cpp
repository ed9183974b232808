// Run of a script procedure: the arguments go afresh for every run, each referring to a private
// copy of its text, and whatever the engine leaves in those copies comes back.
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "winplatform/script_control.h"

namespace tessarin::win {

namespace {

// A string that can stand for the text as it is: non-null (an argument is never handed over as
// a null string) and equal in every code unit.
bool holds(BSTR string, const Text& text) {
    return string && SysStringLen(string) == text.size() &&
           std::memcmp(string, text.data(), text.size() * sizeof(char16_t)) == 0;
}

// Makes the string hold the text, keeping it when it already does; the old string goes only
// once the new one exists.
void assignString(Bstr& string, const Text& text) {
    if (!holds(string.get(), text)) string = Bstr(text);
}

// One dimension, lower bound 0, possibly empty; every element refers to (or, by value, holds a
// copy of) one argument text.
class ArgumentArray {
  public:
    ArgumentArray(RunTexts& texts, bool byValue) {
        const std::size_t count = texts.count();
        // A vector keeps its elements in the same block as its descriptor, and nothing else
        // holds the array while it is filled, so its data is written without a lock.
        array_ = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count));
        if (!array_) throw std::bad_alloc();
        VARIANT* elements = static_cast<VARIANT*>(array_->pvData);
        bool complete = true;
        for (std::size_t i = 0; i < count; ++i) {
            BSTR* text = texts.argument(i);
            if (byValue) {
                // The array owns this copy and frees it with itself.
                V_VT(&elements[i]) = VT_BSTR;
                V_BSTR(&elements[i]) = SysAllocStringLen(*text, SysStringLen(*text));
                complete = complete && (V_BSTR(&elements[i]) || !*text);
            } else {
                V_VT(&elements[i]) = VT_BYREF | VT_BSTR;
                V_BSTRREF(&elements[i]) = text;
            }
        }
        if (!complete) {
            SafeArrayDestroy(array_);
            throw std::bad_alloc();
        }
    }
    ~ArgumentArray() { SafeArrayDestroy(array_); }
    ArgumentArray(const ArgumentArray&) = delete;
    ArgumentArray& operator=(const ArgumentArray&) = delete;

    // The callee may in principle put another array in its place; whatever is here at the end
    // is destroyed.
    SAFEARRAY** ref() { return &array_; }

  private:
    SAFEARRAY* array_ = nullptr;
};

// The engine's kept strings for the length of one run, given back when the run ends. A nested
// run finds none kept and makes its own; of two, the one given back first is kept.
class BorrowedTexts {
  public:
    explicit BorrowedTexts(EngineState& state)
        : state_(state), texts_(std::move(state.spareTexts)) {
        if (!texts_) texts_ = std::make_unique<RunTexts>();
    }
    ~BorrowedTexts() {
        if (!state_.spareTexts) state_.spareTexts = std::move(texts_);
    }
    BorrowedTexts(const BorrowedTexts&) = delete;
    BorrowedTexts& operator=(const BorrowedTexts&) = delete;

    RunTexts& operator*() { return *texts_; }
    RunTexts* operator->() { return texts_.get(); }

  private:
    EngineState& state_;
    std::unique_ptr<RunTexts> texts_;
};

// Runs the procedure with the texts; the failure, if any, is left to the caller in the result
// and the EXCEPINFO (which the caller clears). The caller keeps the state and the target alive
// and takes the texts back. Throws only before the run, when it cannot be prepared.
HRESULT invokeRun(EngineState& state, IDispatch* target, RunTexts& texts, const Text& procedure,
                  const ScriptArguments& arguments, EXCEPINFO& info) {
    texts.assign(procedure, arguments);
    ArgumentArray array(texts, state.argumentsByValue);

    // Run's last parameter is a parameter array. Late-bound it must be handed over as a
    // reference to the array: an array by value, or the arguments one by one, reach the
    // procedure as a single argument or not at all.
    VARIANT args[2];
    V_VT(&args[0]) = VT_BSTR;
    V_BSTR(&args[0]) = texts.procedure();
    V_VT(&args[1]) = VT_BYREF | VT_ARRAY | VT_VARIANT;
    V_ARRAYREF(&args[1]) = array.ref();

    beforeCall(state);
    Variant result;  // discarded
    return invokeMember(target, member::kRun, DISPATCH_METHOD, args, 2, result.put(), &info);
}

}  // namespace

void RunTexts::assign(const Text& procedure, const ScriptArguments& arguments) {
    assignString(procedure_, procedure);
    if (arguments_.size() < arguments.size()) arguments_.resize(arguments.size());
    // Strings beyond this run's arguments stay for a later run with more.
    count_ = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        assignString(arguments_[i], arguments[i]);
        count_ = i + 1;
    }
}

void RunTexts::copyBack(ScriptArguments& arguments) const {
    for (std::size_t i = 0; i < count_ && i < arguments.size(); ++i)
        if (!holds(arguments_[i].get(), arguments[i])) arguments[i] = textOf(arguments_[i].get());
}

bool runScriptProcedure(const EngineStatePtr& engine, IDispatch* target, const Text& procedure,
                        ScriptArguments& arguments, std::optional<Failure>* failure) noexcept {
    // A caller that asks for the failure may let go of the engine while a report runs (the
    // host re-entering through a box's message loop): the run then holds counted references
    // of its own. One that drops it (the dispatch and publishing passes) holds them already.
    EngineStatePtr keepState;
    ComPtr<IDispatch> keepTarget;
    if (failure) {
        keepState = engine;
        keepTarget = target;
    }
    EngineState& state = *engine;
    try {
        BorrowedTexts texts(state);
        EXCEPINFO info{};
        const HRESULT hr = invokeRun(state, target, *texts, procedure, arguments, info);
        if (FAILED(hr)) {
            if (failure)
                failure->emplace(failureAfterCall(state, hr, info));
            else
                reportScriptErrorAfterCall(state, hr, info);
        }
        clearExcepInfo(info);
        // What the engine left in the texts comes back on failure too.
        texts->copyBack(arguments);
        return SUCCEEDED(hr);
    } catch (...) {
        // Only preparing the run, building its failure or taking the texts back can fail
        // here: no memory.
        if (failure) {
            try {
                failure->emplace(failureOfCaught());
            } catch (...) {
            }
        }
        return false;
    }
}

}  // namespace tessarin::win
