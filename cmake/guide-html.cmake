# Renders the Markdown guide IN to one HTML page OUT with CMARK (cmark-gfm, tables on), CRLF.
execute_process(COMMAND "${CMARK}" --extension table --to html "${IN}"
                OUTPUT_VARIABLE body RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cmark-gfm failed on ${IN}")
endif()
string(REGEX MATCH "<h1>([^<]*)</h1>" _ "${body}")
set(title "${CMAKE_MATCH_1}")
set(page "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>${title}</title>
<style>
body { font-family: Segoe UI, Tahoma, sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em; line-height: 1.4; }
code, pre { font-family: Consolas, Courier New, monospace; }
pre { background: #f4f4f4; padding: 0.5em; overflow: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: left; }
</style>
</head>
<body>
${body}</body>
</html>
")
string(REPLACE "\r\n" "\n" page "${page}")
string(REPLACE "\n" "\r\n" page "${page}")
file(WRITE "${OUT}" "${page}")
