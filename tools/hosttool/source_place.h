// A place in a script file as the tool prints it, file(line, column), counted the way editors
// and cscript count: the first line is line 1 and the first character of a line is column 1.
// The Script Control's Line already counts from 1; its Column counts from 0 (the engine's
// character offset in the line, passed on unchanged, under Wine as on Windows). Every place the
// tool prints is converted here; the message boxes keep the numbers the engine gave.
#pragma once

#include <string>

namespace tessarin::hostdriver {

// The column the tool prints for the control's Column on a line; with no line (0) there is no
// place, and the column stays 0.
long editorColumn(long line, long engineColumn);
// "file(line, column)" from the control's Line and Column.
std::wstring placeText(const std::wstring& file, long line, long engineColumn);

// The text of the line an error names, for printing under it: the line without its line end,
// "(the end of the file)" for a line at or after the last one that holds anything, "(a blank
// line)" for an empty one before that; nothing without a line.
std::wstring namedLine(const std::wstring& text, long line);

}  // namespace tessarin::hostdriver
