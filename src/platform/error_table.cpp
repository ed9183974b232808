/*
 * Keeps one fixed table that pairs run-time error numbers with their texts and gives it out in two
 * ways: whole, as a span, and one text at a time, by number. Both read the same array, so a row
 * added there shows up in the listing and in the lookup alike. The table is constant and has
 * static storage, so the views and text pointers handed out stay valid for the whole run and need
 * no release.
 */
#include "platform/error_table.h"

namespace tessarin {

namespace {

// Rows stand in ascending number order, which the header promises to callers of runtimeErrors();
// nothing here checks it, so a new row has to be put in its place by hand. Numbers must also be
// unique, because the lookup stops at the first match and a second row with the same number would
// never be found by it.
constexpr RuntimeError kRuntimeErrors[] = {
    {kErrInvalidProcedureCall, u"Invalid procedure call or argument"},
    {kErrOverflow, u"Overflow"},
    {kErrOutOfMemory, u"Out of memory"},
    {kErrSubscriptOutOfRange, u"Subscript out of range"},
    {kErrArrayLocked, u"This array is fixed or temporarily locked"},
    {kErrDivisionByZero, u"Division by zero"},
    {kErrTypeMismatch, u"Type mismatch"},
    {14, u"Out of string space"},
    {17, u"Can't perform requested operation"},
    {28, u"Out of stack space"},
    {35, u"Sub or Function not defined"},
    {48, u"Error in loading DLL"},
    {kErrInternal, u"Internal error"},
    {kErrFileNotFound, u"File not found"},
    {57, u"Device I/O error"},
    {58, u"File already exists"},
    {61, u"Disk full"},
    {67, u"Too many files"},
    {70, u"Permission denied"},
    {kErrPathFileAccess, u"Path/File access error"},
    {76, u"Path not found"},
    {kErrObjectNotSet, u"Object variable or With block variable not set"},
    {92, u"For loop not initialized"},
    {94, u"Invalid use of Null"},
    {322, u"Can't create necessary temporary file"},
    {kErrInvalidPropertyValue, u"Invalid property value"},  // e.g. a language the control lacks
    {kErrObjectRequired, u"Object required"},
    {kErrCannotCreateObject, u"ActiveX component can't create object"},
    {kErrNoAutomation, u"Class doesn't support Automation"},
    {432, u"File name or class name not found during Automation operation"},
    {kErrNoSuchMember, u"Object doesn't support this property or method"},
    {440, u"Automation error"},
    {445, u"Object doesn't support this action"},
    {kErrNoNamedArguments, u"Object doesn't support named arguments"},
    {447, u"Object doesn't support current locale setting"},
    {kErrNamedArgumentNotFound, u"Named argument not found"},
    {kErrArgumentNotOptional, u"Argument not optional"},
    {kErrWrongArgumentCount, u"Wrong number of arguments or invalid property assignment"},
    {451, u"Object not a collection"},
    {453, u"Specified DLL function not found"},
    {458, u"Variable uses an Automation type not supported"},
    {462, u"The remote server machine does not exist or is unavailable"},
    {500, u"Variable is undefined"},
    {501, u"Illegal assignment"},
    {502, u"Object not safe for scripting"},
    {503, u"Object not safe for initializing"},
    {504, u"Object not safe for creating"},
    {505, u"Invalid or unqualified reference"},
    {506, u"Class not defined"},
    {507, u"An exception occurred"},
    {5016, u"Regular Expression object expected"},
    {5017, u"Syntax error in regular expression"},
    {5018, u"Unexpected quantifier"},
    {5019, u"Expected ']' in regular expression"},
    {5020, u"Expected ')' in regular expression"},
    {5021, u"Invalid range in character set"},
    {32811, u"Element not found"},
};

}  // namespace

std::span<const RuntimeError> runtimeErrors() noexcept {
    return kRuntimeErrors;
}

// A linear scan that does not rely on the row order: 11 gives "Division by zero", while 12, which
// has no row, gives nullptr.
const char16_t* runtimeErrorText(std::int32_t number) noexcept {
    for (const RuntimeError& error : kRuntimeErrors)
        if (error.number == number) return error.text;
    // Negative codes, which are HRESULTs, also end here, since the table holds only positive
    // numbers.
    return nullptr;
}

}  // namespace tessarin
