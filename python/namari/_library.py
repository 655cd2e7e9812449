"""Loads libnamari and declares the C functions that the package calls.

Every pointer that the library hands out is declared as c_void_p, so that ctypes never turns one
into a bytes object that stops at the first NUL; lengths travel beside them.
"""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys

UTF8 = 1
CP932 = 2
DICTIONARY_BUILTIN = 1
ERROR = ctypes.c_size_t(-1).value

# The first version that converts UTF-16 text.
MINIMUM_VERSION = (1, 4)
_INSTALL = "install libnamari {}.{} or later".format(*MINIMUM_VERSION)

if sys.platform == "win32":
    _SONAME = "namari.dll"
elif sys.platform == "darwin":
    _SONAME = "libnamari.1.dylib"
else:
    _SONAME = "libnamari.so.1"


class LoadError(ctypes.Structure):
    _fields_ = [("line", ctypes.c_size_t), ("reason", ctypes.c_char_p)]


class FindingStruct(ctypes.Structure):
    _fields_ = [("line", ctypes.c_size_t), ("reason", ctypes.c_char_p), ("warning", ctypes.c_int)]


# namari_match, and namari_match_utf16 too: the same fields, in units of the text.
class MatchStruct(ctypes.Structure):
    _fields_ = [
        ("offset", ctypes.c_size_t),
        ("length", ctypes.c_size_t),
        ("replacement", ctypes.c_void_p),
        ("replacement_length", ctypes.c_size_t),
    ]


class PhraseStruct(ctypes.Structure):
    _fields_ = [
        ("from_", ctypes.c_void_p),
        ("from_length", ctypes.c_size_t),
        ("to", ctypes.c_void_p),
        ("to_length", ctypes.c_size_t),
    ]


def _candidates() -> list[str]:
    # A wheel's own library first, next to this module: the one built with this code. A
    # NAMARI_LIBRARY left set for a build tree or for other programs does not replace it.
    bundled = os.path.join(os.path.dirname(os.path.abspath(__file__)), _SONAME)
    first = [bundled] if os.path.isfile(bundled) else []
    named = os.environ.get("NAMARI_LIBRARY")
    if named:
        # A library named on purpose is the only other one tried: falling back to yet another
        # would test or use a library other than the one asked for.
        return first + [named]
    # The SONAME first: the system's loader finds it as it would for a C program. find_library
    # then covers what the loader does not search by itself (PATH for a DLL on Windows).
    found = ctypes.util.find_library("namari")
    return first + [_SONAME] + ([found] if found and found != _SONAME else [])


def _load() -> ctypes.CDLL:
    failures = []
    for name in _candidates():
        try:
            return ctypes.CDLL(name, use_errno=True)
        except OSError as error:
            failures.append(f"{name}: {error}")
    how = (
        f"{_INSTALL} (the Debian package libnamari1, or `cmake --install` of namari), or set "
        "NAMARI_LIBRARY to the library's path"
    )
    raise ImportError(f"namari: cannot load libnamari ({'; '.join(failures)}); {how}")


def _declare(lib: ctypes.CDLL) -> None:
    c_int, c_uint, c_size_t = ctypes.c_int, ctypes.c_uint, ctypes.c_size_t
    c_void_p, c_char_p = ctypes.c_void_p, ctypes.c_char_p
    size_p, void_pp = ctypes.POINTER(c_size_t), ctypes.POINTER(c_void_p)
    signatures = {
        "namari_builtin": (c_void_p, [c_int]),
        "namari_dictionary_new": (c_void_p, [c_int, c_uint]),
        "namari_dictionary_add": (c_int, [c_void_p, c_char_p, c_size_t, c_char_p, c_size_t]),
        "namari_dictionary_load": (
            c_size_t,
            [c_void_p, c_char_p, c_size_t, ctypes.POINTER(LoadError)],
        ),
        "namari_pair_error": (c_char_p, [c_int, c_char_p, c_size_t, c_char_p, c_size_t]),
        "namari_dictionary_free": (None, [c_void_p]),
        "namari_convert_with": (c_size_t, [c_void_p, c_char_p, c_size_t, c_void_p, c_size_t]),
        "namari_max_converted_size_with": (c_size_t, [c_void_p, c_size_t]),
        "namari_stream_new_with": (c_void_p, [c_void_p]),
        "namari_stream_max_held_with": (c_size_t, [c_void_p]),
        "namari_stream_convert": (
            c_size_t,
            [c_void_p, ctypes.POINTER(c_char_p), size_p, void_pp, size_p],
        ),
        "namari_stream_free": (None, [c_void_p]),
        "namari_next_match_with": (
            c_int,
            [c_void_p, c_char_p, c_size_t, c_size_t, ctypes.POINTER(MatchStruct)],
        ),
        # The text as bytes, or as the address of a str's own units.
        "namari_convert_utf16_with": (
            c_size_t,
            [c_void_p, c_void_p, c_size_t, c_void_p, c_size_t],
        ),
        "namari_stream_new_utf16_with": (c_void_p, [c_void_p]),
        "namari_stream_max_held_utf16_with": (c_size_t, [c_void_p]),
        "namari_max_converted_size_utf16_with": (c_size_t, [c_void_p, c_size_t]),
        "namari_stream_convert_utf16": (
            c_size_t,
            [c_void_p, ctypes.POINTER(c_char_p), size_p, void_pp, size_p],
        ),
        "namari_stream_free_utf16": (None, [c_void_p]),
        "namari_next_match_utf16_with": (
            c_int,
            [c_void_p, c_char_p, c_size_t, c_size_t, ctypes.POINTER(MatchStruct)],
        ),
        "namari_phrase_count_with": (c_size_t, [c_void_p]),
        "namari_phrase_at_with": (c_int, [c_void_p, c_size_t, ctypes.POINTER(PhraseStruct)]),
        "namari_check": (c_void_p, [c_int, c_char_p, c_size_t]),
        "namari_findings_count": (c_size_t, [c_void_p]),
        "namari_finding_at": (c_int, [c_void_p, c_size_t, ctypes.POINTER(FindingStruct)]),
        "namari_findings_free": (None, [c_void_p]),
    }
    for name, (restype, argtypes) in signatures.items():
        try:
            function = getattr(lib, name)
        except AttributeError:
            raise ImportError(
                f"namari: {lib._name} has no {name}: {_INSTALL}"
            ) from None
        function.restype = restype
        function.argtypes = argtypes


lib = _load()
lib.namari_version.restype = ctypes.c_char_p
lib.namari_version.argtypes = []
version: str = lib.namari_version().decode("ascii")
if tuple(int(part) for part in version.split(".")[:2]) < MINIMUM_VERSION:
    raise ImportError(f"namari: {lib._name} is libnamari {version}; {_INSTALL}")
_declare(lib)


def library_version() -> str:
    """The version of the libnamari in use, e.g. "1.4.0"."""
    return version
