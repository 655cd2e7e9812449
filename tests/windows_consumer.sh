#!/usr/bin/env bash
# Unpacks the Windows zip and uses the library in it as a Windows developer would: checks that
# namari.dll exports exactly the functions of namari.h and needs no DLL but the system's, then
# cross-builds examples/c/convert.c against the zip's header and import library, and examples/cmake
# through the zip's CMake package, on the DLL and on the static library, puts the programs beside
# namari.dll and runs them under wine.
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

# quietly <command...>: its output only when it fails.
quietly() {
  "$@" >"$work/log" 2>&1 || {
    cat "$work/log" >&2
    fail "$* failed"
  }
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
echo "windows consumer: namari.dll exports the functions of namari.h and needs only the system"

# loads <program> <yes|no>: whether the program in the unpacked folder imports namari.dll.
loads() {
  local found=no
  "$objdump" -p "$folder/$1" >"$work/imports"
  grep -q 'DLL Name: namari.dll' "$work/imports" && found=yes
  [[ $found == "$2" ]] || fail "$1: loads namari.dll: $found"
}

# runs <program>: the program, beside namari.dll, converts the sentence. The C runtime
# reads and writes standard streams in text mode there: LF goes out as CR LF.
printf 'わたしは、それでいいです。\n' >"$work/sentence"
printf 'うちは、ほいてええちや。\r\n' >"$work/expected"
runs() {
  (cd "$folder" && "$wine" "$1") <"$work/sentence" >"$work/out" || fail "$1: exit status $?"
  cmp -s "$work/expected" "$work/out" || fail "$1 wrote: $(od -An -c "$work/out" | head -3)"
  echo "windows consumer: $1: ok"
}

warnings=(-std=c99 -Wall -Wextra -Wpedantic -Werror)
"$cc" "${warnings[@]}" -I"$folder/include" examples/c/convert.c "$folder/lib/libnamari.dll.a" \
  -o "$folder/convert.exe"
loads convert.exe yes
runs convert.exe

# Dictionary files through namari.dll: one read by its name, and a directory, which Windows
# refuses as "Permission denied" and the library reports as what it is.
"$cc" "${warnings[@]}" -I"$folder/include" examples/c/dictionary.c "$folder/lib/libnamari.dll.a" \
  -o "$folder/dictionary.exe"
printf 'ほな\tほんなら\n' >"$folder/mine.tsv"
mkdir "$folder/a-directory"
printf 'ほなです\n' | (cd "$folder" && "$wine" dictionary.exe mine.tsv) >"$work/out" ||
  fail "dictionary.exe mine.tsv: exit status $?"
[[ $(<"$work/out") == 'ほんならじゃ'$'\r' ]] || fail "dictionary.exe wrote: $(od -An -c "$work/out" | head -3)"
status=0
(cd "$folder" && "$wine" dictionary.exe a-directory) </dev/null >/dev/null 2>"$work/err" || status=$?
[[ $status == 2 && $(<"$work/err") == *'a-directory: Is a directory'* ]] ||
  fail "dictionary.exe a-directory: status $status, $(<"$work/err")"
echo "windows consumer: dictionary.exe: ok"

# The zip's CMake package, found where the zip was unpacked: namari::namari through the import
# library, and namari::namari_static, which links only with the NAMARI_STATIC that it defines.
quietly cmake -S examples/cmake -B "$work/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -Dnamari_DIR="$folder/lib/cmake/namari" -DCMAKE_C_FLAGS="${warnings[*]}"
quietly cmake --build "$work/cmake"
cp "$work/cmake/filter.exe" "$work/cmake/filter-static.exe" "$folder"
loads filter.exe yes
loads filter-static.exe no
runs filter.exe
runs filter-static.exe
