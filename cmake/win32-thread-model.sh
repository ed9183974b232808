#!/bin/sh
# Compiler launcher: runs the win32-thread-model twin of a mingw-w64 -posix compiler
# (i686-w64-mingw32-g++-posix -> i686-w64-mingw32-g++-win32) with the same arguments.
compiler=$1
shift
case $compiler in
    *-posix) exec "${compiler%-posix}-win32" "$@" ;;
    *) exec "$compiler" "$@" ;;
esac
