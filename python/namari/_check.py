"""check: every finding of the library's checker in a dictionary text or file."""

from __future__ import annotations

import ctypes
import os
from typing import List, NamedTuple, Union

from . import _library
from ._conversion import _utf8
from ._dictionary import _read, _refuse_a_file_name
from ._errors import _fail

_lib = _library.lib


class Finding(NamedTuple):
    """What check found at a line of a dictionary.

    line is the 1-based line, 0 for the text as a whole; reason says what is wrong, in a short
    English text; warning is False for an error (a line that loading refuses) and True for a line
    that loads but most likely does not do what was meant.
    """

    line: int
    reason: str
    warning: bool


def check(
    source: Union[str, bytes, bytearray, memoryview, "os.PathLike[str]", "os.PathLike[bytes]"],
) -> List[Finding]:
    """Every finding in a dictionary, in line order: none for a good one.

    source is a dictionary text (a str, or bytes as a file holds them) or the path of a dictionary
    file (an os.PathLike), read as Converter reads them. Errors are exactly the lines that
    Converter refuses, with its reasons; bytes that look like UTF-16 or Shift_JIS say so in the
    first error. Warnings: a space or an ideographic space beside the TAB or at the end of the line,
    a TAB in the replacement, a phrase given again (the later line wins), a text with no pair.

        >>> for finding in namari.check("ほんま \\tほんに\\nあほ\\n"):
        ...     print(finding)
        Finding(line=1, reason='a space before the TAB belongs to the phrase', warning=True)
        Finding(line=2, reason='no TAB between the phrase and the replacement', warning=False)

    Raises OSError for a file that cannot be read, DictionaryError for a str that names a file
    (pass a pathlib.Path), and TypeError for anything else.
    """
    if isinstance(source, str):
        data = _utf8(source)
    elif isinstance(source, (bytes, bytearray, memoryview)):
        data = source if isinstance(source, bytes) else bytes(source)
    elif isinstance(source, os.PathLike):
        data = _read(source)[1]
    else:
        raise TypeError(
            "namari: check takes a dictionary text (str or bytes) or a path (os.PathLike), not "
            f"{type(source).__name__}"
        )
    findings = _lib.namari_check(_library.UTF8, data, len(data))
    if not findings:
        _fail("check")
    try:
        found = _library.FindingStruct()
        result = []
        for index in range(_lib.namari_findings_count(findings)):
            if _lib.namari_finding_at(findings, index, ctypes.byref(found)) != 0:
                _fail("check")
            result.append(Finding(found.line, found.reason.decode("utf-8"), bool(found.warning)))
    finally:
        _lib.namari_findings_free(findings)
    if isinstance(source, str) and any(not finding.warning for finding in result):
        _refuse_a_file_name(source)
    return result
