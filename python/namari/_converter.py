"""Converter, and the functions that convert with the built-in pairs."""

from __future__ import annotations

import weakref
from typing import Iterable, Iterator, List, Optional, Union

from . import _library
from ._conversion import (
    Match,
    Pair,
    _as_bytes,
    _convert,
    _convert_text,
    _encoding,
    _matches,
    _phrases,
)
from ._dictionary import DictionarySource, _add_source
from ._errors import _fail, _text_type_error
from ._handles import _BuiltinDictionaries, _Dictionaries
from ._stream import _stream

_lib = _library.lib
_UTF8, _CP932, _ERROR = _library.UTF8, _library.CP932, _library.ERROR


class Converter:
    """A converter with a dictionary of your own.

    dictionary is added, in order, to the built-in pairs (or, with builtin=False, to none):

    - a str: a dictionary text, one pair a line, the phrase, a TAB, and the replacement, which is
      the rest of the line and may be empty (the phrase's text is removed from the output);
      empty lines and lines that begin with "#" are skipped;
    - an os.PathLike: a dictionary file in that format, in UTF-8 (a str is never taken as a path:
      a str that fails to load and names a file raises DictionaryError saying so);
    - (phrase, replacement) pairs, or a mapping of phrases to replacements; a replacement may
      hold any characters;
    - a list of any of these (one pair too goes in a list: [("きみ", "おまん")]).

    A phrase added again replaces the earlier pair, so a pair can override a built-in one, and
    ("X", "X") keeps X as it is, shorter phrases inside it included.

        >>> with namari.Converter("ほんま\\tほんに\\n") as converter:
        ...     converter.convert("ほんまです")
        'ほんにじゃ'

    Raises DictionaryError for a wrong line or pair (nothing of the dictionary is used; check
    reports every wrong line at once), OSError for a file that cannot be read, and TypeError for
    anything else.

    The dictionary lives in the library until close(), the end of a with block, or the
    converter's collection. Any number of threads may convert with one converter at once; after
    close(), every method raises ValueError.
    """

    def __init__(
        self,
        dictionary: Optional[Union[DictionarySource, List[DictionarySource]]] = None,
        *,
        builtin: bool = True,
    ) -> None:
        builtin = bool(builtin)
        if dictionary is None and builtin:
            # The built-in pairs are Japanese, all in the Basic Multilingual Plane.
            handle = _BuiltinDictionaries(
                _lib.namari_builtin(_UTF8), owned=False, builtin=True, within_bmp=True
            )
        else:
            made = _lib.namari_dictionary_new(_UTF8, _library.DICTIONARY_BUILTIN if builtin else 0)
            if not made:
                _fail("Converter")
            beyond_bmp = False
            try:
                if dictionary is not None:
                    beyond_bmp = _add_source(made, dictionary, False)
                # The index is made now, so that a lack of memory shows here, not in a conversion.
                if _lib.namari_phrase_count_with(made) == _ERROR:
                    _fail("Converter")
            except BaseException:
                _lib.namari_dictionary_free(made)
                raise
            handle = _Dictionaries(made, owned=True, builtin=builtin, within_bmp=not beyond_bmp)
        self._dictionaries = handle
        self._finalizer = weakref.finalize(self, handle.close)

    def close(self) -> None:
        """Frees the dictionary now; a stream or call still using it keeps it until it ends."""
        self._finalizer()

    @property
    def closed(self) -> bool:
        """True once close() has been called."""
        return self._dictionaries.closed

    def __enter__(self) -> Converter:
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.close()

    def __repr__(self) -> str:
        if self.closed:
            return "<namari.Converter, closed>"
        dictionaries = self._dictionaries
        dictionary = dictionaries.acquire()
        try:
            count = _lib.namari_phrase_count_with(dictionary)
        finally:
            dictionaries.release()
        return f"<namari.Converter of {count} pairs>"

    def convert(self, text: str) -> str:
        """The conversion of text."""
        if not isinstance(text, str):
            raise _text_type_error("convert", text)
        dictionaries = self._dictionaries
        dictionary = dictionaries.acquire()
        try:
            return _convert_text(dictionary, text, dictionaries.within_bmp)
        finally:
            dictionaries.release()

    def convert_bytes(
        self, data: Union[bytes, bytearray, memoryview], encoding: str = "utf-8"
    ) -> bytes:
        """The conversion of text in bytes, byte for byte as the library converts it.

        encoding is "utf-8" or "cp932" (Shift_JIS as Windows code page 932), or another name that
        Python gives either ("utf8", "ms932", ...). As on the web, "shift_jis", "sjis" and
        "windows-31j" also mean code page 932, although Python's own shift_jis codec differs from
        it. Bytes that form no character pass through unchanged, so a file comes back in its own
        encoding with nothing else changed. Raises ValueError for any other encoding.

        In code page 932 the dictionary's pairs are encoded with Python's cp932 codec; the pairs
        that it cannot hold are left out there (see unencodable).
        """
        code = _encoding(encoding)
        data = _as_bytes(data)
        dictionaries = self._dictionaries
        dictionary = dictionaries.acquire()
        try:
            if code == _CP932:
                dictionary = dictionaries.cp932()[0]
            return _convert(dictionary, data).tobytes()
        finally:
            dictionaries.release()

    def matches(self, text: str) -> List[Match]:
        """The phrases that convert replaces in text, in order.

        Replacing each of them gives exactly what convert gives; start and end are indices into
        text, so that text[start:end] == original.
        """
        if not isinstance(text, str):
            raise _text_type_error("matches", text)
        dictionaries = self._dictionaries
        dictionary = dictionaries.acquire()
        try:
            return _matches(dictionary, text)
        finally:
            dictionaries.release()

    def phrases(self) -> List[Pair]:
        """The dictionary's (phrase, replacement) pairs, by the phrases' code points."""
        dictionaries = self._dictionaries
        dictionary = dictionaries.acquire()
        try:
            return _phrases(dictionary)
        finally:
            dictionaries.release()

    def unencodable(self, encoding: str = "cp932") -> List[Pair]:
        """The pairs of the dictionary that convert_bytes leaves out in that encoding.

        For code page 932: pairs with characters that Python's cp932 codec cannot encode, and of
        two phrases that it writes alike, the one that the bytes do not decode to. None in UTF-8.
        """
        code = _encoding(encoding)
        dictionaries = self._dictionaries
        dictionaries.acquire()
        try:
            return list(dictionaries.cp932()[1]) if code == _CP932 else []
        finally:
            dictionaries.release()

    def convert_stream(self, chunks: Iterable[str]) -> Iterator[str]:
        """The conversion of a text that comes in pieces, yielded as it goes.

        The text may be cut anywhere, even inside a phrase; what is yielded joins into what
        convert gives for the whole text. A line is never held whole: only the last few characters,
        whose conversion depends on what follows, wait for the next chunk. The pieces yielded need
        not line up with the chunks, and none is empty.

            >>> "".join(namari.convert_stream(["わた", "しは", "、それで"]))
            'うちは、ほいて'
        """
        if self._dictionaries.closed:
            raise ValueError("namari: the converter is closed")
        return _stream(self._dictionaries, chunks)


