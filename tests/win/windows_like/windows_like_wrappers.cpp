// The Windows-like control's objects: the control, its module collection and their
// enumerator, its modules and its error object, each around Wine's own.
#include <map>

#include "windows_like_parts.h"
#include "winplatform/script_control_ids.h"

namespace tessarin::e2e::windowslike {

namespace member = tessarin::win::member;

namespace {

// The members that can execute script. AddCode is one of them, because adding code runs its
// top-level statements. Module and Control send these through the core's scriptCall and the rest
// through forward.
bool runsScript(DISPID id) {
    return id == member::kAddCode || id == member::kRun || id == kEval || id == kExecuteStatement;
}

// Hands on the caller's own result, EXCEPINFO and argument index pointers, so the inner object
// fills them directly and a null pointer stays null.
HRESULT forward(IDispatch* inner, DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                VARIANT* result, EXCEPINFO* info, UINT* argError) {
    return inner->Invoke(id, iid, lcid, flags, params, result, info, argError);
}

class Module final : public Wrapper {
  public:
    Module(ComPtr<IDispatch> inner, CorePtr core) : Wrapper(std::move(inner)), core_(core) {}

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                                     UINT* argError) override {
        // Script run by this call can drop the last outside reference to the wrapper; the one held
        // here keeps inner_ and core_ alive until the call returns.
        const ComPtr<IDispatch> self = this;
        if (runsScript(id))
            return core_->scriptCall(inner_.Get(), id, iid, lcid, flags, params, result, info,
                                     argError);
        return forward(inner_.Get(), id, iid, lcid, flags, params, result, info, argError);
    }

  private:
    CorePtr core_;
};

// The error object: only the number differs from Wine's.
class Error final : public Wrapper {
  public:
    using Wrapper::Wrapper;

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                                     UINT* argError) override {
        const HRESULT hr =
            forward(inner_.Get(), id, iid, lcid, flags, params, result, info, argError);
        // The number is brought to VT_I4 in place before it is mapped. If the conversion fails,
        // the result goes out as the inner object gave it.
        if (SUCCEEDED(hr) && id == member::kNumber && result &&
            SUCCEEDED(VariantChangeType(result, result, 0, VT_I4)))
            V_I4(result) = shownNumber(V_I4(result));
        return hr;
    }
};

// Hands out one wrapper per module of Wine's control.
class ModuleWrappers {
  public:
    explicit ModuleWrappers(CorePtr core) : core_(std::move(core)) {}

    // Replaces a module of Wine's in the variant with its wrapper.
    void wrapIn(VARIANT* value) {
        if (!value || V_VT(value) != VT_DISPATCH || !V_DISPATCH(value)) return;
        IDispatch* inner = V_DISPATCH(value);
        // The lookup adds an empty entry for a module seen for the first time, and the next line
        // fills it. A module seen again gets the wrapper it had, so its identity stays the same
        // for callers.
        ComPtr<IDispatch>& wrapper = known_[inner];
        if (!wrapper) wrapper = adopt<IDispatch>(new Module(inner, core_));
        // The variant's reference moves from the inner module to the wrapper. A new wrapper then
        // counts two, one for the map and one for the variant, while the inner module lives on
        // through the reference the wrapper took before this Release.
        wrapper->AddRef();
        inner->Release();
        V_DISPATCH(value) = wrapper.Get();
    }
    // Gives up only the map's references; a wrapper that a caller still holds stays alive.
    void forget() { known_.clear(); }

  private:
    CorePtr core_;
    // Keyed by Wine's module, which the wrapper holds, so a key is never reused meanwhile.
    std::map<IDispatch*, ComPtr<IDispatch>> known_;
};

class Enumerator final : public Counted<IEnumVARIANT> {
  public:
    Enumerator(ComPtr<IEnumVARIANT> inner, std::shared_ptr<ModuleWrappers> modules)
        : inner_(std::move(inner)), modules_(std::move(modules)) {}

    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* values, ULONG* fetched) override {
        // The count is taken locally because fetched may be null and the loop below needs it
        // either way.
        ULONG got = 0;
        const HRESULT hr = inner_->Next(count, values, &got);
        // S_FALSE is a success too, so a short batch is also wrapped: with five asked for and two
        // left, got is 2, both are wrapped and S_FALSE is passed on.
        if (SUCCEEDED(hr))
            for (ULONG i = 0; i < got; ++i) modules_->wrapIn(&values[i]);
        if (fetched) *fetched = got;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override { return inner_->Skip(count); }
    HRESULT STDMETHODCALLTYPE Reset() override { return inner_->Reset(); }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        ComPtr<IEnumVARIANT> copy;
        // The copy shares modules_, so both enumerators hand out the same wrapper for the same
        // module.
        const HRESULT hr = inner_->Clone(&copy);
        if (FAILED(hr)) return hr;
        *out = new Enumerator(std::move(copy), modules_);
        return S_OK;
    }

  private:
    ComPtr<IEnumVARIANT> inner_;
    std::shared_ptr<ModuleWrappers> modules_;
};

