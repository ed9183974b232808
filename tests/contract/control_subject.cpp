// The engine contract's subject under Wine: the Script Control through the engine layer, with
// Wine's own VBScript and JScript, or the Windows-like control where that mode is chosen
// (TESSARIN_CONTROL=windows-like).
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include "contract/engine_contract.h"
#include "hostdriver/control_expectations.h"
#include "win/support/note_texts.h"
#include "win/windows_like/windows_like_control.h"
#include "wincom/unknown_base.h"
#include "winplatform/dispatch_source.h"
#include "winplatform/system_services.h"

namespace tessarin::contract {
namespace {

// "Rec" for scripts: one method, Note, whose arguments go to the recorder as texts.
class RecorderDispatch final : public com::UnknownBase<IDispatch> {
  public:
    explicit RecorderDispatch(Recorder& recorder) : recorder_(recorder) {}

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        if (count < 1 || _wcsicmp(names[0], L"Note") != 0) return DISP_E_UNKNOWNNAME;
        ids[0] = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        if (id != 1) return DISP_E_MEMBERNOTFOUND;
        if (result) VariantInit(result);
        try {
            std::vector<Text> texts;
            if (const HRESULT hr = noteTexts(*params, texts); FAILED(hr)) return hr;
            recorder_.note(std::move(texts));
            return S_OK;
        } catch (...) {
            return E_FAIL;
        }
    }

  private:
    Recorder& recorder_;
};

class RecorderObject final : public ScriptObject, public win::DispatchSource {
  public:
    explicit RecorderObject(Recorder& recorder) : dispatch_(new RecorderDispatch(recorder)) {}
    ~RecorderObject() override { dispatch_->Release(); }
    RecorderObject(const RecorderObject&) = delete;
    RecorderObject& operator=(const RecorderObject&) = delete;
    IDispatch* dispatch() override { return dispatch_; }

  private:
    RecorderDispatch* dispatch_;
};

class ControlSubject final : public EngineSubject {
  public:
    ControlSubject() : apartment_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {
        EXPECT_TRUE(SUCCEEDED(apartment_));
    }
    ~ControlSubject() override {
        if (SUCCEEDED(apartment_)) CoUninitialize();
    }

    ScriptEnginePtr create() override { return factory_.create(); }
    ScriptObjectPtr recorderObject(Recorder& recorder) override {
        return std::make_shared<RecorderObject>(recorder);
    }
    Text code(const ContractScript& script, const Text& language) const override {
        return language == u"JScript" ? script.jscript : script.vbscript;
    }

    // The number as the control in use gives it (control_expectations.h): the Windows-like
    // control stands for the control on Windows.
    std::int32_t errorObjectNumber(std::int32_t raised) const override {
        const auto& expected =
            e2e::windowslike::installed() ? hostdriver::kWindowsControl : hostdriver::kWineControl;
        return static_cast<std::int32_t>(expected.shownNumber(
            static_cast<long>(0x800A0000u | static_cast<std::uint32_t>(raised))));
    }
    // Wine's VBScript reads a by-reference argument, but an assignment to the parameter fails
    // the run ("Automation error 0x80004005"); the Windows-like control wraps the same engine.
    ParameterWrite vbscriptParameterWrite() const override { return ParameterWrite::failsTheRun; }

  private:
    HRESULT apartment_;
    win::ControlEngineFactory factory_;
};

}  // namespace

std::unique_ptr<EngineSubject> makeSubject() {
    return std::make_unique<ControlSubject>();
}

}  // namespace tessarin::contract
