/*
 * Gathers the doctor's findings in the order they come in and prints them as text or as JSON
 * lines. The ok, warning and problem calls append to one list, worst() scans that list,
 * hasProblem() rests on worst(), and print() turns the answer into the exit status. A check added
 * after print() is missing from both its output and its status.
 */
#include "hosttool/doctor_report.h"

#include "hosttool/console.h"
#include "hosttool/json_line.h"

namespace tessarin::hostdriver {

namespace {

const wchar_t* statusText(CheckStatus status) {
    switch (status) {
        case CheckStatus::Ok:
            return L"ok";
        case CheckStatus::Warning:
            return L"warning";
        case CheckStatus::Problem:
            return L"problem";
    }
    return L"";
}

}  // namespace

void DoctorReport::ok(const std::wstring& area, const std::wstring& name,
                      const std::wstring& detail) {
    // The braces fill DoctorCheck by position, so a change to the order of its fields must be made
    // in all three of these calls too.
    checks_.push_back({area, name, CheckStatus::Ok, detail, L"", false});
}

void DoctorReport::warning(const std::wstring& area, const std::wstring& name,
                           const std::wstring& detail, const std::wstring& action) {
    checks_.push_back({area, name, CheckStatus::Warning, detail, action, false});
}

void DoctorReport::problem(const std::wstring& area, const std::wstring& name,
                           const std::wstring& detail, const std::wstring& action,
                           bool stopsStartUp) {
    checks_.push_back({area, name, CheckStatus::Problem, detail, action, stopsStartUp});
}

bool DoctorReport::hasProblem() const {
    return worst() != nullptr;
}

// A problem that stops the start-up wins even over an earlier one: with A (does not stop) before B
// (stops), B is returned. The pointer leads into checks_, so adding a check afterwards can leave
// it dangling.
const DoctorCheck* DoctorReport::worst() const {
    const DoctorCheck* first = nullptr;
    for (const DoctorCheck& check : checks_) {
        if (check.status != CheckStatus::Problem) continue;
        if (check.stopsStartUp) return &check;
        if (!first) first = &check;
    }
    return first;
}

int DoctorReport::print(bool json, const std::wstring& verdict) const {
    int code = hasProblem() ? 1 : 0;
    for (const DoctorCheck& check : checks_) {
        if (json) {
            JsonLine line(L"check");
            line.add(L"area", check.area).add(L"name", check.name);
            line.add(L"status", statusText(check.status)).add(L"detail", check.detail);
            if (!check.action.empty()) line.add(L"action", check.action);
            if (check.stopsStartUp) line.add(L"stopsStartUp", true);
            printLine(line.text());
            continue;
        }
        std::wstring status = statusText(check.status);
        // Pads the status to nine columns so that the names line up; the action line below starts
        // with nine blanks to match.
        status.resize(9, L' ');
        printLine(status + check.name + L": " + check.detail);
        if (!check.action.empty()) printLine(L"         what to do: " + check.action);
    }
    if (json) {
        printLine(JsonLine(L"verdict").add(L"text", verdict).add(L"exitCode", code).text());
    } else {
        printLine(L"");
        printLine(verdict);
    }
    return code;
}

}  // namespace tessarin::hostdriver
