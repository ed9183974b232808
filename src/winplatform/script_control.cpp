// The Script Control as a ScriptEngine, driven late-bound through its fixed member ids.
#include "winplatform/script_control.h"

#include <utility>

#include "winplatform/dispatch_source.h"
#include "winplatform/system_services.h"

namespace tessarin::win {

namespace {

// Whether a language name loads the JScript engine, aliases included.
bool speaksJScript(const Text& language) {
    // A name that no registered ProgID matches gives false, so its arguments go by reference.
    // Comparing class ids rather than names is what covers the aliases.
    CLSID clsid{};
    std::u16string name = language;  // NUL-terminated copy
    return SUCCEEDED(CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(name.c_str()), &clsid)) &&
           IsEqualCLSID(clsid, kJScriptEngine);
}

// Most calls have two routes: through the control's own interface when state_->direct is set,
// otherwise late-bound by member id. Both turn a failing call into a thrown Failure, so a
// statement after either runs only on success. runProcedure is the exception: it is noexcept and
// answers with a bool.
class ControlEngine final : public ScriptEngine {
  public:
    explicit ControlEngine(ComPtr<IDispatch> control) : state_(std::make_shared<EngineState>()) {
        state_->control = std::move(control);
        state_->direct = ownInterfaceOf<control::IScriptControl>(state_->control.Get(),
                                                                 control::kIScriptControl);
    }
    // The state is counted and may outlive the engine, for instance while a run holds its own
    // reference, so the event connection is ended here rather than left to the state's
    // destruction.
    ~ControlEngine() override { win::disconnectErrorEvent(*state_); }

    void setLanguage(const Text& language) override {
        modules_.reset();  // a new language may come with a new collection
        // Counted before the call, so that a module list made earlier is out of date even when the
        // call throws part-way.
        ++state_->moduleChanges;
        Bstr value(language);
        if (state_->direct) {
            direct([&](control::IScriptControl* c) { return c->put_Language(value.get()); });
        } else {
            VARIANT arg;
            V_VT(&arg) = VT_BSTR;
            // The variant only borrows the string: value frees it, and arg must not be cleared.
            V_BSTR(&arg) = value.get();
            call(member::kLanguage, DISPATCH_PROPERTYPUT, &arg, 1);
        }
        // Reached only once the control has taken the language; after a throw the previous setting
        // stays. RunTexts::array reads it at each run: true puts string copies into the argument
        // array, false puts references to the kept strings.
        state_->argumentsByValue = speaksJScript(language);
    }

    void reset() override {
        modules_.reset();
        ++state_->moduleChanges;
        if (state_->direct)
            direct([](control::IScriptControl* c) { return c->Reset(); });
        else
            call(member::kReset, DISPATCH_METHOD, nullptr, 0);
    }

    void setAllowUI(bool allow) override {
        if (state_->direct) {
            direct([&](control::IScriptControl* c) {
                // VARIANT_TRUE is -1, not 1, so the bool is translated rather than cast.
                return c->put_AllowUI(allow ? VARIANT_TRUE : VARIANT_FALSE);
            });
            return;
        }
        VARIANT arg;
        V_VT(&arg) = VT_BOOL;
        V_BOOL(&arg) = allow ? VARIANT_TRUE : VARIANT_FALSE;
        call(member::kAllowUI, DISPATCH_PROPERTYPUT, &arg, 1);
    }

