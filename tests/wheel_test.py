"""Checks a wheel that python/make_wheel.py made, then installs it as its users would.

    python3 tests/wheel_test.py WHEEL [--objdump OBJDUMP] [PYTHON...]

The contents: the package's modules as python/namari holds them, py.typed, the library under the
name that the package loads, built for the wheel's platform, and the metadata: WHEEL with the tag
of the file's name, METADATA of the package's version, and RECORD naming every other file once
with its SHA-256 and size, itself with neither. With OBJDUMP (a DLL's), every DLL that the
library imports is Windows' own or in the wheel beside it.

Then, for each PYTHON: a fresh venv, with neither setuptools nor wheel, into which that Python's
pip installs the wheel (`pip install --no-index WHEEL`), and the package, imported in a directory
outside the source tree with neither NAMARI_LIBRARY nor LD_LIBRARY_PATH set, converts with the
library in the wheel.

Exits 77 (CTest: skipped) when a Python has no pip (Debian's python3-pip), except under CI=true.
The venvs have no pip of their own, so Debian's Python needs no python3-venv.
"""

from __future__ import annotations

import argparse
import base64
import csv
import hashlib
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

REPOSITORY = pathlib.Path(__file__).resolve().parents[1]
# What MinGW's namari.dll may import without carrying it: it links its C++ runtime in.
WINDOWS_DLLS = {"kernel32.dll", "msvcrt.dll"}
# Imported in the venv: where the package and the library it loaded are, and what it does.
INSTALLED = r"""
import importlib.metadata, os, sys, namari
package = os.path.dirname(os.path.realpath(namari.__file__))
assert package.startswith(os.path.realpath(sys.prefix) + os.sep), package
with open("/proc/self/maps") as maps:
    loaded = {line.split(None, 5)[-1].rstrip("\n") for line in maps if "libnamari" in line}
assert loaded == {os.path.join(package, "libnamari.so.1")}, loaded
assert namari.convert("わたしは、それでいいです。") == "うちは、ほいてええちや。"
assert namari.library_version() == namari.__version__ == importlib.metadata.version("namari")
print(sys.version.split()[0], namari.__version__)
"""


def fail(message: str) -> None:
    raise SystemExit(f"wheel_test: {message}")


def fields(text: str) -> dict[str, list[str]]:
    found: dict[str, list[str]] = {}
    for line in text.split("\n\n", 1)[0].splitlines():
        name, _, value = line.partition(": ")
        found.setdefault(name, []).append(value)
    return found


def check_record(archive: zipfile.ZipFile, info: str) -> None:
    record = archive.read(f"{info}/RECORD").decode("utf-8")
    rows = list(csv.reader(io.StringIO(record)))
    paths = [row[0] for row in rows]
    names = [name for name in archive.namelist() if not name.endswith("/")]
    twice = sorted({path for path in paths if paths.count(path) > 1})
    unlisted, absent = sorted(set(names) - set(paths)), sorted(set(paths) - set(names))
    if twice or unlisted or absent:
        fail(f"RECORD lists twice: {twice}; leaves out: {unlisted}; lists, not in the wheel: {absent}")
    for path, digest, size in rows:
        if path == f"{info}/RECORD":
            if (digest, size) != ("", ""):
                fail(f"RECORD gives itself a hash or size: {digest},{size}")
            continue
        data = archive.read(path)
        actual = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        if (digest, size) != (f"sha256={actual}", str(len(data))):
            fail(f"RECORD: {path},{digest},{size}; the file has sha256={actual},{len(data)}")


def check_machine(name: str, data: bytes, platform: str) -> None:
    if platform == "linux_x86_64":
        # ELF, 64-bit, e_machine EM_X86_64
        right = data[:5] == b"\x7fELF\x02" and data[18:20] == b"\x3e\x00"
    elif platform == "win_amd64":
        # MZ, the PE header where e_lfanew points, its machine IMAGE_FILE_MACHINE_AMD64
        header = int.from_bytes(data[0x3C:0x40], "little")
        right = data[:2] == b"MZ" and data[header : header + 6] == b"PE\0\0\x64\x86"
    else:
        fail(f"no check for the platform {platform}")
    if not right:
        fail(f"{name} is not a library for {platform}")


def check_imports(objdump: str, archive: zipfile.ZipFile, library: str, work: pathlib.Path):
    path = work / pathlib.PurePosixPath(library).name
    path.write_bytes(archive.read(library))
    dump = subprocess.run([objdump, "-p", str(path)], capture_output=True, text=True, check=True)
    imported = {name.lower() for name in re.findall(r"^\tDLL Name: (.+)$", dump.stdout, re.M)}
    beside = {pathlib.PurePosixPath(name).name.lower() for name in archive.namelist()}
    missing = imported - WINDOWS_DLLS - beside
    if not imported or missing:
        fail(f"{library} imports {sorted(imported)}; neither Windows nor the wheel has {missing}")


