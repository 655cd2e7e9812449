"""Dictionaries: texts, files, pairs and mappings, added to a dictionary in the library."""

from __future__ import annotations

import ctypes
import errno as _errno
import os
import re
from typing import Iterable, Mapping, Optional, Sequence, Tuple, Union

from . import _library
from ._conversion import Pair, _utf8
from ._errors import DictionaryError, _fail

_lib = _library.lib
_UTF8, _ERROR = _library.UTF8, _library.ERROR

#: What Converter takes as its dictionary: a dictionary text, a path to a dictionary file, pairs,
#: or a list of these.
DictionarySource = Union[
    str, "os.PathLike[str]", "os.PathLike[bytes]", Iterable[Pair], Mapping[str, str]
]


# A byte that begins a character of four bytes in UTF-8, one beyond the Basic Multilingual Plane,
# which UTF-16 holds as two surrogates. The functions that add to a dictionary tell whether what
# they added may hold one, in a phrase or a replacement, so that a converter knows when its output
# can hold none, and when no key of its can be read out of a str's own surrogates.
_FOUR_BYTE_LEAD = re.compile(b"[\xf0-\xf4]")


def _beyond_bmp(data: bytes) -> bool:
    return _FOUR_BYTE_LEAD.search(data) is not None


# What Converter and check say of a str that names a file: they take a str as dictionary text.
_FILE_NAME_HINT = "a str is dictionary text; pass pathlib.Path(...) for a file"


def _refuse_a_file_name(text: str) -> None:
    """Raises DictionaryError with the hint when text, refused as a dictionary text, is rather
    the name of a file (a file name holds no TAB)."""
    if "\t" not in text and os.path.isfile(text):
        raise DictionaryError(_FILE_NAME_HINT) from None


def _read(source: os.PathLike) -> Tuple[Union[str, bytes], bytes]:
    """The path of a dictionary file, and its bytes."""
    path = os.fspath(source)
    with open(path, "rb") as file:
        return path, file.read()


def _is_pair(item: object) -> bool:
    return isinstance(item, (tuple, list)) and len(item) == 2 and isinstance(item[0], str)


def _add_pair(dictionary: int, pair: Iterable[object]) -> bool:
    phrase, replacement = pair
    if not isinstance(phrase, str) or not isinstance(replacement, str):
        raise TypeError(
            f"namari: a pair is (phrase, replacement), two str, not ({type(phrase).__name__}, "
            f"{type(replacement).__name__})"
        )
    phrase_bytes, replacement_bytes = _utf8(phrase), _utf8(replacement)
    sizes = len(phrase_bytes), len(replacement_bytes)
    # The library's own reason, as every binding and the dictionary texts give it.
    reason = _lib.namari_pair_error(_UTF8, phrase_bytes, sizes[0], replacement_bytes, sizes[1])
    if reason is not None:
        raise DictionaryError(reason.decode("ascii"), pair=(phrase, replacement))
    if _lib.namari_dictionary_add(dictionary, phrase_bytes, sizes[0], replacement_bytes, sizes[1]):
        _fail("Converter")
    return _beyond_bmp(phrase_bytes) or _beyond_bmp(replacement_bytes)


def _load(dictionary: int, text: bytes, path: Optional[Union[str, bytes]]) -> bool:
    error = _library.LoadError()
    if _lib.namari_dictionary_load(dictionary, text, len(text), ctypes.byref(error)) == _ERROR:
        if ctypes.get_errno() == _errno.ENOMEM:
            _fail("Converter")
        reason = error.reason.decode("ascii") if error.reason else "invalid dictionary"
        raise DictionaryError(reason, line=error.line or None, path=path)
    return _beyond_bmp(text)


def _load_text(dictionary: int, text: str) -> bool:
    try:
        return _load(dictionary, _utf8(text), None)
    except DictionaryError:
        _refuse_a_file_name(text)
        raise


def _add_texts_or_pair(dictionary: int, texts: Sequence[str]) -> bool:
    """Adds two str that hold no TAB as dictionary texts; when they are not, they are a pair that
    was meant to go in a list."""
    beyond = False
    try:
        for text in texts:
            beyond |= _load_text(dictionary, text)
    except DictionaryError as error:
        if error.reason == _FILE_NAME_HINT:
            raise
        raise TypeError(f"namari: pairs go in a list: [{tuple(texts)!r}]") from None
    return beyond


def _add_source(dictionary: int, source: object, nested: bool) -> bool:
    """Adds source to dictionary; True when what it added may hold a character beyond the Basic
    Multilingual Plane."""
    if isinstance(source, str):
        return _load_text(dictionary, source)
    beyond = False
    if isinstance(source, os.PathLike):
        path, text = _read(source)
        beyond = _load(dictionary, text, path)
    elif isinstance(source, Mapping):
        for pair in source.items():
            beyond |= _add_pair(dictionary, pair)
    elif isinstance(source, (bytes, bytearray, memoryview)) or not hasattr(source, "__iter__"):
        raise TypeError(
            "namari: a dictionary is a dictionary text (str), a path (os.PathLike), "
            f"(phrase, replacement) pairs, or a list of these, not {type(source).__name__}"
        )
    elif (
        not nested
        and isinstance(source, (tuple, list))
        and len(source) == 2
        and all(isinstance(item, str) and "\t" not in item for item in source)
    ):
        beyond = _add_texts_or_pair(dictionary, source)
    else:
        for item in source:  # type: ignore[attr-defined]
            if _is_pair(item):
                beyond |= _add_pair(dictionary, item)
            elif nested:
                raise TypeError(f"namari: expected a (phrase, replacement) pair, not {item!r}")
            else:
                beyond |= _add_source(dictionary, item, True)
    return beyond
