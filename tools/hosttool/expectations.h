// A session's expectations about the call before them, for running a script's tests: what the
// call answered, whether it was claimed, and what it showed or asked of the host.
//   /hello Ada => Hello, Ada!     claimed, with exactly this answer
//   tag (time) =~ ^\d\d:\d\d$      claimed, with an answer holding a match of the pattern
//   expect claimed | expect unclaimed
//   expect text TEXT              the answer is exactly TEXT (claimed or not)
//   expect match REGEX            the answer holds a match of REGEX (ECMAScript), claimed or not
//   expect box PART               a message box whose title or text holds PART
//   expect no box
//   expect toast MESSAGE          a toast with exactly this message
//   expect name NAME              a display-name change to exactly NAME
#pragma once

#include <string>
#include <vector>

#include "hosttool/box_notes.h"
#include "hostdriver/box_watcher.h"
#include "hostdriver/host_window.h"

namespace tessarin::hostdriver {

// What one call did, as the expectations after it see it.
struct CallRecord {
    bool made = false;
    std::wstring line;  // the call as a session line, for the messages
    bool claimed = false;
    std::wstring text;
    struct Box {
        BoxRecord box;
        BoxNote note;
        bool expected = false;
    };
    std::vector<Box> boxes;
    std::vector<ToastRecord> toasts;
    std::vector<NameRecord> names;
};

struct Verdict {
    bool passed = false;
    std::wstring expected;  // the expectation in words
    std::wstring actual;    // what happened instead (for a failure)
};

// One "expect" line's text against the call; an expectation the tool does not know fails.
Verdict checkExpectation(const std::wstring& expectation, CallRecord& record);
// A call line's " => TEXT".
Verdict checkAnswer(const std::wstring& answer, const CallRecord& record);
// A call line's " =~ REGEX".
Verdict checkPattern(const std::wstring& pattern, const CallRecord& record);

}  // namespace tessarin::hostdriver
