// Template for a Tessarin JScript script: copy it to <plug-in directory>\jscripts\NAME.js,
// save it in the ANSI code page (no byte-order mark) and rename "mycommand" and "(mytag)".
// Every function is optional, and JScript names are case-sensitive: keep GetPublishInfo,
// ParseCommand, ParseTag and ReceiveNotify spelt exactly so.

function GetPublishInfo() {
    Helper.AddCommand("mycommand", "/mycommand", "What it does: /mycommand <text>");
    Helper.AddTag("(mytag)", "what the tag stands for");
}

function ParseCommand(sCommand, sCommandArg) {
    if (sCommand.toLowerCase() == "mycommand") {
        CommandInfo.sResult = "You said: " + sCommandArg;
        CommandInfo.complete = "true";
    }
}

function ParseTag(sTag) {
    if (sTag.toLowerCase() == "(mytag)") {
        CommandInfo.sResult = "my tag's text";
        CommandInfo.complete = "true";
    }
}

function ReceiveNotify(sNotifyCode, sText, sContactName) {
    // Claim only the notifications you answer; the others go on to the next script.
}
