// Run of a script procedure: the arguments go afresh for every run, each referring to a private
// copy of its text, and whatever the engine leaves in those copies comes back.
#include <new>
#include <vector>

#include "winplatform/script_control.h"

namespace tessarin::win {

namespace {

// The private copies of the argument texts.
class ArgumentTexts {
  public:
    explicit ArgumentTexts(const ScriptArguments& arguments) : strings_(arguments.size()) {
        try {
            for (std::size_t i = 0; i < arguments.size(); ++i)
                strings_[i] = Bstr(arguments[i]).release();
        } catch (...) {
            freeAll();
            throw;
        }
    }
    ~ArgumentTexts() { freeAll(); }
    ArgumentTexts(const ArgumentTexts&) = delete;
    ArgumentTexts& operator=(const ArgumentTexts&) = delete;

    BSTR* at(std::size_t i) { return &strings_[i]; }

    void copyBack(ScriptArguments& arguments) const {
        for (std::size_t i = 0; i < strings_.size(); ++i) arguments[i] = textOf(strings_[i]);
    }

  private:
    void freeAll() noexcept {
        for (BSTR s : strings_) SysFreeString(s);
    }

    std::vector<BSTR> strings_;
};

// One dimension, lower bound 0, possibly empty; every element refers to (or, by value, holds a
// copy of) one argument text.
class ArgumentArray {
  public:
    ArgumentArray(ArgumentTexts& texts, std::size_t count, bool byValue) {
        SAFEARRAYBOUND bound{static_cast<ULONG>(count), 0};
        array_ = SafeArrayCreate(VT_VARIANT, 1, &bound);
        if (!array_) throw std::bad_alloc();
        VARIANT* elements = nullptr;
        if (FAILED(SafeArrayAccessData(array_, reinterpret_cast<void**>(&elements)))) {
            SafeArrayDestroy(array_);
            throw std::bad_alloc();
        }
        bool complete = true;
        for (std::size_t i = 0; i < count; ++i) {
            BSTR* text = texts.at(i);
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
        SafeArrayUnaccessData(array_);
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

}  // namespace

void runProcedure(const EngineStatePtr& state, IDispatch* target, const Text& procedure,
                  ScriptArguments& arguments) {
    EngineStatePtr keepState = state;
    ComPtr<IDispatch> keepTarget = target;

    ArgumentTexts texts(arguments);
    ArgumentArray array(texts, arguments.size(), keepState->argumentsByValue);
    Bstr name(procedure);

    // Run's last parameter is a parameter array. Late-bound it must be handed over as a
    // reference to the array: an array by value, or the arguments one by one, reach the
    // procedure as a single argument or not at all.
    VARIANT args[2];
    V_VT(&args[0]) = VT_BSTR;
    V_BSTR(&args[0]) = name.get();
    V_VT(&args[1]) = VT_BYREF | VT_ARRAY | VT_VARIANT;
    V_ARRAYREF(&args[1]) = array.ref();

    Variant result;  // discarded
    try {
        callControl(keepState, keepTarget.Get(), member::kRun, DISPATCH_METHOD, args, 2,
                    result.get());
    } catch (...) {
        texts.copyBack(arguments);
        throw;
    }
    texts.copyBack(arguments);
}

}  // namespace tessarin::win
