#!/usr/bin/perl
# The phrase conversion written the way a Perl programmer would: one regex substitution per line.
#
# It reads the same dictionary as namari, phrases/phrase_table.def (the byte columns), and treats
# standard input the same way: every CR is dropped, 0x1A ends the input, LF ends a line, a last line
# without LF still counts, a 0x00 byte ends the text of its line, and every line goes out with
# CR LF. It serves as the yardstick for namari's speed and as a second opinion on its output.
#
# Usage: namari.pl [phrase_table.def] < input > output
use strict;
use warnings;
use FindBin;

my $table = shift // "$FindBin::Bin/../phrases/phrase_table.def";

# The bytes of the inside of a C string literal.
sub unescape {
    my ($literal) = @_;
    $literal =~ s/\\(x[0-9a-fA-F]{2}|[0-7]{1,3}|.)/
        my $code = $1;
        $code =~ m{^x} ? chr(hex(substr($code, 1)))
      : $code =~ m{^[0-7]} ? chr(oct($code))
      : $code eq 'n' ? "\n" : $code eq 't' ? "\t" : $code eq 'r' ? "\r" : $code
    /ge;
    return $literal;
}

my %replacement;
open(my $def, '<:raw', $table) or die "namari.pl: cannot read $table: $!\n";
while (<$def>) {
    next unless /NAMARI_PHRASE\("[^"]*", "[^"]*", "((?:[^"\\]|\\.)*)", "((?:[^"\\]|\\.)*)"\)/;
    # Of two equal keys the later one wins, as in the converter.
    $replacement{ unescape($1) } = unescape($2);
}
close($def);
die "namari.pl: no phrase entries in $table\n" unless %replacement;

# The proper beginnings of keys that are not keys themselves. When a lookup starts at one of them
# and the line ends there, the rest of the line is kept as it is.
my %partial;
my $longest_partial = 0;
for my $key (keys %replacement) {
    my @characters = $key =~ /([\x80-\x9f\xe0-\xff][\x00-\xff]|[\x00-\xff])/g;
    for my $count (1 .. $#characters) {
        my $start = join '', @characters[0 .. $count - 1];
        next if exists $replacement{$start};
        $partial{$start} = 1;
        $longest_partial = length($start) if length($start) > $longest_partial;
    }
}

# Longest alternatives first, since an alternation takes the first one that matches. Every
# position also matches one whole character, so the match never slips inside a two-byte character.
sub alternation { join '|', map { quotemeta } sort { length($b) <=> length($a) || $a cmp $b } @_ }
my $keys = alternation(keys %replacement);
my $character = '[\x80-\x9f\xe0-\xff][\x00-\xff]|[\x00-\xff]';
my $phrase = qr/($keys)|($character)/;
# The same, with a partial key that runs to the end of the line kept whole. It costs a second trie
# walk at every character, so it serves only lines whose end could be such a partial key.
my $phrase_or_tail = qr/($keys)|((?:${\ alternation(keys %partial)})\z|$character)/;

sub ends_in_partial_key {
    my ($line) = @_;
    for my $length (1 .. $longest_partial) {
        last if $length > length($line);
        return 1 if exists $partial{ substr($line, -$length) };
    }
    return 0;
}

binmode(STDIN);
binmode(STDOUT);
local $/ = "\n";
while (my $line = <STDIN>) {
    my $eof_mark = index($line, "\x1a");
    substr($line, $eof_mark) = '' if $eof_mark >= 0;
    $line =~ tr/\r//d;
    my $ended = chomp($line);
    last if !$ended && $line eq '';
    my $zero = index($line, "\0");
    substr($line, $zero) = '' if $zero >= 0;

    my $pattern = ends_in_partial_key($line) ? $phrase_or_tail : $phrase;
    $line =~ s/$pattern/defined $1 ? $replacement{$1} : $2/ge;
    print $line, "\r\n";
    last if $eof_mark >= 0;
}
