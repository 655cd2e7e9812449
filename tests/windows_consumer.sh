#!/usr/bin/env bash
# Unpacks the Windows zip and uses the library in it as a Windows developer would: checks that
# namari.dll exports exactly the functions of namari.h and needs no DLL but the system's, then
# cross-builds examples/c/convert.c against the zip's header and import library, puts it beside
# namari.dll, and runs it under wine.
#
#   tests/windows_consumer.sh <zip> <mingw-gcc> <wine> <function,function,...>
#
# Runs in the environment of the e2e-wine tests (WINEPREFIX and the rest), with wine started.
set -euo pipefail
cd "$(dirname "$0")/.."
zip=${1:?usage: tests/windows_consumer.sh <zip> <mingw-gcc> <wine> <functions>}
cc=$2
wine=$3
functions=$4

fail() {
  echo "windows consumer: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")
folder=$(find "$work" -mindepth 1 -maxdepth 1 -type d)
for file in namari.dll include/namari/namari.h lib/libnamari.dll.a; do
  [[ -f $folder/$file ]] || fail "the zip has no $file"
done

objdump=${cc%-gcc*}-objdump
"$objdump" -p "$folder/namari.dll" >"$work/dll"
exported=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^\t\[ *[0-9]*\] //p' "$work/dll" | sort)
expected=$(tr , '\n' <<<"$functions" | sort)
[[ $exported == "$expected" ]] ||
  fail "namari.dll exports: $(tr '\n' ' ' <<<"$exported"), not: $(tr '\n' ' ' <<<"$expected")"
# libstdc++, libgcc and winpthread are linked in, so namari.dll can be copied alone.
imported=$(sed -n 's/^\tDLL Name: //p' "$work/dll" | tr '[:upper:]' '[:lower:]' | sort |
  tr '\n' ' ')
[[ $imported == "kernel32.dll msvcrt.dll " ]] || fail "namari.dll needs: $imported"

"$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror -I"$folder/include" examples/c/convert.c \
  "$folder/lib/libnamari.dll.a" -o "$folder/convert.exe"
"$objdump" -p "$folder/convert.exe" >"$work/exe"
grep -q 'DLL Name: namari.dll' "$work/exe" || fail "convert.exe does not load namari.dll"
# The C runtime writes standard output in text mode there: LF goes out as CR LF.
printf 'うちは、ほいてええちや。\r\n' >"$work/expected"
(cd "$folder" && "$wine" convert.exe) >"$work/out" || fail "convert.exe: exit status $?"
cmp -s "$work/expected" "$work/out" || fail "convert.exe wrote: $(od -An -c "$work/out" | head -3)"
echo "windows consumer: namari.dll exports the functions of namari.h; convert.exe runs on it"
