// Services: publishes /toast and /nick. Shows a toast and changes the display name.

function GetPublishInfo() {
    Helper.AddCommand("toast", "/toast", "Shows a toast: /toast <text>");
    Helper.AddCommand("nick", "/nick", "Changes your display name: /nick <name>");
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
    }
}
