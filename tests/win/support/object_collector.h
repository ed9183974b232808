// A messenger stand-in for tests that need the plug-in's script objects: it offers the
// messenger interface, and a script can hand it objects ("Take") and values ("Report").
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <functional>
#include <vector>

#include "hostdriver/stand_in_objects.h"
#include "hostdriver/variant.h"
#include "wincom/unknown_base.h"

namespace tessarin::e2e {

using Microsoft::WRL::ComPtr;

// Gives a script two methods and keeps what they are handed. A call by name goes through
// GetIDsOfNames, which turns Take or Report into 1 or 2, and Invoke branches on that number to
// fill taken or reports. A test reads both lists afterwards, or sets onReport to act while the
// script is still inside its call.
class Collector final : public com::UnknownBase<IDispatch> {
  public:
    static ComPtr<Collector> make() { return com::adopt(new Collector()); }

    std::vector<ComPtr<IDispatch>> taken;
    std::vector<std::vector<hostdriver::Variant>> reports;
    std::function<void()> onReport;  // runs inside the script's call, as a nested host call

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        if (count == 0) return DISP_E_UNKNOWNNAME;
        if (_wcsicmp(names[0], L"Take") == 0) {
            ids[0] = 1;
        } else if (_wcsicmp(names[0], L"Report") == 0) {
            ids[0] = 2;
        } else {
            return DISP_E_UNKNOWNNAME;
        }
        // Names after the first are those of arguments; none is known here, so their ids stay
        // DISPID_UNKNOWN and the lookup fails.
        return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        if (result) VariantInit(result);
        std::vector<hostdriver::Variant> args(params->cArgs);
        for (UINT i = 0; i < params->cArgs; ++i) {
            // DISPPARAMS holds the arguments last first: of three, args[0] comes from rgvarg[2].
            // VariantCopyInd also follows by-reference arguments to their values.
            VariantCopyInd(args[i].put(), &params->rgvarg[params->cArgs - 1 - i]);
        }
        if (id == 1) {
            for (auto& arg : args) {
                // The ComPtr adds its own reference, so the object outlives args. Arguments that
                // are not objects are dropped without an error.
                if (arg.type() == VT_DISPATCH) taken.emplace_back(arg.ref().pdispVal);
            }
            return S_OK;
        }
        if (id == 2) {
            // Stored before the callback runs, so onReport already finds this call in
            // reports.back().
            reports.push_back(std::move(args));
            if (onReport) onReport();
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

  private:
    Collector() = default;
    ~Collector() override = default;
    // It stands in for the messenger too.
    void* interfaceFor(REFIID iid) noexcept override {
        if (iid == ids::kMessengerInterface) return static_cast<IDispatch*>(this);
        return UnknownBase::interfaceFor(iid);
    }
};

}  // namespace tessarin::e2e
