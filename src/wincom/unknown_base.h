// Reference counting and QueryInterface for the Windows side's small COM objects. An object
// derives from UnknownBase<First, Others...> and implements the remaining members of those
// interfaces; it starts with one reference, its creator's, and deletes itself on the last
// Release. It answers IUnknown, each interface listed, and IDispatch when First is one.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <atomic>
#include <type_traits>

namespace tessarin::com {

template <class First, class... Others>
class UnknownBase : public First, public Others... {
  public:
    UnknownBase(const UnknownBase&) = delete;
    UnknownBase& operator=(const UnknownBase&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = interfaceFor(iid);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

  protected:
    UnknownBase() = default;
    virtual ~UnknownBase() = default;

    ULONG references() const noexcept { return references_.load(); }

    // The interface pointer for iid, or nullptr; an object with more identities than its
    // interfaces' own (an event interface it answers as IDispatch) adds them here.
    virtual void* interfaceFor(REFIID iid) noexcept {
        if (iid == IID_IUnknown || iid == __uuidof(First)) return static_cast<First*>(this);
        if constexpr (std::is_base_of_v<IDispatch, First>) {
            if (iid == IID_IDispatch) return static_cast<First*>(this);
        }
        void* found = nullptr;
        ((found = found ? found : (iid == __uuidof(Others) ? static_cast<Others*>(this) : nullptr)),
         ...);
        return found;
    }

  private:
    std::atomic<ULONG> references_{1};
};

}  // namespace tessarin::com
