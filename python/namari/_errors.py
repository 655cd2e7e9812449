"""Errors: what the package raises for a wrong dictionary, and for a call that the library fails."""

from __future__ import annotations

import ctypes
import errno as _errno
import os
from typing import Optional, Tuple, Union


class DictionaryError(ValueError):
    """A dictionary that cannot be used: nothing of it is used.

    reason says what is wrong. line is the 1-based number of the wrong line of a dictionary text or
    file, path the file's path (as a str or bytes, for a file), and pair the (phrase, replacement)
    given as a pair; each is None where it does not apply.
    """

    def __init__(
        self,
        reason: str,
        *,
        line: Optional[int] = None,
        path: Optional[Union[str, bytes]] = None,
        pair: Optional[Tuple[str, str]] = None,
    ) -> None:
        self.reason = reason
        self.line = line
        self.path = path
        self.pair = pair
        if pair is not None:
            where = f"pair {pair!r}"
        elif path is not None:
            where = f"{os.fsdecode(path)}:{line}" if line else os.fsdecode(path)
        else:
            where = f"line {line}" if line else "dictionary"
        super().__init__(f"{where}: {reason}")


def _fail(function: str) -> None:
    code = ctypes.get_errno()
    if code == _errno.ENOMEM:
        raise MemoryError(f"namari: {function}: out of memory")
    raise OSError(code, f"namari: {function} failed: {os.strerror(code)}")


def _text_type_error(function: str, text: object) -> TypeError:
    return TypeError(f"namari: {function} takes a str, not {type(text).__name__}")
