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

// Two strings of equal code units, both non-null.
bool sameString(BSTR a, BSTR b) {
    return a && b && SysStringLen(a) == SysStringLen(b) &&
           std::memcmp(a, b, SysStringLen(a) * sizeof(OLECHAR)) == 0;
}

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
HRESULT invokeRun(EngineState& state, const RunTarget& target, RunTexts& texts,
                  const Text& procedure, const ScriptArguments& arguments, EXCEPINFO& info) {
    texts.assign(procedure, arguments);
    SAFEARRAY** array = texts.array(state.argumentsByValue);
    SAFEARRAY* const ours = *array;

    // Through the object's own interface: the same Run, with the array by reference. Its
    // failure is put into the form the late-bound call gives it.
    if (target.control || target.module) {
        beforeCall(state);
        Variant result;  // discarded
        const HRESULT hr = target.control
                               ? target.control->Run(texts.procedure(), array, result.put())
                               : target.module->Run(texts.procedure(), array, result.put());
        texts.afterRun(ours);
        return com::asDispatchException(hr, &info);
    }

    // Run's last parameter is a parameter array. Late-bound it must be handed over as a
    // reference to the array: an array by value, or the arguments one by one, reach the
    // procedure as a single argument or not at all.
    VARIANT args[2];
    V_VT(&args[0]) = VT_BSTR;
    V_BSTR(&args[0]) = texts.procedure();
    V_VT(&args[1]) = VT_BYREF | VT_ARRAY | VT_VARIANT;
    V_ARRAYREF(&args[1]) = array;

    beforeCall(state);
    Variant result;  // discarded
    const HRESULT hr =
        invokeMember(target.dispatch, member::kRun, DISPATCH_METHOD, args, 2, result.put(), &info);
    texts.afterRun(ours);
    return hr;
}

}  // namespace

RunTexts::~RunTexts() {
    SafeArrayDestroy(array_);
}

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

SAFEARRAY** RunTexts::array(bool byValue) {
    if (array_ && array_->rgsabound[0].cElements != count_) {
        SafeArrayDestroy(array_);
        array_ = nullptr;
    }
    if (!array_) {
        // A vector keeps its elements in the same block as its descriptor, and nothing else
        // holds the array while it is filled, so its data is written without a lock.
        array_ = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count_));
        if (!array_) throw std::bad_alloc();
    }
    // Every element is written afresh for each run, as a new array's would be; a copy by value
    // that still holds its text is kept.
    VARIANT* elements = static_cast<VARIANT*>(array_->pvData);
    for (std::size_t i = 0; i < count_; ++i) {
        VARIANT& element = elements[i];
        BSTR text = arguments_[i].get();
        if (byValue && V_VT(&element) == VT_BSTR && sameString(V_BSTR(&element), text)) continue;
        VariantClear(&element);
        if (byValue) {
            // The array owns this copy and frees it with itself.
            BSTR copy = SysAllocStringLen(text, SysStringLen(text));
            if (!copy) throw std::bad_alloc();
            V_VT(&element) = VT_BSTR;
            V_BSTR(&element) = copy;
        } else {
            V_VT(&element) = VT_BYREF | VT_BSTR;
            V_BSTRREF(&element) = arguments_[i].addressof();
        }
    }
    return &array_;
}

void RunTexts::afterRun(const SAFEARRAY* ours) noexcept {
    // The callee may in principle have put another array in the place of ours, or left it
    // locked: then whatever is there goes now, and the next run makes a new one.
    if (array_ == ours && array_ && array_->cLocks == 0) return;
    SafeArrayDestroy(array_);
    array_ = nullptr;
}

void RunTexts::copyBack(ScriptArguments& arguments) const {
    for (std::size_t i = 0; i < count_ && i < arguments.size(); ++i)
        if (!holds(arguments_[i].get(), arguments[i])) arguments[i] = textOf(arguments_[i].get());
}

bool runScriptProcedure(const EngineStatePtr& engine, const RunTarget& target,
                        const Text& procedure, ScriptArguments& arguments,
                        std::optional<Failure>* failure) noexcept {
    // A caller that asks for the failure may let go of the engine while a report runs (the
    // host re-entering through a box's message loop): the run then holds counted references
    // of its own. One that drops it (the dispatch and publishing passes) holds them already.
    EngineStatePtr keepState;
    ComPtr<IDispatch> keepTarget;
    ComPtr<IUnknown> keepDirect;
    if (failure) {
        keepState = engine;
        keepTarget = target.dispatch;
        if (target.control) keepDirect = target.control;
        if (target.module) keepDirect = target.module;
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
