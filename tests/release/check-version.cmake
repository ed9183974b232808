# Checks the version record of a Windows file (the DLL, the installer): its fixed numbers and
# its FileVersion, ProductVersion, CompanyName and LegalCopyright texts.
# Usage: cmake -DFILE=... -DVERSION=1.2.3 -DCOMPANY=... -DCOPYRIGHT=... -P check-version.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${FILE}" hex HEX)

# Text as the UTF-16LE bytes of the record, in lower-case hex (ASCII texts only).
function(utf16_hex text out)
    string(HEX "${text}" bytes)
    string(REGEX REPLACE "(..)" "\\100" wide "${bytes}")
    set(${out} "${wide}" PARENT_SCOPE)
endfunction()

# A 32-bit number as its four bytes, least significant first.
function(le32_hex value out)
    set(result "")
    foreach(shift 0 8 16 24)
        math(EXPR byte "((${value}) >> ${shift}) & 255" OUTPUT_FORMAT HEXADECIMAL)
        string(REGEX REPLACE "^0x" "" byte "${byte}")
        string(LENGTH "${byte}" length)
        if(length EQUAL 1)
            set(byte "0${byte}")
        endif()
        string(APPEND result "${byte}")
    endforeach()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

set(failures "")
string(REPLACE "." ";" parts "${VERSION}")
list(APPEND parts 0 0 0)
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
list(GET parts 3 build)
le32_hex("(${major} << 16) | ${minor}" ms)
le32_hex("(${patch} << 16) | ${build}" ls)
# VS_FIXEDFILEINFO: signature, structure version, file version, product version.
if(NOT hex MATCHES "bd04effe........${ms}${ls}${ms}${ls}")
    list(APPEND failures "fixed file and product version are not ${major}.${minor}.${patch}.${build}")
endif()

foreach(pair "FileVersion=${VERSION}" "ProductVersion=${VERSION}" "CompanyName=${COMPANY}"
             "LegalCopyright=${COPYRIGHT}")
    string(FIND "${pair}" "=" at)
    string(SUBSTRING "${pair}" 0 ${at} key)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${pair}" ${at} -1 value)
    utf16_hex("${key}" key_hex)
    utf16_hex("${value}" value_hex)
    # The key, its NUL, padding to four bytes, the value and its NUL.
    if(NOT hex MATCHES "${key_hex}0000(0000)?${value_hex}0000")
        list(APPEND failures "${key} is not \"${value}\"")
    endif()
endforeach()

get_filename_component(name "${FILE}" NAME)
if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "version record of ${name}:\n  ${text}")
endif()
message(STATUS "version record of ${name}: ${VERSION}, ${COMPANY}, ${COPYRIGHT}")
