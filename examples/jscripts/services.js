// Services: publishes /toast, /nick and /oops. Shows a toast, changes the display name and
// demonstrates the report a script error gives.

function GetPublishInfo() {
    Helper.AddCommand("toast", "/toast", "Shows a toast: /toast <text>");
    Helper.AddCommand("nick", "/nick", "Changes your display name: /nick <name>");
    Helper.AddCommand("oops", "/oops", "Fails on purpose to show an error report");
}

function ParseCommand(sCommand, sCommandArg) {
    switch (sCommand.toLowerCase()) {
    case "toast":
        Helper.DisplayToast(sCommandArg, "Tessarin", "", true);
        CommandInfo.sResult = "";
        CommandInfo.complete = "true";
        break;
    case "nick":
        var changed = Helper.SetNewName(sCommandArg);
        CommandInfo.sResult = changed ? "Your name is now " + sCommandArg : "The name was not changed";
        CommandInfo.complete = "true";
        break;
    case "oops":
        // The claim is made first, so the answer still reaches the chat after the error report.
        CommandInfo.sResult = "This command fails on purpose.";
        CommandInfo.complete = "true";
        throw new Error("Something went wrong in services.js");
    }
}
