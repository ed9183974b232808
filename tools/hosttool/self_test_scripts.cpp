#include "hosttool/self_test_scripts.h"

#include "hosttool/script_files.h"

namespace tessarin::hostdriver {

std::string mainScript(const std::wstring& language, const std::string& tag) {
    const std::string description = kRaisedDescription;
    if (language == nameOf(&ScriptEngineMembers::myPlugVbs))
        return "Sub ParseCommand(sCommand, sCommandArg)\n"
               "    If sCommand = \"" +
               tag +
               "-claim\" Then\n"
               "        CommandInfo.sResult = \"" +
               tag +
               ":\" & sCommandArg\n"
               "        CommandInfo.complete = \"true\"\n"
               "    ElseIf sCommand = \"" +
               tag +
               "-raise\" Then\n"
               "        Err.Raise 1000, \"" +
               kRaisedSource + "\", \"" + description +
               "\"\n"
               "    ElseIf sCommand = \"" +
               tag +
               "-box\" Then\n"
               "        Helper.DoMsg \"self-test box\"\n"
               "        CommandInfo.sResult = \"" +
               tag +
               " after the box\"\n"
               "        CommandInfo.complete = \"true\"\n"
               "    End If\n"
               "End Sub\n";
    if (language == nameOf(&ScriptEngineMembers::myPlugJs))
        return "function ParseCommand(sCommand, sCommandArg) {\n"
               "    if (sCommand == \"" +
               tag +
               "-claim\") {\n"
               "        CommandInfo.sResult = \"" +
               tag +
               ":\" + sCommandArg;\n"
               "        CommandInfo.complete = \"true\";\n"
               "    } else if (sCommand == \"" +
               tag +
               "-raise\") {\n"
               "        throw new Error(\"" +
               description +
               "\");\n"
               "    } else if (sCommand == \"" +
               tag +
               "-box\") {\n"
               "        Helper.DoMsg(\"self-test box\");\n"
               "        CommandInfo.sResult = \"" +
               tag +
               " after the box\";\n"
               "        CommandInfo.complete = \"true\";\n"
               "    }\n"
               "}\n";
    if (language == nameOf(&ScriptEngineMembers::myPlugPy))
        return "def ParseCommand(sCommand, sCommandArg):\n"
               "    if sCommand == \"" +
               tag +
               "-claim\":\n"
               "        CommandInfo.sResult = \"" +
               tag +
               ":\" + sCommandArg\n"
               "        CommandInfo.complete = \"true\"\n"
               "    elif sCommand == \"" +
               tag +
               "-raise\":\n"
               "        raise Exception(\"" +
               description + "\")\n";
    return "sub ParseCommand {\n"
           "    my ($sCommand, $sCommandArg) = @_;\n"
           "    if ($sCommand eq \"" +
           tag +
           "-claim\") {\n"
           "        $CommandInfo->{sResult} = \"" +
           tag +
           ":\" . $sCommandArg;\n"
           "        $CommandInfo->{complete} = \"true\";\n"
           "    } elsif ($sCommand eq \"" +
           tag + "-raise\") { die \"" + description +
           "\"; }\n"
           "}\n";
}

std::string orderScript(const std::wstring& language, const std::string& tag,
                        const std::string& answer) {
    if (language == nameOf(&ScriptEngineMembers::myPlugVbs))
        return "Sub ParseCommand(sCommand, sCommandArg)\n"
               "    If sCommand = \"" +
               tag +
               "-order\" Then\n"
               "        CommandInfo.sResult = \"" +
               answer +
               "\"\n"
               "        CommandInfo.complete = \"true\"\n"
               "    End If\n"
               "End Sub\n";
    return "function ParseCommand(sCommand, sCommandArg) {\n"
           "    if (sCommand == \"" +
           tag +
           "-order\") {\n"
           "        CommandInfo.sResult = \"" +
           answer +
           "\";\n"
           "        CommandInfo.complete = \"true\";\n"
           "    }\n"
           "}\n";
}

std::string brokenScript(const std::wstring& language) {
    return language == nameOf(&ScriptEngineMembers::myPlugVbs)
               ? "Sub Broken(\n    x = = 1\nEnd Sub\n"
               : "function Broken( {\n";
}

}  // namespace tessarin::hostdriver
