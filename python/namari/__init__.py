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
Converter has the same methods over a dictionary of your own. Every conversion releases the GIL,
so threads converting at once run in parallel, with one converter or several.

libnamari is found as the system's loader finds it (libnamari.so.1, namari.dll on Windows), or
where the environment variable NAMARI_LIBRARY points.
"""

from __future__ import annotations

import codecs
import ctypes
import errno as _errno
import os
import threading
import weakref
from typing import Iterable, Iterator, List, Mapping, NamedTuple, Optional, Tuple, Union

from . import _library

__version__ = "1.2.0"

__all__ = [
    "Converter",
    "DictionaryError",
    "Match",
    "convert",
    "convert_bytes",
    "convert_stream",
    "library_version",
    "matches",
    "phrases",
]

_lib = _library.lib
_UTF8, _CP932, _ERROR = _library.UTF8, _library.CP932, _library.ERROR

Pair = Tuple[str, str]
#: What Converter takes as its dictionary: a dictionary text, a path to a dictionary file, pairs,
#: or a list of these.
DictionarySource = Union[
    str, "os.PathLike[str]", "os.PathLike[bytes]", Iterable[Pair], Mapping[str, str]
]

# Room for the conversion of a whole text is guessed first: enough for the usual text, whose
# phrases grow it by a sixth or so (the real text of the benchmarks by 17%). Only a text that
# grows more is converted again with exact room. Room for the worst case, 10/3 of the text, costs
# more than a second conversion on a large text: every page of it is zeroed or faulted in.
_GROWTH_GUESS_SHIFT = 2
_GROWTH_GUESS_SLACK = 64
# A short text, the common case, is converted into a ctypes array, the cheapest room to make; its
# size is a power of two, so that ctypes makes (and keeps) few array types.
_SHORT_TEXT = 1 << 14
_ROOMS: dict = {}
# 1 for each byte that begins a code point in UTF-8 (or in the bytes of a surrogate), 0 for the
# continuation bytes: counted, they turn offsets in bytes into indices in code points.
_LEADS = bytes(0 if 0x80 <= byte < 0xC0 else 1 for byte in range(256))


class Match(NamedTuple):
    """A phrase that the conversion replaces.

    start and end are indices into the str converted (code points), so that
    text[start:end] == original.
    """

    start: int
    end: int
    original: str
    replacement: str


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
        pair: Optional[Pair] = None,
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


def library_version() -> str:
    """The version of the libnamari in use, e.g. "1.2.0"."""
    return _library.version


def _fail(function: str) -> None:
    code = ctypes.get_errno()
    if code == _errno.ENOMEM:
        raise MemoryError(f"namari: {function}: out of memory")
    raise OSError(code, f"namari: {function} failed: {os.strerror(code)}")


def _text_type_error(function: str, text: object) -> TypeError:
    return TypeError(f"namari: {function} takes a str, not {type(text).__name__}")


def _utf8(text: str) -> bytes:
    # Lone surrogates become the three bytes each that UTF-8 would give a code point there. The
    # library sees bytes that form no character, which pass through and begin no phrase, and they
    # come back as the same surrogates.
    return text.encode("utf-8", "surrogatepass")


def _from_utf8(data: Union[bytes, memoryview]) -> str:
    return codecs.utf_8_decode(data, "surrogatepass", True)[0]


def _address(buffer: bytearray) -> int:
    return ctypes.addressof(ctypes.c_char.from_buffer(buffer))


def _convert(dictionary: int, data: bytes) -> memoryview:
    size = len(data)
    if size <= _SHORT_TEXT:
        capacity = 1 << (2 * size + _GROWTH_GUESS_SLACK).bit_length()
        room = _ROOMS.get(capacity)
        if room is None:
            room = _ROOMS[capacity] = ctypes.c_char * capacity
        short = room()
        length = _lib.namari_convert_with(dictionary, data, size, short, capacity)
        if length <= capacity:
            return memoryview(short).cast("B")[:length]
    else:
        capacity = size + (size >> _GROWTH_GUESS_SHIFT) + _GROWTH_GUESS_SLACK
        out = bytearray(capacity)
        length = _lib.namari_convert_with(dictionary, data, size, _address(out), capacity)
        if length <= capacity:
            return memoryview(out)[:length]
    if length == _ERROR:
        _fail("convert")
    out = bytearray(length)
    _lib.namari_convert_with(dictionary, data, size, _address(out), length)
    return memoryview(out)


def _string_at(address: Optional[int], length: int, cache: dict) -> str:
    # A dictionary's replacements are few and recur: each is decoded once per call.
    key = (address, length)
    text = cache.get(key)
    if text is None:
        text = cache[key] = _from_utf8(ctypes.string_at(address, length)) if length else ""
    return text


def _matches(dictionary: int, text: str) -> List[Match]:
    data = _utf8(text)
    size = len(data)
    leads = data.translate(_LEADS) if size != len(text) else None
    match = _library.MatchStruct()
    found = ctypes.byref(match)
    next_match = _lib.namari_next_match_with
    make = tuple.__new__
    result = []
    replacements: dict = {}
    at = start_at = 0  # the end of the last match, in bytes and in code points
    while True:
        status = next_match(dictionary, data, size, at, found)
        if status != 1:
            break
        offset, length = match.offset, match.length
        if leads is None:  # ASCII: a byte is a code point
            start, end = offset, offset + length
        else:
            start = start_at + leads.count(1, at, offset)
            end = start + leads.count(1, offset, offset + length)
        replacement = _string_at(match.replacement, match.replacement_length, replacements)
        result.append(make(Match, (start, end, text[start:end], replacement)))
        at, start_at = offset + length, end
    if status != 0:
        _fail("matches")
    return result


def _phrases(dictionary: int) -> List[Pair]:
    count = _lib.namari_phrase_count_with(dictionary)
    if count == _ERROR:
        _fail("phrases")
    phrase = _library.PhraseStruct()
    found = ctypes.byref(phrase)
    result = []
    for index in range(count):
        if _lib.namari_phrase_at_with(dictionary, index, found) != 0:
            _fail("phrases")
        result.append(
            (
                _from_utf8(ctypes.string_at(phrase.from_, phrase.from_length)),
                _from_utf8(ctypes.string_at(phrase.to, phrase.to_length))
                if phrase.to_length
                else "",
            )
        )
    return result


def _encoding(name: object) -> int:
    """The library's encoding for an encoding's name, as convert_bytes takes them."""
    if not isinstance(name, str):
        raise TypeError(f"namari: encoding must be a str, not {type(name).__name__}")
    # Names that the web's TextDecoder gives code page 932 and Python's codecs do not know.
    if name.strip().lower() in ("windows-31j", "windows_31j", "x-sjis"):
        return _CP932
    try:
        canonical = codecs.lookup(name).name
    except LookupError:
        canonical = None
    if canonical == "utf-8":
        return _UTF8
    # Python's shift_jis is JIS X 0208 alone; Shift_JIS as it is written on Windows, and as the
    # library reads it, is code page 932, so the names of both mean code page 932 here.
    if canonical in ("cp932", "shift_jis"):
        return _CP932
    raise ValueError(
        f'namari: unknown encoding {name!r}: namari converts UTF-8 ("utf-8") and Shift_JIS as '
        'code page 932 ("cp932", "shift_jis")'
    )


def _as_bytes(data: object) -> bytes:
    if isinstance(data, bytes):
        return data
    if isinstance(data, str):
        raise TypeError("namari: convert_bytes takes bytes; convert takes a str")
    try:
        view = memoryview(data)  # type: ignore[arg-type]
    except TypeError:
        raise TypeError(
            f"namari: convert_bytes takes bytes, bytearray or memoryview, not {type(data).__name__}"
        ) from None
    # A copy: a bytearray changed by another thread during the conversion must not change it.
    return view.tobytes()


class _Dictionaries:
    """A converter's dictionaries in the library: the UTF-8 one and, made when first needed, the
    code page 932 one. They are freed once the converter is closed and no call uses them."""

    def __init__(self, utf8: int, owned: bool, builtin: bool) -> None:
        self._lock = threading.Lock()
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


def _pair_error(phrase: str, replacement: str) -> Optional[str]:
    if not phrase:
        return "the phrase is empty"
    for character, name in (("\r", "a CR"), ("\n", "an LF"), ("\0", "a NUL")):
        if character in phrase:
            return f"the phrase holds {name}"
    for text, name in ((phrase, "phrase"), (replacement, "replacement")):
        try:
            text.encode("utf-8")
        except UnicodeEncodeError:
            return f"the {name} holds a lone surrogate"
    return None


def _is_pair(item: object) -> bool:
    return isinstance(item, (tuple, list)) and len(item) == 2 and isinstance(item[0], str)


def _add_pair(dictionary: int, pair: Iterable[object]) -> None:
    phrase, replacement = pair
    if not isinstance(phrase, str) or not isinstance(replacement, str):
        raise TypeError(
            f"namari: a pair is (phrase, replacement), two str, not ({type(phrase).__name__}, "
            f"{type(replacement).__name__})"
        )
    reason = _pair_error(phrase, replacement)
    if reason is None:
        phrase_bytes, replacement_bytes = _utf8(phrase), _utf8(replacement)
        status = _lib.namari_dictionary_add(
            dictionary, phrase_bytes, len(phrase_bytes), replacement_bytes, len(replacement_bytes)
        )
        if status == 0:
            return
        if ctypes.get_errno() == _errno.ENOMEM:
            _fail("Converter")
        reason = "the library does not take this pair"
    raise DictionaryError(reason, pair=(phrase, replacement))


def _load(dictionary: int, text: bytes, path: Optional[Union[str, bytes]]) -> None:
    error = _library.LoadError()
    if _lib.namari_dictionary_load(dictionary, text, len(text), ctypes.byref(error)) == _ERROR:
        if ctypes.get_errno() == _errno.ENOMEM:
            _fail("Converter")
        reason = error.reason.decode("ascii") if error.reason else "invalid dictionary"
        raise DictionaryError(reason, line=error.line or None, path=path)


def _add_source(dictionary: int, source: object, nested: bool) -> None:
    if isinstance(source, str):
        _load(dictionary, _utf8(source), None)
    elif isinstance(source, os.PathLike):
        path = os.fspath(source)
        with open(path, "rb") as file:
            _load(dictionary, file.read(), path)
    elif isinstance(source, Mapping):
        for pair in source.items():
            _add_pair(dictionary, pair)
    elif isinstance(source, (bytes, bytearray, memoryview)) or not hasattr(source, "__iter__"):
        raise TypeError(
            "namari: a dictionary is a dictionary text (str), a path (os.PathLike), "
            f"(phrase, replacement) pairs, or a list of these, not {type(source).__name__}"
        )
    else:
        for item in source:  # type: ignore[attr-defined]
            if _is_pair(item):
                _add_pair(dictionary, item)
            elif nested:
                raise TypeError(f"namari: expected a (phrase, replacement) pair, not {item!r}")
            else:
                _add_source(dictionary, item, True)


class Converter:
    """A converter with a dictionary of your own.

    dictionary is added, in order, to the built-in pairs (or, with builtin=False, to none):

    - a str: a dictionary text, one pair a line, the phrase, a TAB, and the replacement, which is
      the rest of the line and may be empty (the phrase is deleted); empty lines and lines that
      begin with "#" are skipped;
    - an os.PathLike: a dictionary file in that format, in UTF-8 (a str is never taken as a path);
    - (phrase, replacement) pairs, or a mapping of phrases to replacements; a replacement may
      hold any characters;
    - a list of any of these.

    A phrase added again replaces the earlier pair, so a pair can override a built-in one, and
    ("X", "X") keeps X as it is, shorter phrases inside it included.

        >>> with namari.Converter("ほんま\\tほんに\\n") as converter:
        ...     converter.convert("ほんまです")
        'ほんにじゃ'

    Raises DictionaryError for a wrong line or pair (nothing of the dictionary is used), OSError
    for a file that cannot be read, and TypeError for anything else.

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
            handle = _BuiltinDictionaries(_lib.namari_builtin(_UTF8), owned=False, builtin=True)
        else:
            made = _lib.namari_dictionary_new(_UTF8, _library.DICTIONARY_BUILTIN if builtin else 0)
            if not made:
                _fail("Converter")
            try:
                if dictionary is not None:
                    _add_source(made, dictionary, False)
                # The index is made now, so that a lack of memory shows here, not in a conversion.
                if _lib.namari_phrase_count_with(made) == _ERROR:
                    _fail("Converter")
            except BaseException:
                _lib.namari_dictionary_free(made)
                raise
            handle = _Dictionaries(made, owned=True, builtin=builtin)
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
            return _from_utf8(_convert(dictionary, _utf8(text)))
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


