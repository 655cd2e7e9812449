"""Rewrite Japanese text from standard written forms into a colloquial regional dialect.

At each character the longest phrase of the dictionary that begins there is replaced, and
everything else passes through unchanged: the 147 built-in phrase pairs, or dictionaries of your
own (see Converter). This is the namari library, libnamari, called through ctypes.

    >>> import namari
    >>> namari.convert("わたしは、それでいいです。")
    'うちは、ほいてええちや。'

The rules, the same as the namari-utf8 program's:

- Line ends (LF, CR LF) stay as they are, and phrases never span them. The end of a line stops a
  phrase as any other character does: the longest phrase that fits inside the line is replaced.
- Characters outside the dictionary, lone CRs, NULs and lone surrogates pass through unchanged,
  begin no phrase and break a phrase they stand in.

Functions: convert, convert_bytes, matches, convert_stream and phrases use the built-in pairs;
Converter has the same methods over a dictionary of your own, and check reports every mistake
in one. Every conversion releases the GIL, so threads converting at once run in parallel, with
one converter or several.

libnamari is the package's own where it has one (a wheel's, next to this module) and it loads;
otherwise the one that the environment variable NAMARI_LIBRARY names or, without it, the one
that the system's loader finds (libnamari.so.1, namari.dll on Windows).
"""

from __future__ import annotations

from ._check import Finding, check
from ._conversion import Match
from ._converter import Converter, convert, convert_bytes, convert_stream, matches, phrases
from ._errors import DictionaryError
from ._library import library_version

# Names for annotations: a (phrase, replacement) pair, and what Converter takes as its dictionary.
from ._conversion import Pair as Pair  # noqa: F401
from ._dictionary import DictionarySource as DictionarySource  # noqa: F401

__version__ = "1.4.0"

__all__ = [
    "Converter",
    "DictionaryError",
    "Finding",
    "Match",
    "check",
    "convert",
    "convert_bytes",
    "convert_stream",
    "library_version",
    "matches",
    "phrases",
]

# The public names are the package's own: their reprs, pydoc and doctest name namari, not the
# module inside it that holds them.
for _name in __all__:
    globals()[_name].__module__ = __name__
del _name
