// The control's error object; every read fetches the control's current error afresh.
#include <utility>

#include "winplatform/script_control.h"

namespace tessarin::win {

namespace {

class ControlError final : public ScriptErrorObject {
  public:
    explicit ControlError(EngineStatePtr state) : state_(std::move(state)) {}

    Text description() override { return readText(member::kDescription); }
    Text text() override { return readText(member::kText); }
    // As the control gives it: under some hosts an HRESULT where others show a small number.
    std::int32_t number() override { return readNumber(member::kNumber); }
    std::int32_t line() override { return readNumber(member::kLine); }
    std::int32_t column() override { return readNumber(member::kColumn); }
    Text source() override { return readText(member::kSource); }

    void clear() override { errorObjectOf(*state_).clear(); }

  private:
    Text readText(DISPID id) { return errorObjectOf(*state_).readText(id); }
    std::int32_t readNumber(DISPID id) { return errorObjectOf(*state_).readNumber(id); }

    EngineStatePtr state_;
};

}  // namespace

ScriptErrorObjectPtr makeErrorObject(EngineStatePtr state) {
    return std::make_shared<ControlError>(std::move(state));
}

}  // namespace tessarin::win