_builtin = Converter()


def convert(text: str) -> str:
    """The conversion of text with the built-in pairs.

    >>> namari.convert("です\\r\\nいいです。")
    'じゃ\\r\\nええちや。'
    """
    return _builtin.convert(text)


def convert_bytes(data: Union[bytes, bytearray, memoryview], encoding: str = "utf-8") -> bytes:
    """The conversion of text in bytes with the built-in pairs, byte for byte as the library
    converts it.

    encoding is "utf-8" or "cp932" (Shift_JIS as Windows code page 932), or another name that
    Python gives either ("utf8", "ms932", ...). As on the web, "shift_jis", "sjis" and
    "windows-31j" also mean code page 932, although Python's own shift_jis codec differs from it.
    Bytes that form no character pass through unchanged, so a file comes back in its own encoding
    with nothing else changed. Raises ValueError for any other encoding.

        >>> namari.convert_bytes(b"\\x82\\xc5\\x82\\xb7", "shift_jis")
        b'\\x82\\xb6\\x82\\xe1'
    """
    return _builtin.convert_bytes(data, encoding)


def matches(text: str) -> List[Match]:
    """The phrases that convert replaces in text, in order, with their places in text.

    >>> namari.matches("😀わたしは")
    [Match(start=1, end=4, original='わたし', replacement='うち')]
    """
    return _builtin.matches(text)


def convert_stream(chunks: Iterable[str]) -> Iterator[str]:
    """The conversion of a text that comes in pieces, with the built-in pairs (see
    Converter.convert_stream).

        >>> "".join(namari.convert_stream(["わた", "しは"]))
        'うちは'
    """
    return _builtin.convert_stream(chunks)


def phrases() -> List[Pair]:
    """The built-in (phrase, replacement) pairs, by the phrases' code points."""
    return _builtin.phrases()
