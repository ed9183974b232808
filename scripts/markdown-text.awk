# Turns the simple Markdown of the README's install section into plain text for Notepad:
# headings underlined, no ** or backticks, each paragraph and list item wrapped at 78
# columns but never inside what was `code` (so a command stays on one line), pipe tables as
# aligned columns. Usage: awk -f scripts/markdown-text.awk SECTION.md >INSTALL.txt
function flush_block(   text, words, n, i, line, width, lead, pad) {
    if (block == "") return
    text = block
    # code spans: their blanks may not break a line
    out = ""
    while (match(text, /`[^`]*`/)) {
        code = substr(text, RSTART + 1, RLENGTH - 2)
        gsub(/ /, "\001", code)
        out = out substr(text, 1, RSTART - 1) code
        text = substr(text, RSTART + RLENGTH)
    }
    text = out text
    gsub(/\*\*/, "", text)
    n = split(text, words, / +/)
    lead = block_lead
    pad = sprintf("%*s", length(block_lead), "")
    line = lead
    width = length(lead)
    for (i = 1; i <= n; i++) {
        if (words[i] == "") continue
        if (width > length(lead) && width + 1 + length(words[i]) > 78) {
            print_line(line)
            line = pad
            width = length(pad)
        }
        if (width > length(lead) || (line != lead && line != pad)) { line = line " "; width++ }
        line = line words[i]
        width += length(words[i])
    }
    print_line(line)
    block = ""
}
function print_line(line) {
    gsub(/\001/, " ", line)
    sub(/ +$/, "", line)
    print line
}
# A table cell's text, without the blanks around it, backticks or **.
function cell_text(cell) {
    gsub(/^ +| +$/, "", cell)
    gsub(/`|\*\*/, "", cell)
    return cell
}
function flush_table(   r, c, cells, n, line, w) {
    if (rows == 0) return
    for (r = 1; r <= rows; r++) {
        n = split(table[r], cells, /\|/)
        line = "  "
        for (c = 2; c < n; c++) {
            cell = cell_text(cells[c])
            if (c < n - 1) cell = sprintf("%-*s", widths[c] + 2, cell)
            line = line cell
        }
        print_line(line)
    }
    rows = 0
    split("", widths)
}
function start_block(lead, text) { flush_block(); block_lead = lead; block = text }
/^\|/ {
    flush_block()
    if ($0 ~ /^\|[-| ]+\|$/) next
    table[++rows] = $0
    n = split($0, cells, /\|/)
    for (c = 2; c < n; c++) {
        cell = cell_text(cells[c])
        if (length(cell) > widths[c]) widths[c] = length(cell)
    }
    next
}
{ flush_table() }
/^#+ / {
    flush_block()
    title = $0
    sub(/^#+ /, "", title)
    gsub(/`/, "", title)
    print title
    underline = title
    gsub(/./, ($0 ~ /^## /) ? "=" : "-", underline)
    print underline
    next
}
/^$/ { flush_block(); print ""; next }
/^ *- / {
    match($0, /^ *- /)
    start_block(substr($0, 1, RLENGTH), substr($0, RLENGTH + 1))
    next
}
/^ *[0-9]+\. / {
    match($0, /^ *[0-9]+\. /)
    start_block(substr($0, 1, RLENGTH), substr($0, RLENGTH + 1))
    next
}
{
    text = $0
    sub(/^ +/, "", text)
    if (block == "") { block_lead = ""; block = text } else block = block " " text
}
END { flush_table(); flush_block() }
