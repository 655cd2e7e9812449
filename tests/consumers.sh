#!/usr/bin/env bash
# Installs a build into a temporary stage and builds the programs in examples/ against it, as their
# users would, then runs them:
#   - examples/c/convert.c with pkg-config, on the shared library, with the README's command that
#     links libnamari statically, and with --static linked whole, and the same in C++ through the
#     installed namari.hpp;
#   - examples/c/dictionary.c, with a dictionary file, a wrong one and a missing one;
#   - examples/cmake with find_package(namari 1.2 CONFIG): its stream filter, on the shared and on
#     the static library, must give namari-utf8's output;
#   - the Python package in python/, which finds the staged libnamari.so.1 by its SONAME.
# It also checks that no file of the stage, stripped as the packages are, names the source or
# build directory, and that README.md quotes each of those example files verbatim.
#
#   tests/consumers.sh <build-dir>
#
# Exits 77 (CTest: skipped) when a tool it needs is missing, except under CI=true.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd -P)
build_dir=$(cd "${1:?usage: tests/consumers.sh <build-dir>}" && pwd -P)

for tool in cc c++ pkg-config python3 readelf; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "consumers: $tool is not installed" >&2
    [[ ${CI:-} == true ]] && exit 1
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
cmake --install "$build_dir" --prefix "$stage" --strip >/dev/null
pkgconfig_dir=$(dirname "$(find "$stage" -name namari.pc)")
libdir=$(dirname "$pkgconfig_dir")

fail() {
  echo "consumers: $*" >&2
  exit 1
}

# quietly <command...>: its output only when it fails.
quietly() {
  "$@" >"$work/log" 2>&1 || {
    cat "$work/log" >&2
    fail "$* failed"
  }
}

# expect <name> <expected-file> <command...>: the command's standard output is the file's bytes.
expect() {
  local name=$1 expected=$2
  shift 2
  "$@" >"$work/out" || fail "$name: exit status $?"
  cmp -s "$expected" "$work/out" || fail "$name: wrong output: $(od -An -c "$work/out" | head -3)"
  echo "consumers: $name: ok"
}

# needs <file> <yes|no>: whether the program loads libnamari.so.1.
needs() {
  local file=$1 wanted=$2 found=no
  readelf -d "$file" | grep 'NEEDED.*libnamari\.so\.1' >/dev/null && found=yes
  [[ $found == "$wanted" ]] || fail "$(basename "$file"): loads libnamari.so.1: $found"
}

leaks=$(grep -rlF -e "$source_dir" -e "$build_dir" "$stage" || true)
[[ -z $leaks ]] || fail "the installed files name the build machine's directories: $leaks"
echo "consumers: no installed file names $source_dir or $build_dir"

printf 'うちは、ほいてええちや。\n' >"$work/sentence"
warnings=(-Wall -Wextra -Wpedantic -Werror)

export PKG_CONFIG_PATH=$pkgconfig_dir
# shellcheck disable=SC2046  # pkg-config's output is meant to be split into words
cc -std=c99 "${warnings[@]}" examples/c/convert.c $(pkg-config --cflags --libs namari) \
  -o "$work/convert"
needs "$work/convert" yes
expect "pkg-config, shared" "$work/sentence" env LD_LIBRARY_PATH="$libdir" "$work/convert"
# shellcheck disable=SC2046
cc -static -std=c99 "${warnings[@]}" examples/c/convert.c \
  $(pkg-config --cflags --libs --static namari) -o "$work/convert-static"
expect "pkg-config --static" "$work/sentence" "$work/convert-static"
# The README's command that links libnamari into the program, run as it stands there, in a
# directory that holds convert.c. The libnamari.so.1 of the stage is not on the loader's path, so
# the program runs only if it needs none.
readme_static=$(grep -m1 -F -e '-Wl,-Bstatic -lnamari -Wl,-Bdynamic' README.md) ||
  fail "README.md shows no command that links libnamari statically"
