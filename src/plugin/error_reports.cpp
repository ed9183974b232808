// The Error event handlers of the engines: the details of the script error, read from the
// engine's error object, are shown in a message box, and the error is cleared.
#include "platform/message_box.h"
#include "plugin/failure_steps.h"
#include "plugin/plug_core.h"

namespace tessarin::plugin {

namespace {

constexpr char16_t kReportCaption[] = u"Error from script.";
constexpr char16_t kNewLine[] = u"\r\n";

}  // namespace

// myPlugVbs_Error, myPlugJs_Error, myPlugPs_Error and myPlugPy_Error in one: they differ only
// in the member they read and in the first line, both from the language's row.
void PlugCore::reportScriptError(const ScriptLanguage& language) {
    // Fetched afresh from the member for every step.
    const auto errorObject = [&] {
        const ScriptEnginePtr engine = member(language);
        ScriptErrorObjectPtr error = notNothing(engine).error();
        notNothing(error);
        return error;
    };

    const Text description = errorObject()->description();
    const Text text = errorObject()->text();
    const std::int32_t number = errorObject()->number();
    const std::int32_t line = errorObject()->line();
    const std::int32_t column = errorObject()->column();
    const Text source = errorObject()->source();

    Text message = language.reportFirstLine;
    message += kNewLine;
    message += kNewLine;
    message += u"Description: " + description + kNewLine;
    message += u"Text: " + text + kNewLine;
    message += u"Number: " + decimalText(number) + kNewLine;
    message += u"Line: " + decimalText(line) + kNewLine;
    message += u"Column: " + decimalText(column) + kNewLine;
    message += u"Source: " + source;

    platform_.boxes.show(message, kReportCaption, kBoxOk | kBoxIconError);

    errorObject()->clear();
}

}  // namespace tessarin::plugin
