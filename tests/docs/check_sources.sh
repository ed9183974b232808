#!/usr/bin/env bash
# Checks two rules of the C++ sources that no compiler checks:
# - a fresh COM object is taken over with com::adopt, never with ComPtr::Attach(new ...):
#   mingw-w64's Attach adds a reference, and the object would outlive its last owner;
# - a caught exception becomes an error (a Failure, an HRESULT, an error number) only through
#   failureOfCaught (src/platform/failure.cpp): no other place of the plug-in, the tool or the
#   benchmark catches std::exception (a test may, to look at what was thrown).
# Usage: check_sources.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# Every match of PATTERN (Perl) in the C++ sources of the folders given, as file:line: text
# (a match may span lines).
matches() {
    find "$@" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
        xargs -0 perl -0777 -ne '
            while (/$ENV{PATTERN}/g) {
                my $line = 1 + (substr($_, 0, $-[0]) =~ tr/\n//);
                (my $text = $&) =~ s/\s+/ /g;
                print "$ARGV:$line: $text\n";
            }'
}

status=0
if hits=$(PATTERN='\bAttach\s*\(\s*new\b' matches src tools tests bench fuzz) && [ -n "$hits" ]; then
    echo "$hits" | sed 's/$/: take a fresh object over with com::adopt/'
    status=1
fi
if hits=$(PATTERN='\bcatch\s*\(\s*(const\s+)?(std::)?exception\b' matches src tools bench |
          grep -v '^src/platform/failure\.cpp:') && [ -n "$hits" ]; then
    echo "$hits" | sed 's/$/: turn what was caught into an error with failureOfCaught/'
    status=1
fi
[ "$status" -eq 0 ] && echo "source rules hold"
exit "$status"
