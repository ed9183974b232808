# Template for a Tessarin Python script: copy it to <plug-in directory>\python\NAME.py
# (only the first .py file there is loaded) and rename "mycommand" and "(mytag)".

def GetPublishInfo():
    Helper.AddCommand("mycommand", "/mycommand", "What it does: /mycommand <text>")
    Helper.AddTag("(mytag)", "what the tag stands for")

def ParseCommand(sCommand, sCommandArg):
    if sCommand.lower() == "mycommand":
        CommandInfo.sResult = "You said: " + sCommandArg
        CommandInfo.complete = "true"

def ParseTag(sTag):
    if sTag.lower() == "(mytag)":
        CommandInfo.sResult = "my tag's text"
        CommandInfo.complete = "true"

def ReceiveNotify(sNotifyCode, sText, sContactName):
    # Claim only the notifications you answer; the others go on to the next script.
    pass
