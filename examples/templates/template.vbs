' Template for a Tessarin VBScript script: copy it to <plug-in directory>\vbscripts\NAME.vbs,
' save it in the ANSI code page (no byte-order mark) and rename "mycommand" and "(mytag)".
' Every procedure is optional: delete the ones you do not need.

Sub GetPublishInfo()
    Helper.AddCommand "mycommand", "/mycommand", "What it does: /mycommand <text>"
    Helper.AddTag "(mytag)", "what the tag stands for"
End Sub

Sub ParseCommand(sCommand, sCommandArg)
    If LCase(sCommand) = "mycommand" Then
        CommandInfo.sResult = "You said: " & sCommandArg
        CommandInfo.complete = "true"
    End If
End Sub

Sub ParseTag(sTag)
    If LCase(sTag) = "(mytag)" Then
        CommandInfo.sResult = "my tag's text"
        CommandInfo.complete = "true"
    End If
End Sub

Sub ReceiveNotify(sNotifyCode, sText, sContactName)
    ' Claim only the notifications you answer; the others go on to the next script.
End Sub
