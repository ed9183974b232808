// What the plug-in meets in the Script Control, on Windows and under Wine: the one place that
// says where the two differ. The end-to-end suite takes its expectations from here (Wine's
// control as it is, and the tests' Windows-like control), and the host tool's self-test
// compares the machine's own control with them.
#pragma once

namespace tessarin::hostdriver {

// What a failing call leaves in its caller's EXCEPINFO.
enum class ExcepInfo { Empty, NumberOnly, Filled };

struct ControlExpectations {
    const wchar_t* name;
    // The control raises its Error event inside the failing call, before the call returns.
    // Wine's control refuses the event, so the plug-in reports a script error itself once the
    // failing call has returned.
    bool errorEventInsideCall;
    // A script error's number is the language's own xxxx (Windows) rather than the HRESULT
    // 0x800Axxxx (Wine).
    bool smallNumbers;
    // The failing call's own EXCEPINFO: filled from the error (number, description, source) on
    // Windows; Wine's control gives the number alone.
    ExcepInfo excepInfo;
    // JScript's own error number for AddCode of "?" (given in the form above).
    long jscriptSyntaxError;

    // The number the control gives for a script error whose HRESULT is given.
    long shownNumber(long hresult) const {
        const unsigned long bits = static_cast<unsigned long>(hresult);
        if (smallNumbers && (bits & 0xFFFF0000UL) == 0x800A0000UL)
            return static_cast<long>(bits & 0xFFFF);
        return hresult;
    }
};

// The source texts of run-time errors are the same in both (those of compile errors, which the
// plug-in tells them by, are its language table's compilePhrase).
inline constexpr const wchar_t* kVBScriptRuntimeSource = L"Microsoft VBScript runtime error";
inline constexpr const wchar_t* kJScriptRuntimeSource = L"Microsoft JScript runtime error";

// JScript's "?" is its syntax error 1002 in Wine's conformance tests of the engine, which hold
// on Windows.
inline constexpr ControlExpectations kWindowsControl{L"Windows", true, true, ExcepInfo::Filled,
                                                     1002};
inline constexpr ControlExpectations kWineControl{L"Wine", false, false, ExcepInfo::NumberOnly,
                                                  1002};

}  // namespace tessarin::hostdriver
