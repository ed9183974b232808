// The doctor's findings: one line per check, ok, warning or problem, each warning and problem
// with what to do; then the verdict in one sentence. As text, or one JSON object per check.
#pragma once

#include <string>
#include <vector>

namespace tessarin::hostdriver {

enum class CheckStatus { Ok, Warning, Problem };

struct DoctorCheck {
    std::wstring area;  // system, control, engine, registration, folder, script, setting
    std::wstring name;  // what was checked, in a few words
    CheckStatus status = CheckStatus::Ok;
    std::wstring detail;        // what was found
    std::wstring action;        // what to do (warnings and problems)
    bool stopsStartUp = false;  // the plug-in's start-up ends in its "Error: " box
};

class DoctorReport {
  public:
    void ok(const std::wstring& area, const std::wstring& name, const std::wstring& detail);
    void warning(const std::wstring& area, const std::wstring& name, const std::wstring& detail,
                 const std::wstring& action);
    void problem(const std::wstring& area, const std::wstring& name, const std::wstring& detail,
                 const std::wstring& action, bool stopsStartUp = false);

    const std::vector<DoctorCheck>& checks() const { return checks_; }
    bool hasProblem() const;
    // The first problem that stops the start-up, else the first problem; null when none.
    const DoctorCheck* worst() const;

    // Prints every check and the verdict; returns the exit status (0, or 1 with a problem).
    int print(bool json, const std::wstring& verdict) const;

  private:
    std::vector<DoctorCheck> checks_;
};

}  // namespace tessarin::hostdriver
