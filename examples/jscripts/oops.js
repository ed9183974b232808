// For the host tool's example session (session.txt) only, so setup never installs it:
// publishes /oops, which fails on purpose to show the report a script error gives.

function GetPublishInfo() {
    Helper.AddCommand("oops", "/oops", "Fails on purpose to show an error report");
}

function ParseCommand(sCommand, sCommandArg) {
    if (sCommand.toLowerCase() == "oops") {
        // The claim is made first, so the answer still reaches the chat after the error report.
        CommandInfo.sResult = "This command fails on purpose.";
        CommandInfo.complete = "true";
        throw new Error("Something went wrong in oops.js");
    }
}
