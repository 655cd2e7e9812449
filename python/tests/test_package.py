"""The package as users get it: its version, its documentation and examples, pip install from the
repository, and the message when libnamari cannot be found."""

import doctest
import os
import pathlib
import pydoc
import re
import shutil
import subprocess
import sys

import pytest

import namari

PACKAGE = pathlib.Path(__file__).resolve().parents[1]
REPOSITORY = PACKAGE.parent


def test_version_is_the_library_version():
    header = (REPOSITORY / "include/namari/namari.h").read_text(encoding="utf-8")
    assert namari.__version__ == re.search(r'#define NAMARI_VERSION "(.*)"', header).group(1)
    assert namari.library_version() == namari.__version__


def test_the_examples_in_the_docstrings():
    globs = {"namari": namari}
    finder = doctest.DocTestFinder()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    tests = [test for test in finder.find(namari, globs=globs) if test.examples]
    assert len(tests) >= 6
    for test in tests:
        runner.run(test)
    assert runner.failures == 0


def test_the_readme_example():
    readme = (REPOSITORY / "README.md").read_text(encoding="utf-8")
    part = readme.split("\n## From Python\n", 1)[1].split("\n## ", 1)[0]
    blocks = re.findall(r"```python\n(.*?)```\n", part, re.S)
    assert blocks, "README.md: no python block under From Python"
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    for number, block in enumerate(blocks):
        runner.run(parser.get_doctest(block, {}, f"README.md, block {number + 1}", "README.md", 0))
    assert runner.failures == 0
    for name in namari.__all__:
        if not name[0].isupper():
            assert f"namari.{name}(" in part or f"{name}(" in part, f"README.md shows no {name}"


def test_help_shows_every_public_name():
    text = pydoc.render_doc(namari, renderer=pydoc.plaintext)
    for name in namari.__all__:
        assert name in text
        assert getattr(namari, name).__doc__, name
    for method in [
        "convert",
        "convert_bytes",
        "matches",
        "phrases",
        "unencodable",
        "convert_stream",
        "close",
    ]:
        assert getattr(namari.Converter, method).__doc__, method
    assert (
        "code page 932" in namari.convert_bytes.__doc__
        and "shift_jis codec differs" in " ".join(namari.convert_bytes.__doc__.split())
    )


def test_pip_install_offline(tmp_path):
    pip = subprocess.run([sys.executable, "-m", "pip", "--version"], capture_output=True)
    if pip.returncode != 0:
        pytest.skip("pip is not installed (python3-pip)")
    source = tmp_path / "source"
    shutil.copytree(
        PACKAGE,
        source,
        ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info", "tests"),
    )
    target = tmp_path / "target"
    subprocess.run(
        [
            sys.executable,
            "-m",
            "pip",
            "install",
            "--quiet",
            "--no-index",
            "--no-build-isolation",
            "--no-deps",
            "--disable-pip-version-check",
            "--target",
            str(target),
            str(source),
        ],
        check=True,
    )
    assert (target / "namari/py.typed").is_file()
    modules = sorted(path.name for path in (PACKAGE / "namari").glob("*.py"))
    assert "_library.py" in modules
    assert sorted(path.name for path in (target / "namari").glob("*.py")) == modules
    metadata = next(target.glob("namari-*.dist-info/METADATA")).read_text(encoding="utf-8")
    assert f"Version: {namari.__version__}\n" in metadata
    imported = subprocess.run(
        [sys.executable, "-c", "import namari; print(namari.__file__, namari.convert('です'))"],
        env={**os.environ, "PYTHONPATH": str(target)},
        cwd=tmp_path,
        capture_output=True,
        encoding="utf-8",
        check=True,
    )
    assert imported.stdout == f"{target / 'namari/__init__.py'} じゃ\n"


def test_no_library_is_an_import_error_that_says_what_to_install(tmp_path):
    missing = tmp_path / "libnamari.so.1"
    found = subprocess.run(
        [sys.executable, "-c", "import namari"],
        env={**os.environ, "PYTHONPATH": str(PACKAGE), "NAMARI_LIBRARY": str(missing)},
        capture_output=True,
        encoding="utf-8",
    )
    assert found.returncode == 1
    assert "ImportError: namari: cannot load libnamari" in found.stderr
    assert (
        str(missing) in found.stderr
        and "libnamari1" in found.stderr
        and "NAMARI_LIBRARY" in found.stderr
    )



def _loaded_library() -> pathlib.Path:
    maps = pathlib.Path("/proc/self/maps")
    if not maps.is_file():
        pytest.skip("no /proc/self/maps to find the loaded libnamari in")
    lines = maps.read_text().splitlines()
    paths = {line.split(None, 5)[-1] for line in lines if "libnamari" in line}
    assert len(paths) == 1, paths
    return pathlib.Path(paths.pop())


@pytest.mark.parametrize(
    "bundled, named, loaded",
    [
        # A wheel's own library wins over a NAMARI_LIBRARY left set, even one that is missing.
        ("library", "missing", "bundled"),
        # One that does not load, say for want of a newer C++ runtime, gives way to the named one.
        ("not a library", "library", "named"),
    ],
)
def test_the_package_prefers_its_own_library(tmp_path, bundled, named, loaded):
    library, name = _loaded_library(), namari._library._SONAME
    shutil.copytree(PACKAGE / "namari", tmp_path / "namari", ignore=shutil.ignore_patterns("*.pyc"))
    paths = {"bundled": tmp_path / "namari" / name, "named": tmp_path / "named" / name}
    paths["named"].parent.mkdir()
    for where, what in (("bundled", bundled), ("named", named)):
        if what == "library":
            shutil.copy(library, paths[where])
        elif what == "not a library":
            paths[where].write_bytes(b"not a library\n")
    script = "import namari; print(namari._library.lib._name, namari.convert('です'))"
    found = subprocess.run(
        [sys.executable, "-c", script],
        env={**os.environ, "PYTHONPATH": str(tmp_path), "NAMARI_LIBRARY": str(paths["named"])},
        cwd=tmp_path,
        capture_output=True,
        encoding="utf-8",
    )
    assert (found.stdout, found.stderr) == (f"{paths[loaded]} じゃ\n", "")