def check_contents(wheel: pathlib.Path, objdump: str | None, work: pathlib.Path) -> str:
    match = re.fullmatch(r"(namari)-([^-]+)-(py3-none-([^-]+))\.whl", wheel.name)
    if not match:
        fail(f"{wheel.name} is not named namari-VERSION-py3-none-PLATFORM.whl")
    name, version, tag, platform = match.groups()
    info = f"{name}-{version}.dist-info"
    library = "namari/namari.dll" if platform.startswith("win") else "namari/libnamari.so.1"
    source = REPOSITORY / "python"
    with zipfile.ZipFile(wheel) as archive:
        check_record(archive, info)
        package = {path.name for path in source.glob("namari/*.py")} | {"py.typed"}
        held = {n[len("namari/") :] for n in archive.namelist() if n.startswith("namari/")}
        if held != package | {library[len("namari/") :]}:
            fail(f"the package in the wheel holds {sorted(held)}")
        for module in package:
            if archive.read(f"namari/{module}") != (source / "namari" / module).read_bytes():
                fail(f"namari/{module} differs from python/namari/{module}")
        check_machine(library, archive.read(library), platform)
        if objdump:
            check_imports(objdump, archive, library, work)
        about = fields(archive.read(f"{info}/WHEEL").decode("utf-8"))
        if about.get("Tag") != [tag] or about.get("Root-Is-Purelib") != ["false"]:
            fail(f"WHEEL: tags {about.get('Tag')}, Root-Is-Purelib {about.get('Root-Is-Purelib')}")
        metadata = fields(archive.read(f"{info}/METADATA").decode("utf-8"))
        init = (source / "namari/__init__.py").read_text(encoding="utf-8")
        own = re.search(r'^__version__ = "(.+)"$', init, re.M).group(1)
        wanted = {"Name": [name], "Version": [own], "Requires-Python": [">=3.8"]}
        if any(metadata.get(field) != value for field, value in wanted.items()):
            fail(f"METADATA: {metadata}, not {wanted}")
    print(f"wheel_test: {wheel.name}: the package, {library} and a valid RECORD")
    return platform


def install(wheel: pathlib.Path, python: str, number: int, work: pathlib.Path) -> None:
    # No trace of a build tree or of another library: the wheel's own must be found.
    env = {key: value for key, value in os.environ.items() if not key.startswith("PYTHON")}
    for variable in ("NAMARI_LIBRARY", "LD_LIBRARY_PATH"):
        env.pop(variable, None)

    def run(*command):
        done = subprocess.run(command, env=env, cwd=work, capture_output=True, text=True)
        if done.returncode != 0:
            fail(f"{' '.join(map(str, command))}: exit status {done.returncode}\n{done.stderr}")
        return done.stdout

    # A venv of nothing but the package: no pip, setuptools or wheel. The Python's own pip
    # installs into it, run by the venv's interpreter (pip 22.3's --python).
    venv = work / f"venv{number}"
    inside = str(venv / "bin/python")
    if subprocess.run([python, "-m", "pip", "--version"], capture_output=True).returncode:
        print(f"wheel_test: {python} has no pip (python3-pip)")
        sys.exit(1 if os.environ.get("CI") == "true" else 77)
    run(python, "-m", "venv", "--without-pip", str(venv))
    pip = ("-m", "pip", "--python", inside, "install", "--no-index", "--quiet")
    run(python, *pip, "--disable-pip-version-check", str(wheel))
    absent = "import importlib.util as u; print([u.find_spec(n) for n in ('setuptools', 'wheel')])"
    if run(inside, "-I", "-c", absent) != "[None, None]\n":
        fail(f"{venv} has setuptools or wheel")
    version = run(inside, "-I", "-c", INSTALLED).split()[0]
    print(f"wheel_test: {python} (Python {version}): installs offline and converts")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("wheel", type=pathlib.Path)
    parser.add_argument("--objdump")
    parser.add_argument("pythons", nargs="*")
    arguments = parser.parse_args()
    wheel = arguments.wheel.resolve()
    with tempfile.TemporaryDirectory() as directory:
        work = pathlib.Path(directory).resolve()
        if work.is_relative_to(REPOSITORY):
            fail(f"the temporary directory {work} is inside the source tree")
        platform = check_contents(wheel, arguments.objdump, work)
        if arguments.pythons and platform != "linux_x86_64":
            fail(f"a {platform} wheel cannot be installed here")
        # Each Python once, by its own name for itself: python3 may be Debian's too.
        pythons = {}
        for python in arguments.pythons:
            if not shutil.which(python):
                print(f"wheel_test: there is no {python}")
                sys.exit(1 if os.environ.get("CI") == "true" else 77)
            found = subprocess.run(
                [python, "-c", "import sys; print(sys.executable)"],
                cwd=work,
                capture_output=True,
                text=True,
                check=True,
            )
            pythons.setdefault(os.path.realpath(found.stdout.strip()), python)
        for number, python in enumerate(pythons):
            install(wheel, python, number, work)


if __name__ == "__main__":
    main()