class Collection final : public Wrapper {
  public:
    Collection(ComPtr<IDispatch> inner, std::shared_ptr<ModuleWrappers> modules)
        : Wrapper(std::move(inner)), modules_(std::move(modules)) {}

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                                     UINT* argError) override {
        const ComPtr<IDispatch> self = this;
        const HRESULT hr =
            forward(inner_.Get(), id, iid, lcid, flags, params, result, info, argError);
        if (FAILED(hr) || !result) return hr;
        // Add gives back the new module, so it is wrapped at birth and a later Item finds the same
        // wrapper.
        if (id == member::kItem || id == member::kAdd) modules_->wrapIn(result);
        if (id == member::kNewEnum) wrapEnumerator(result);
        return hr;
    }

  private:
    void wrapEnumerator(VARIANT* result) {
        IUnknown* unknown = nullptr;
        if (V_VT(result) == VT_UNKNOWN) unknown = V_UNKNOWN(result);
        if (V_VT(result) == VT_DISPATCH) unknown = V_DISPATCH(result);
        ComPtr<IEnumVARIANT> inner;
        // A result that is no enumerator stays in the variant untouched.
        if (!unknown || FAILED(unknown->QueryInterface(IID_PPV_ARGS(&inner)))) return;
        // Clearing drops the variant's reference, which is harmless only because inner already
        // holds its own; unknown must not be used after this.
        VariantClear(result);
        V_VT(result) = VT_UNKNOWN;
        // A new object starts with one reference, which the variant takes over.
        V_UNKNOWN(result) = new Enumerator(std::move(inner), modules_);
    }

    std::shared_ptr<ModuleWrappers> modules_;
};

class Control final : public Wrapper, public IConnectionPointContainer {
  public:
    Control(ComPtr<IDispatch> inner)
        : Wrapper(inner),
          core_(std::make_shared<ControlCore>(inner)),
          modules_(std::make_shared<ModuleWrappers>(core_)) {}

    // Both bases bring their own IUnknown methods. These three overrides send them to Wrapper, so
    // the object has one reference count whichever interface it is used through.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return Wrapper::QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Wrapper::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return Wrapper::Release(); }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                                     UINT* argError) override {
        const ComPtr<IDispatch> self = static_cast<IDispatch*>(this);
        if (runsScript(id))
            return core_->scriptCall(inner_.Get(), id, iid, lcid, flags, params, result, info,
                                     argError);
        // A new language or a reset comes with new modules.
        if (id == member::kLanguage || id == member::kReset) modules_->forget();
        const HRESULT hr =
            forward(inner_.Get(), id, iid, lcid, flags, params, result, info, argError);
        // This check covers both branches below: replace and replaceError release and read the
        // pointer without looking at it again.
        if (FAILED(hr) || !result || V_VT(result) != VT_DISPATCH || !V_DISPATCH(result)) return hr;
        // Each fetch gives a new Collection, but they share modules_, so the modules inside keep
        // their wrappers.
        if (id == member::kModules) replace(result, new Collection(V_DISPATCH(result), modules_));
        if (id == member::kError) replaceError(result);
        return hr;
    }

    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != tessarin::win::kControlEvents) return CONNECT_E_NOCONNECTION;
        *out = makeEventPoint(core_, this).Detach();
        return S_OK;
    }

  protected:
    // The pointer leaves as void*, so the cast must choose the base here; the address of this base
    // differs from that of the IDispatch one.
    void* extraInterface(REFIID iid) override {
        if (iid == IID_IConnectionPointContainer)
            return static_cast<IConnectionPointContainer*>(this);
        return nullptr;
    }

  private:
    // Puts the wrapper in the result in place of Wine's object, which it holds.
    static void replace(VARIANT* result, IDispatch* wrapper) {
        // The wrapper must hold the inner object before this Release, and must come with a
        // reference for the variant to own.
        V_DISPATCH(result)->Release();
        V_DISPATCH(result) = wrapper;
    }

    // The control gives one error object for its whole life, and so does its wrapper.
    void replaceError(VARIANT* result) {
        // The first fetch finds errorInner_ null and builds the wrapper; later fetches of the same
        // object reuse it.
        if (V_DISPATCH(result) != errorInner_) {
            errorInner_ = V_DISPATCH(result);
            error_ = adopt<IDispatch>(new Error(errorInner_));
        }
        // error_ keeps its own reference, so the variant needs another one.
        error_->AddRef();
        replace(result, error_.Get());
    }

    // Declared before modules_, which is constructed from it: members are initialised in the order
    // of declaration.
    CorePtr core_;
    std::shared_ptr<ModuleWrappers> modules_;
    // Wine's error object, held by its wrapper, so the pointer is never reused meanwhile.
    IDispatch* errorInner_ = nullptr;
    ComPtr<IDispatch> error_;
};

}  // namespace

ComPtr<IDispatch> wrapControl(ComPtr<IDispatch> inner) {
    return adopt(static_cast<IDispatch*>(new Control(std::move(inner))));
}

}  // namespace tessarin::e2e::windowslike
