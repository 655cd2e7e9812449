"""Makes a wheel of the namari package with libnamari inside, with Python's standard library alone.

    python3 python/make_wheel.py LIBRARY PLATFORM OUTPUT-DIRECTORY [VERSION]

LIBRARY is the shared library, stripped, that goes into the package directory under the name
that the package loads first (libnamari.so.1, namari.dll); PLATFORM is the wheel's platform tag
(linux_x86_64, win_amd64). The package is pure Python over ctypes, so the wheel serves every
Python 3 of that platform: py3-none-PLATFORM. VERSION, when given, must be the package's own.
The wheel is written as namari-VERSION-py3-none-PLATFORM.whl; its name is printed.

The metadata come from pyproject.toml, the long description from README.md. The archive is the
same for the same files: its entries are in a fixed order with a fixed date.
"""

from __future__ import annotations

import base64
import hashlib
import pathlib
import re
import sys
import tomllib
import zipfile

HERE = pathlib.Path(__file__).resolve().parent
# The earliest date a zip can hold: the archive does not change with the time it was made.
DATE = (1980, 1, 1, 0, 0, 0)


def library_name(platform: str) -> str:
    return "namari.dll" if platform.startswith("win") else "libnamari.so.1"


def metadata(project: dict, version: str) -> str:
    fields = [
        ("Metadata-Version", "2.1"),
        ("Name", project["name"]),
        ("Version", version),
        ("Summary", project["description"]),
        ("Keywords", ",".join(project["keywords"])),
        ("License", project["license"]["text"]),
        *(("Classifier", classifier) for classifier in project["classifiers"]),
        ("Requires-Python", project["requires-python"]),
        ("License-File", "LICENSE"),
        ("Description-Content-Type", "text/markdown"),
    ]
    readme = (HERE / project["readme"]).read_text(encoding="utf-8")
    return "".join(f"{name}: {value}\n" for name, value in fields) + "\n" + readme


def record_line(path: str, data: bytes) -> str:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{path},sha256={digest},{len(data)}\n"


def make(library: pathlib.Path, platform: str, output: pathlib.Path, version: str | None) -> str:
    project = tomllib.loads((HERE / "pyproject.toml").read_text(encoding="utf-8"))["project"]
    init = (HERE / "namari/__init__.py").read_text(encoding="utf-8")
    own = re.search(r'^__version__ = "(.+)"$', init, re.M).group(1)
    if version is not None and version != own:
        raise SystemExit(f"make_wheel: the package is version {own}, not {version}")
    name, tag = project["name"], f"py3-none-{platform}"
    info = f"{name}-{own}.dist-info"

    # (path in the wheel, bytes, executable): the package, its library, then the metadata.
    package = sorted(HERE.glob("namari/*.py")) + [HERE / "namari/py.typed"]
    files = [(f"namari/{path.name}", path.read_bytes(), False) for path in package]
    files.append((f"namari/{library_name(platform)}", library.read_bytes(), True))
    # Not purelib: the library makes it a platform's package, installed into platlib.
    wheel = "Wheel-Version: 1.0\nGenerator: namari make_wheel.py\nRoot-Is-Purelib: false\n"
    files += [
        (f"{info}/METADATA", metadata(project, own).encode(), False),
        (f"{info}/WHEEL", f"{wheel}Tag: {tag}\n".encode(), False),
        (f"{info}/top_level.txt", b"namari\n", False),
        (f"{info}/LICENSE", (HERE.parent / "LICENSE").read_bytes(), False),
    ]
    record = "".join(record_line(path, data) for path, data, _ in files) + f"{info}/RECORD,,\n"
    files.append((f"{info}/RECORD", record.encode(), False))

    output.mkdir(parents=True, exist_ok=True)
    target = output / f"{name}-{own}-{tag}.whl"
    partial = target.with_suffix(".partial")
    with zipfile.ZipFile(partial, "w") as archive:
        for path, data, executable in files:
            entry = zipfile.ZipInfo(path, DATE)
            entry.external_attr = (0o100755 if executable else 0o100644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(entry, data, compresslevel=9)
    partial.replace(target)
    return str(target)


if __name__ == "__main__":
    if len(sys.argv) not in (4, 5):
        raise SystemExit(f"usage: {sys.argv[0]} LIBRARY PLATFORM OUTPUT-DIRECTORY [VERSION]")
    library, platform, output = pathlib.Path(sys.argv[1]), sys.argv[2], pathlib.Path(sys.argv[3])
    print(make(library, platform, output, sys.argv[4] if len(sys.argv) == 5 else None))