def _stream(dictionaries: _Dictionaries, chunks: Iterable[str]) -> Iterator[str]:
    dictionary = dictionaries.acquire()
    stream = None
    try:
        stream = _lib.namari_stream_new_with(dictionary)
        if not stream:
            _fail("convert_stream")
        held = _lib.namari_stream_max_held_with(dictionary)
        room = bytearray(_lib.namari_max_converted_size_with(dictionary, held))
        address = _address(room)
        fits = 0  # the longest chunk known to fit the room
        # The library writes whole characters, but a surrogate passes through as three bytes of no
        # character, which room cut short could split: the decoder keeps such a tail for later.
        decode = codecs.getincrementaldecoder("utf-8")("surrogatepass").decode
        # The arguments of namari_stream_convert, made once: a chunk costs few objects.
        source, left = ctypes.c_char_p(), ctypes.c_size_t()
        out, out_left = ctypes.c_void_p(), ctypes.c_size_t()
        source_ref, left_ref = ctypes.byref(source), ctypes.byref(left)
        out_ref, out_left_ref = ctypes.byref(out), ctypes.byref(out_left)
        convert = _lib.namari_stream_convert

        def feed(ending: bool) -> str:
            """Converts what source and left hold, or with ending the end of the text."""
            nonlocal room, address
            pieces = []
            while True:
                out.value, out_left.value = address, len(room)
                status = convert(
                    stream, None if ending else source_ref, left_ref, out_ref, out_left_ref
                )
                written = len(room) - out_left.value
                pieces.append(decode(memoryview(room)[:written], ending and status == 0))
                if status == 0:
                    return "".join(pieces)
                if ctypes.get_errno() != _errno.E2BIG:
                    _fail("convert_stream")
                # Not expected with the room given; had it happened, it is only slower.
                room.extend(bytes(len(room)))
                address = _address(room)

        for chunk in chunks:
            if not isinstance(chunk, str):
                raise _text_type_error("convert_stream", chunk)
            data = _utf8(chunk)
            if len(data) > fits:
                # With this much room one call takes the whole chunk.
                needed = _lib.namari_max_converted_size_with(dictionary, len(data) + held)
                if needed == _ERROR:
                    _fail("convert_stream")
                if needed > len(room):
                    room = bytearray(needed)
                    address = _address(room)
                fits = len(data)
            source.value, left.value = data, len(data)
            text = feed(False)
            if text:
                yield text
        text = feed(True)
        if text:
            yield text
    finally:
        _lib.namari_stream_free(stream)
        dictionaries.release()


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
