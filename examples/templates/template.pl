# Template for a Tessarin PerlScript script: copy it to <plug-in directory>\perlscripts\NAME.pl
# (only the first .pl file there is loaded) and rename "mycommand" and "(mytag)".

sub GetPublishInfo {
    $Helper->AddCommand("mycommand", "/mycommand", "What it does: /mycommand <text>");
    $Helper->AddTag("(mytag)", "what the tag stands for");
}

sub ParseCommand {
    my ($sCommand, $sCommandArg) = @_;
    if (lc($sCommand) eq "mycommand") {
        $CommandInfo->{sResult} = "You said: $sCommandArg";
        $CommandInfo->{complete} = "true";
    }
}

sub ParseTag {
    my ($sTag) = @_;
    if (lc($sTag) eq "(mytag)") {
        $CommandInfo->{sResult} = "my tag's text";
        $CommandInfo->{complete} = "true";
    }
}

sub ReceiveNotify {
    my ($sNotifyCode, $sText, $sContactName) = @_;
    # Claim only the notifications you answer; the others go on to the next script.
}
