// The control's module collection and its modules.
#include <utility>

#include "winplatform/script_control.h"

namespace tessarin::win {

namespace {

class ControlModule final : public ScriptModule {
  public:
    ControlModule(EngineStatePtr state, ComPtr<IDispatch> module)
        : state_(std::move(state)), module_(std::move(module)) {
        if (state_->direct)
            direct_ =
                ownInterfaceOf<control::IScriptModule>(module_.Get(), control::kIScriptModule);
    }

    Text name() override {
        if (direct_) {
            Bstr name;
            callDirect(state_, direct_.Get(),
                       [&](control::IScriptModule* m) { return m->get_Name(name.put()); });
            return textOf(name.get());
        }
        Variant result;
        callControl(state_, module_.Get(), member::kModuleName, DISPATCH_PROPERTYGET, nullptr, 0,
                    result.put());
        return textOf(result.ref());
    }

    void addCode(const Text& code) override {
        Bstr value(code);
        if (direct_) {
            callDirect(state_, direct_.Get(),
                       [&](control::IScriptModule* m) { return m->AddCode(value.get()); });
            return;
        }
        VARIANT arg;
        V_VT(&arg) = VT_BSTR;
        V_BSTR(&arg) = value.get();
        Variant result;
        callControl(state_, module_.Get(), member::kAddCode, DISPATCH_METHOD, &arg, 1,
                    result.put());
    }

    bool runProcedure(const Text& procedure, ScriptArguments& arguments,
                      std::optional<Failure>* failure) noexcept override {
        return runScriptProcedure(state_, RunTarget{module_.Get(), nullptr, direct_.Get()},
                                  procedure, arguments, failure);
    }

    IDispatch* dispatch() const { return module_.Get(); }

  private:
    EngineStatePtr state_;
    ComPtr<IDispatch> module_;
    ComPtr<control::IScriptModule> direct_;  // asked for only where the control has its own
};

class ControlModules final : public ModuleCollection {
  public:
    ControlModules(EngineStatePtr state, ComPtr<IDispatch> collection)
        : state_(std::move(state)), collection_(std::move(collection)) {
        if (state_->direct)
            direct_ = ownInterfaceOf<control::IScriptModuleCollection>(
                collection_.Get(), control::kIScriptModuleCollection);
    }

    std::int32_t count() override {
        if (direct_) {
            LONG count = 0;
            callDirect(state_, direct_.Get(),
                       [&](control::IScriptModuleCollection* c) { return c->get_Count(&count); });
            return count;
        }
        Variant result;
        callControl(state_, collection_.Get(), member::kCount, DISPATCH_PROPERTYGET, nullptr, 0,
                    result.put());
        return int32Of(result.ref());
    }

    ScriptModulePtr item(std::int32_t position) override {
        VARIANT arg;
        V_VT(&arg) = VT_I4;
        V_I4(&arg) = position;
        if (direct_) {
            control::IScriptModule* module = nullptr;
            callDirect(state_, direct_.Get(), [&](control::IScriptModuleCollection* c) {
                return c->get_Item(arg, &module);
            });
            return moduleFrom(com::adopt(static_cast<IDispatch*>(module)));
        }
        Variant result;
        callControl(state_, collection_.Get(), member::kItem,
                    DISPATCH_PROPERTYGET | DISPATCH_METHOD, &arg, 1, result.put());
        return moduleFrom(result.ref());
    }

    ScriptModulePtr add(const Text& name) override {
        // Counted before the call: a failing Add may still have added the module.
        ++state_->moduleChanges;
        Bstr value(name);
        VARIANT args[2];
        V_VT(&args[0]) = VT_BSTR;
        V_BSTR(&args[0]) = value.get();
        // "No object": a dispatch argument whose pointer is null, which the control accepts
        // where it refuses a missing argument.
        V_VT(&args[1]) = VT_DISPATCH;
        V_DISPATCH(&args[1]) = nullptr;
        if (direct_) {
            control::IScriptModule* module = nullptr;
            callDirect(state_, direct_.Get(), [&](control::IScriptModuleCollection* c) {
                return c->Add(value.get(), &args[1], &module);
            });
            return moduleFrom(com::adopt(static_cast<IDispatch*>(module)));
        }
        Variant result;
        callControl(state_, collection_.Get(), member::kAdd, DISPATCH_METHOD, args, 2,
                    result.put());
        return moduleFrom(result.ref());
    }

