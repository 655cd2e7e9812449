"""A converter's handles on its dictionaries in the library, which live as long as a call uses
them."""

from __future__ import annotations

import ctypes
import errno as _errno
import threading
from typing import List, Optional, Tuple

from . import _library
from ._conversion import Pair, _phrases
from ._errors import _fail

_lib = _library.lib
_UTF8, _CP932 = _library.UTF8, _library.CP932


class _Dictionaries:
    """A converter's dictionaries in the library: the UTF-8 one and, made when first needed, the
    code page 932 one. They are freed once the converter is closed and no call uses them."""

    def __init__(self, utf8: int, owned: bool, builtin: bool, within_bmp: bool) -> None:
        self._lock = threading.Lock()
        # No pair holds a character beyond the Basic Multilingual Plane.
        self.within_bmp = within_bmp
        self._users = 0
        self._closed = False
        self._owned = [utf8] if owned else []
        self._builtin = builtin
        self.utf8 = utf8
        self._cp932: Optional[int] = None
        self._unencodable: List[Pair] = []

    def acquire(self) -> int:
        with self._lock:
            if self._closed:
                raise ValueError("namari: the converter is closed")
            self._users += 1
        return self.utf8

    def release(self) -> None:
        with self._lock:
            self._users -= 1
            if self._closed and self._users == 0:
                self._free()

    def close(self) -> None:
        with self._lock:
            if not self._closed:
                self._closed = True
                if self._users == 0:
                    self._free()

    @property
    def closed(self) -> bool:
        return self._closed

    def _free(self) -> None:
        for dictionary in self._owned:
            _lib.namari_dictionary_free(dictionary)
        self._owned = []

    def cp932(self) -> Tuple[int, List[Pair]]:
        """The code page 932 dictionary and the pairs left out of it; only while acquired."""
        with self._lock:
            if self._cp932 is None:
                self._cp932 = self._make_cp932()
            return self._cp932, self._unencodable

    def _make_cp932(self) -> int:
        if not self._owned:  # the built-in pairs alone
            return _lib.namari_builtin(_CP932)
        # The built-in pairs that the UTF-8 dictionary still holds unchanged are taken as the
        # library has them in code page 932; every other pair is encoded by Python's cp932 codec.
        builtin = dict(_phrases(_lib.namari_builtin(_UTF8))) if self._builtin else {}
        left_out = []
        encoded = []
        for pair in _phrases(self.utf8):
            phrase, replacement = pair
            if builtin.get(phrase) == replacement:
                continue
            try:
                phrase_bytes = phrase.encode("cp932")
                replacement_bytes = replacement.encode("cp932")
            except UnicodeEncodeError:
                left_out.append(pair)
                continue
            encoded.append(
                (phrase_bytes.decode("cp932") == phrase, phrase_bytes, replacement_bytes, pair)
            )
        # The codec writes a few characters alike (〜 U+301C and ～ U+FF5E are both 81 60). Such
        # bytes stand for the character they decode to, so its pair is added last and wins.
        encoded.sort(key=lambda item: item[0])
        winners = {}
        dictionary = _lib.namari_dictionary_new(
            _CP932, _library.DICTIONARY_BUILTIN if self._builtin else 0
        )
        if not dictionary:
            _fail("Converter")
        self._owned.append(dictionary)
        for _, phrase_bytes, replacement_bytes, pair in encoded:
            status = _lib.namari_dictionary_add(
                dictionary,
                phrase_bytes,
                len(phrase_bytes),
                replacement_bytes,
                len(replacement_bytes),
            )
            if status != 0:
                if ctypes.get_errno() == _errno.ENOMEM:
                    _fail("Converter")
                # Characters that cp932 writes as a lone lead byte (U+0080, U+F8F1-U+F8F3).
                left_out.append(pair)
                continue
            if phrase_bytes in winners:
                left_out.append(winners[phrase_bytes])
            winners[phrase_bytes] = pair
        order = {pair: index for index, pair in enumerate(_phrases(self.utf8))}
        self._unencodable = sorted(left_out, key=order.__getitem__)
        return dictionary


class _BuiltinDictionaries(_Dictionaries):
    """The built-in pairs, which are never freed: no call needs counting."""

    def acquire(self) -> int:
        if self._closed:
            raise ValueError("namari: the converter is closed")
        return self.utf8

    def release(self) -> None:
        pass
