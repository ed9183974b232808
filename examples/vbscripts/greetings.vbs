' Greetings: publishes /hello, /bold and the (mood) tag, and answers a notification.

Sub GetPublishInfo()
    Helper.AddCommand "hello", "/hello", "Says hello back: /hello <name>"
    Helper.AddCommand "bold", "/bold", "Sends the text in bold: /bold <text>"
    Helper.AddTag "(mood)", "my current mood"
End Sub

Sub ParseCommand(sCommand, sCommandArg)
    Select Case LCase(sCommand)
    Case "hello"
        If Len(sCommandArg) = 0 Then
            CommandInfo.sResult = "Hello, world!"
        Else
            CommandInfo.sResult = "Hello, " & sCommandArg & "!"
        End If
        CommandInfo.complete = "true"
    Case "bold"
        ' The formatting codes are characters; Helper gives their numbers.
        CommandInfo.sResult = Chr(Helper.nCCBold) & sCommandArg & Chr(Helper.nCCBold)
        CommandInfo.complete = "true"
    End Select
End Sub

Sub ParseTag(sTag)
    If LCase(sTag) = "(mood)" Then
        CommandInfo.sResult = "cheerful"
        CommandInfo.complete = "True"
    End If
End Sub

Sub ReceiveNotify(sNotifyCode, sText, sContactName)
    If sNotifyCode = "ContactSignin" Then
        RNotify.sTextToSend = "Welcome back, " & sContactName & "."
        RNotify.complete = "true"
    End If
End Sub