    std::vector<ScriptModulePtr> enumerate() override { return *walk(); }

    // The list of the last enumeration while no Add, Reset or Language has come since: the
    // control yields the same modules in the same order until one does.
    ModuleListPtr snapshot() override {
        if (known_ && knownAt_ == state_->moduleChanges) return known_;
        return walk();
    }

  private:
    // Enumerates the collection afresh and keeps the result as the known list.
    ModuleListPtr walk() {
        const std::uint64_t changes = state_->moduleChanges;
        Variant result;
        ComPtr<IUnknown> direct;
        IUnknown* unknown = nullptr;
        if (direct_) {
            IUnknown* got = nullptr;
            callDirect(state_, direct_.Get(),
                       [&](control::IScriptModuleCollection* c) { return c->get__NewEnum(&got); });
            direct = com::adopt(got);
            unknown = got;
        } else {
            callControl(state_, collection_.Get(), member::kNewEnum,
                        DISPATCH_PROPERTYGET | DISPATCH_METHOD, nullptr, 0, result.put());
            if (result.type() == VT_UNKNOWN) unknown = V_UNKNOWN(&result.ref());
            if (result.type() == VT_DISPATCH) unknown = V_DISPATCH(&result.ref());
        }
        ComPtr<IEnumVARIANT> walker;
        if (!unknown || FAILED(unknown->QueryInterface(IID_PPV_ARGS(&walker))))
            throw runtimeFailure(kErrObjectRequired);

        ModuleList modules;
        modules.reserve(known_ ? known_->size() : 0);
        bool unchanged = true;
        for (;;) {
            Variant element;
            ULONG fetched = 0;
            HRESULT hr = walker->Next(1, element.put(), &fetched);
            if (FAILED(hr)) throw Failure(errorNumberOf(hr), automationErrorText(hr));
            if (hr != S_OK || fetched == 0) break;
            modules.push_back(knownOrNew(element.ref(), modules.size(), unchanged));
        }
        if (!known_ || !unchanged || modules.size() != known_->size())
            known_ = std::make_shared<const ModuleList>(std::move(modules));
        knownAt_ = changes;
        return known_;
    }

    ScriptModulePtr moduleFrom(const VARIANT& value) { return moduleFrom(dispatchFrom(value)); }
    ScriptModulePtr moduleFrom(ComPtr<IDispatch> module) {
        if (!module) throw runtimeFailure(kErrObjectRequired);
        return makeModule(state_, std::move(module));
    }

    // The wrapper of the last enumeration at the same place when it wraps the same module, so
    // that a pass over unchanged modules makes no new wrappers. A kept wrapper holds its
    // module, so an equal pointer is the same module. The kept list is only a cache: whatever
    // it holds, a wrapper is reused only for its own module.
    ScriptModulePtr knownOrNew(const VARIANT& value, std::size_t index, bool& unchanged) {
        ComPtr<IDispatch> module = dispatchFrom(value);
        if (!module) throw runtimeFailure(kErrObjectRequired);
        if (known_ && index < known_->size() &&
            static_cast<ControlModule&>(*(*known_)[index]).dispatch() == module.Get())
            return (*known_)[index];
        unchanged = false;
        return makeModule(state_, std::move(module));
    }

    EngineStatePtr state_;
    ComPtr<IDispatch> collection_;
    ComPtr<control::IScriptModuleCollection> direct_;  // as a module's direct_
    // The wrappers of the last enumeration, and the engine's change count when it was made.
    ModuleListPtr known_;
    std::uint64_t knownAt_ = 0;
};

}  // namespace

ScriptModulePtr makeModule(EngineStatePtr state, ComPtr<IDispatch> module) {
    return std::make_shared<ControlModule>(std::move(state), std::move(module));
}

ModuleCollectionPtr makeModuleCollection(EngineStatePtr state, ComPtr<IDispatch> collection) {
    return std::make_shared<ControlModules>(std::move(state), std::move(collection));
}

}  // namespace tessarin::win
