#!/usr/bin/env bash
# Builds namari and runs every test: the release build (unit, end-to-end and fuzz-replay tests,
# manual page lint, the examples built against an installed tree, the Python wheel installed into
# fresh venvs), the Python package's tests on the build's library, the Debian packages checked by
# lintian and the Python one imported, the WebAssembly module with the npm package and its tests,
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the unit tests under
# ThreadSanitizer, the fuzzers for a bounded time, the format and static-analysis checks, and the
# Windows build, its wheel's contents and its library under wine.
#
# A stage whose tools are missing is skipped with a note saying what to install, except under CI
# (CI=true), where a missing tool fails the run. NAMARI_FUZZ_SECONDS sets each fuzzer's time.
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${NAMARI_FUZZ_SECONDS:-10}
skipped=()

stages=0
stage() {
  printf '\n=== %s\n' "$*"
  stages=$((stages + 1))
}

# have <stage> <command...>: true when every command is on PATH; otherwise skip or, in CI, fail.
have() {
  local what=$1 tool
  shift
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      if [[ ${CI:-} == true ]]; then
        echo "run-all: $what needs $tool, which is not installed" >&2
        exit 1
      fi
      skipped+=("$what (needs $tool)")
      return 1
    fi
  done
}

stage "release build and tests (g++)"
cmake --workflow --preset release

if have "Python package" pytest-3; then
  stage "Python package tests (pytest-3, on the release build's libnamari)"
  # No bytecode or cache is left in the source tree. Status 5, no tests collected, is a failure too.
  status=0
  NAMARI_LIBRARY=$PWD/build/release/phrases/libnamari.so.1 PYTHONDONTWRITEBYTECODE=1 \
    pytest-3 -p no:cacheprovider -q python || status=$?
  if ((status == 5)); then
    echo "run-all: pytest-3 found no tests in python/" >&2
    exit 1
  fi
  ((status == 0)) || exit "$status"
fi

if have "Debian packages" dpkg-shlibdeps lintian; then
  stage "Debian packages, checked by lintian"
  # Only the packages made now are checked, not ones left from an earlier version.
  rm -f build/release/packages/*.deb
  cpack --preset deb
  debs=(build/release/packages/*.deb)
  printf '%s\n' "${debs[@]}"
  if ((${#debs[@]} != 4)); then
    echo "run-all: cpack made ${#debs[@]} packages, not libnamari1, libnamari-dev, namari and" \
      "python3-namari" >&2
    exit 1
  fi
  # Any error or warning fails; informational tags are not printed.
  lintian --fail-on error,warning "${debs[@]}"
  # python3-namari unpacked beside libnamari1 imports and converts with the packaged library,
  # found by its SONAME.
  root=$(mktemp -d)
  for deb in build/release/packages/{libnamari1,python3-namari}_*.deb; do
    dpkg-deb -x "$deb" "$root"
  done
  env -u NAMARI_LIBRARY LD_LIBRARY_PATH="$(dirname "$(find "$root" -name libnamari.so.1)")" \
    PYTHONPATH="$root/usr/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c '
import namari, sys
assert namari.__file__.startswith(sys.argv[1]), namari.__file__
assert namari.convert("です") == "じゃ" and namari.library_version() == namari.__version__
' "$root"
  rm -rf "$root"
  echo "python3-namari imports from its package, on libnamari1's library"
fi

# wasi_libcxx: true when the wasm32 libc++ is installed; otherwise skip or, in CI, fail.
wasi_libcxx() {
  [[ -e /usr/lib/wasm32-wasi/libc++.a ]] && return
  if [[ ${CI:-} == true ]]; then
    echo "run-all: the WebAssembly build needs libc++-14-dev-wasm32, which is not installed" >&2
    exit 1
  fi
  skipped+=("WebAssembly build and npm package (needs libc++-14-dev-wasm32)")
  return 1
}

if have "WebAssembly build and npm package" clang wasm-ld node npm && wasi_libcxx; then
  stage "WebAssembly module, npm package and their tests (clang wasm32-wasi, node)"
  # The tests' own packages, from the lockfiles (the page's browser tests have their own); the
  # package itself has no dependencies.
  for dir in web web/site; do
    if [[ -f $dir/package-lock.json ]]; then
      (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    fi
  done
  # The package's conversion of the real text is compared with namari-utf8 of the release build.
  NAMARI_UTF8=$PWD/build/release/filter/namari-utf8 cmake --workflow --preset wasm
fi

if have "sanitizers and fuzzers" clang++; then
  stage "AddressSanitizer + UndefinedBehaviorSanitizer build and tests (clang++)"
  cmake --workflow --preset sanitize
  stage "fuzzers, ${fuzz_seconds}s each"
  bash fuzz/run-fuzzers.sh build/sanitize "$fuzz_seconds"
fi

if have "ThreadSanitizer" clang++; then
  stage "ThreadSanitizer build and unit tests (clang++)"
  cmake --workflow --preset tsan
fi

if have "format and static analysis" clang-format clang-tidy cppcheck; then
  stage "format, clang-tidy, cppcheck"
  bash tests/lint.sh build/release
fi

if have "Windows build under wine" x86_64-w64-mingw32-g++-posix wine; then
  stage "Windows build (MinGW-w64), its wheel, and end-to-end tests under wine"
  rm -f build/mingw/packages/*.zip build/mingw/python/*.whl
  cmake --workflow --preset mingw
  zips=(build/mingw/packages/*.zip)
  # No Python for Windows runs here: the wheel's contents are checked.
  python3 tests/wheel_test.py --objdump x86_64-w64-mingw32-objdump build/mingw/python/*.whl
  cmake --preset release -DNAMARI_WINDOWS_EXE="$PWD/build/mingw/filter/namari.exe" \
    -DNAMARI_WINDOWS_ZIP="$PWD/${zips[0]}" >/dev/null
  cmake --build --preset release
  ctest --preset wine
fi

if ((${#skipped[@]})); then
  printf '\nrun-all: skipped, tools missing:\n'
  printf '  %s\n' "${skipped[@]}"
  echo "  (apt-get install python3-pytest python3-pip dpkg-dev lintian clang libclang-rt-14-dev"
  echo "   clang-tidy cppcheck g++-mingw-w64-x86-64-posix wine lld wasi-libc libc++-14-dev-wasm32"
  echo "   libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 binaryen nodejs npm)"
fi
echo
# Any failure has already stopped the script (set -e), so every stage that started has passed.
echo "stages: $stages passed, 0 failed"