    void addObject(const Text& name, const ScriptObjectPtr& object, bool addMembers) override {
        ComPtr<IDispatch> dispatch = dispatchOf(object);
        // A missing object is refused here, before the control is called.
        if (!dispatch) throw runtimeFailure(kErrObjectRequired);
        Bstr value(name);
        if (state_->direct) {
            direct([&](control::IScriptControl* c) {
                return c->AddObject(value.get(), dispatch.Get(),
                                    addMembers ? VARIANT_TRUE : VARIANT_FALSE);
            });
            return;
        }
        VARIANT args[3];
        V_VT(&args[0]) = VT_BSTR;
        V_BSTR(&args[0]) = value.get();
        V_VT(&args[1]) = VT_DISPATCH;
        // Borrowed like the name: the local dispatch keeps its reference until the call is over.
        V_DISPATCH(&args[1]) = dispatch.Get();
        V_VT(&args[2]) = VT_BOOL;
        V_BOOL(&args[2]) = addMembers ? VARIANT_TRUE : VARIANT_FALSE;
        call(member::kAddObject, DISPATCH_METHOD, args, 3);
    }

    // The control gives the same collection object for as long as its language stays, so it
    // is fetched once and kept, with the module wrappers it made, until the language is set
    // or the control is reset.
    ModuleCollectionPtr modules() override {
        if (modules_) return modules_;
        ComPtr<IDispatch> collection;
        if (state_->direct) {
            control::IScriptModuleCollection* got = nullptr;
            direct([&](control::IScriptControl* c) { return c->get_Modules(&got); });
            // The getter hands over a counted reference, which adopt takes on without adding
            // another.
            collection = com::adopt(static_cast<IDispatch*>(got));
        } else {
            Variant result;
            call(member::kModules, DISPATCH_PROPERTYGET, nullptr, 0, result.put());
            collection = dispatchFrom(result.ref());
        }
        // An empty result from either route stops here, so modules_ is never set to a wrapper of
        // nothing and the next call fetches again.
        if (!collection) throw runtimeFailure(kErrObjectRequired);
        modules_ = makeModuleCollection(state_, std::move(collection));
        return modules_;
    }

    void addCode(const Text& code) override {
        Bstr value(code);
        if (state_->direct) {
            direct([&](control::IScriptControl* c) { return c->AddCode(value.get()); });
            return;
        }
        VARIANT arg;
        V_VT(&arg) = VT_BSTR;
        V_BSTR(&arg) = value.get();
        call(member::kAddCode, DISPATCH_METHOD, &arg, 1);
    }

    bool runProcedure(const Text& procedure, ScriptArguments& arguments,
                      std::optional<Failure>* failure) noexcept override {
        return runScriptProcedure(state_,
                                  RunTarget{state_->control.Get(), state_->direct.Get(), nullptr},
                                  procedure, arguments, failure);
    }

    ScriptErrorObjectPtr error() override { return makeErrorObject(state_); }

    void connectErrorEvent(ErrorHandler handler) override {
        // Without win:: the name would find this member function instead of the free one.
        win::connectErrorEvent(state_, std::move(handler));
    }
    void disconnectErrorEvent() override { win::disconnectErrorEvent(*state_); }

  private:
    void call(DISPID id, WORD flags, VARIANT* args, UINT count, VARIANT* result = nullptr) {
        Variant ignored;
        // A property put gets no result variant; any other call without one gets a throwaway.
        // AddCode therefore passes ignored, Language passes null, and Modules its own variant.
        if (!result && !(flags & DISPATCH_PROPERTYPUT)) result = ignored.put();
        callControl(state_, state_->control.Get(), id, flags, args, count, result);
    }
    // The same through the control's own interface.
    template <class Call>
    void direct(Call&& call) {
        callDirect(state_, state_->direct.Get(), std::forward<Call>(call));
    }

    EngineStatePtr state_;
    ModuleCollectionPtr modules_;  // fetched on first use
};

}  // namespace

ScriptEnginePtr ControlEngineFactory::create() {
    ComPtr<IDispatch> control;
    // COM must already be initialised on the calling thread, or creation fails and the Failure
    // below is thrown.
    HRESULT hr =
        CoCreateInstance(kScriptControl, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&control));
    if (FAILED(hr) || !control)
        throw runtimeFailure(kErrCannotCreateObject, automationErrorText(hr));
    return std::make_shared<ControlEngine>(std::move(control));
}

}  // namespace tessarin::win