mkdir "$work/readme-static"
cp examples/c/convert.c "$work/readme-static/"
(cd "$work/readme-static" && eval "$readme_static") || fail "the README's command failed: $readme_static"
needs "$work/readme-static/convert" no
expect "the README's static link" "$work/sentence" "$work/readme-static/convert"
cat >"$work/convert.cpp" <<'EOF'
#include <namari/namari.hpp>

#include <iostream>

int main() { std::cout << namari::convert("わたしは、それでいいです。\n"); }
EOF
# shellcheck disable=SC2046
c++ -std=c++17 "${warnings[@]}" "$work/convert.cpp" $(pkg-config --cflags --libs namari) \
  -o "$work/convert-cpp"
expect "pkg-config, C++" "$work/sentence" env LD_LIBRARY_PATH="$libdir" "$work/convert-cpp"

# A dictionary of one's own, read from a file: ほな becomes ほんなら, です stays as it is, and the
# built-in pairs still apply.
# shellcheck disable=SC2046
cc -std=c99 "${warnings[@]}" examples/c/dictionary.c $(pkg-config --cflags --libs namari) \
  -o "$work/dictionary"
printf '# mine\nほな\tほんなら\nです\tです\n' >"$work/mine.tsv"
printf 'ほんならうちはここです\n' >"$work/mine-expected"
expect "pkg-config, a dictionary file" "$work/mine-expected" \
  env LD_LIBRARY_PATH="$libdir" "$work/dictionary" "$work/mine.tsv" <<<'ほなわたしはここです'
# refused <name> <file> <expected standard error>: the example reports a file it cannot use, with
# status 2 and no output.
refused() {
  local status=0
  env LD_LIBRARY_PATH="$libdir" "$work/dictionary" "$2" </dev/null >"$work/out" 2>"$work/err" ||
    status=$?
  [[ $status == 2 && ! -s $work/out && $(<"$work/err") == "$3" ]] ||
    fail "$1: status $status, standard error: $(<"$work/err")"
  echo "consumers: $1: ok"
}
printf 'ほな\tほんなら\nです です\n' >"$work/wrong.tsv"
refused "a wrong dictionary file" "$work/wrong.tsv" \
  "dictionary: $work/wrong.tsv:2: no TAB between the phrase and the replacement"
refused "a missing dictionary file" "$work/missing.tsv" \
  "dictionary: $work/missing.tsv: No such file or directory"

generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build_dir/CMakeCache.txt")
quietly cmake -S examples/cmake -B "$work/cmake" -G "$generator" -DCMAKE_PREFIX_PATH="$stage" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="-std=c99 ${warnings[*]}"
quietly cmake --build "$work/cmake"
needs "$work/cmake/filter" yes
needs "$work/cmake/filter-static" no
# Enough text for many reads of the filter's block, converted by the installed namari-utf8.
for _ in {1..40}; do cat examples/letter.txt; done >"$work/letters"
"$stage/bin/namari-utf8" <"$work/letters" >"$work/letters-converted"
expect "find_package, namari::namari" "$work/letters-converted" \
  env LD_LIBRARY_PATH="$libdir" "$work/cmake/filter" <"$work/letters"
expect "find_package, namari::namari_static" "$work/letters-converted" \
  "$work/cmake/filter-static" <"$work/letters"

expect "python package" "$work/sentence" \
  env -u NAMARI_LIBRARY LD_LIBRARY_PATH="$libdir" PYTHONPATH="$source_dir/python" \
  PYTHONIOENCODING=utf-8 PYTHONDONTWRITEBYTECODE=1 \
  python3 -c 'import namari; print(namari.convert("わたしは、それでいいです。"))'

# The README shows these files as they are, each in a fenced block of its language.
python3 - README.md c:examples/c/convert.c c:examples/c/dictionary.c \
  cmake:examples/cmake/CMakeLists.txt <<'EOF'
import sys

readme = open(sys.argv[1], encoding="utf-8").read()
for example in sys.argv[2:]:
    language, path = example.split(":", 1)
    block = "```" + language + "\n" + open(path, encoding="utf-8").read() + "```\n"
    if block not in readme:
        sys.exit(f"consumers: README.md does not quote {path} as it is")
EOF
echo "consumers: README.md quotes the examples as they are"
