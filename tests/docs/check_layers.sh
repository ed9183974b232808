#!/usr/bin/env bash
# Checks the include rules of docs/architecture.md against the sources, with the map's own
# Layers table as the rules:
# - every folder of src/ and tools/ that holds C++ sources is a row of the table;
# - every #include of those sources (however indented or spelt, relative or not) is resolved
#   to the file it names, as the compiler finds it (next to the including file first, then
#   below src/ and tools/; a header generated from res/ counts as the file it is made from),
#   and that file's folder must be one the including folder may include;
# - the portable core (the folders that may not include wincom/) includes, in angle brackets,
#   only the C++ standard library: no Windows header under any name or spelling.
# Usage: check_layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"

exec perl -e '
use strict;
use warnings;

my $map = "docs/architecture.md";
my $status = 0;
sub fail { print "$_[0]\n"; $status = 1; }

# The C++ standard library headers (C++20), the only ones the portable core may include.
my %standard = map { $_ => 1 } qw(
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
    chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
    coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar
    cwchar cwctype deque exception execution filesystem format forward_list fstream functional
    future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list
    locale map memory memory_resource mutex new numbers numeric optional ostream queue random
    ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream
    stack stdexcept stop_token streambuf string string_view syncstream system_error thread
    tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant
    vector version);

# The Layers table: each row names its folders and what they may include.
open(my $in, "<", $map) or die "cannot read $map\n";
my (@rows, $inLayers);
while (my $line = <$in>) {
    if ($line =~ /^## /) { $inLayers = $line =~ /^## Layers\b/; next; }
    next unless $inLayers && $line =~ /^\|/;
    my @cells = split /\s*\|\s*/, $line;
    shift @cells;
    next if @cells < 3 || $cells[0] eq "Folder" || $cells[0] =~ /^-+$/;
    my @folders = $cells[0] =~ /`([^`]+?)\/`/g;
    die "$map: a row of the Layers table names no folder: $line" unless @folders;
    push @rows, { folders => \@folders, may => $cells[2] };
}
close $in;
die "$map: no Layers table\n" unless @rows;

my (%rowOf, %byName);
for my $i (0 .. $#rows) {
    for my $folder (@{ $rows[$i]{folders} }) {
        $rowOf{$folder} = $i;
        (my $name = $folder) =~ s{.*/}{};
        $byName{$name} = $folder;
        fail("$map: the Layers table names $folder/, which does not exist") unless -d $folder;
    }
}
# What the folders of each row may include: their own row, the folders named in backticks,
# or every folder of the rows above.
my @allowed;
for my $i (0 .. $#rows) {
    my %may = map { $_ => 1 } @{ $rows[$i]{folders} };
    if ($rows[$i]{may} =~ /everything above/) {
        $may{$_} = 1 for map { @{ $rows[$_]{folders} } } 0 .. $i - 1;
    }
    for my $name ($rows[$i]{may} =~ /`([^`]+?)\/`/g) {
        if (exists $byName{$name}) { $may{ $byName{$name} } = 1; }
        else { fail("$map: the Layers table lets a row include $name/, which it does not list"); }
    }
    $allowed[$i] = \%may;
}
my %core = map { $_ => 1 }
           grep { !$allowed[$rowOf{$_}]{ $byName{wincom} // "" } } keys %rowOf;

# The folder (a row of the table) a path is in, or undef.
sub folderOf {
    my ($path) = @_;
    my ($best) = sort { length($b) <=> length($a) }
                 grep { index($path, "$_/") == 0 } keys %rowOf;
    return $best;
}
sub normal {
    my @parts;
    for my $part (split m{/}, $_[0]) {
        next if $part eq "" || $part eq ".";
        if ($part eq ".." && @parts && $parts[-1] ne "..") { pop @parts; } else { push @parts, $part; }
    }
    return join "/", @parts;
}
# The project file an include names, as the compiler finds it, or undef.
sub resolve {
    my ($file, $name, $quoted) = @_;
    (my $dir = $file) =~ s{/[^/]*$}{};
    my @bases = (($quoted ? ($dir) : ()), "src", "tools");
    for my $base (@bases) {
        my $path = normal("$base/$name");
        return $path if $path !~ m{^\.\./} && -f $path;
    }
    # Headers made at build time from a file of res/: the MIDL header of an IDL file and the
    # configured version header.
    return "res/$1.idl" if $name =~ m{^([\w.-]+)_h\.h$} && -f "res/$1.idl";
    return "res/$name.in" if $name =~ m{^[\w.-]+\.h$} && -f "res/$name.in";
    return undef;
}

my @files = split /\n/, `find src tools res -type f \\( -name "*.cpp" -o -name "*.h" -o -name "*.hpp" -o -name "*.inl" -o -name "*.cc" -o -name "*.c" \\) | sort`;
for my $file (@files) {
    my $folder = folderOf($file);
    unless (defined $folder) {
        fail("$file: its folder is not in the Layers table of $map");
        next;
    }
    open(my $source, "<", $file) or die "cannot read $file\n";
    while (my $line = <$source>) {
        next unless $line =~ /^\s*#\s*include\s*([<"])([^>"]*)[>"]/;
        my ($quoted, $name) = ($1 eq "\"", $2);
        my $where = "$file:$.";
        my $target = resolve($file, $name, $quoted);
        if (!defined $target) {
            if ($quoted) {
                fail("$where: #include \"$name\" names no file of the project");
            } elsif ($core{$folder} && !$standard{$name}) {
                fail("$where: the portable core ($folder/) includes only the C++ standard library, not <$name>");
            }
            next;
        }
        my $to = folderOf($target);
        if (!defined $to) {
            fail("$where: $name resolves to $target, in a folder the Layers table does not list");
        } elsif (!$allowed[$rowOf{$folder}]{$to}) {
            fail("$where: $folder/ may not include $to/ ($name resolves to $target)");
        }
    }
    close $source;
}
print "include rules hold\n" if $status == 0;
exit $status;
'
