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
