"""Conversion: str to the library's UTF-16 (or UTF-8) and back, and the calls that convert a whole
text, find its matches and list a dictionary's pairs."""

from __future__ import annotations

import bisect
import codecs
import ctypes
import re
import sys
import threading
from typing import Any, Callable, List, NamedTuple, Optional, Tuple, Union

from . import _library
from ._errors import _fail

_lib = _library.lib
_UTF8, _CP932, _ERROR = _library.UTF8, _library.CP932, _library.ERROR

Pair = Tuple[str, str]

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
# A long str of two-byte characters (_convert_two_byte) is converted whole, from its own units into
# the str returned. Any other long str is converted a piece at a time, each piece but the last
# ending at a line end, which no phrase spans: the conversions of the pieces, joined, are the
# text's. A piece of this many characters or a little more takes memory that the next one reuses,
# where the whole text at once would take fresh pages for its UTF-16, for the conversion and for
# its decoding, the first and the last faulted in while the GIL is held: on a virtual machine they
# cost several times the conversion itself. Each piece lets the GIL go once, while the library
# converts it: pieces of 32 Ki characters made two threads wait on each other's hand-overs (two
# halves of 13 MB at once took 0.6-0.85 of the time of one after the other; pieces of 128 Ki,
# 0.58-0.77), and are no faster alone.
_PIECE = 1 << 17
# Each thread converts its pieces into a room of its own, kept from one piece to the next, so that
# no piece pays for a fresh one, zeroed with the GIL held; a room for more than a few pieces'
# conversion is not kept.
_KEPT_ROOM = 4 * _PIECE
_ROOM = threading.local()
# The library's UTF-16 is in the machine's byte order. Python encodes and decodes it with little
# more than a copy, where UTF-8 costs it several times the library's conversion.
_UTF16 = "utf-16-le" if sys.byteorder == "little" else "utf-16-be"
_decode_utf16 = codecs.utf_16_le_decode if sys.byteorder == "little" else codecs.utf_16_be_decode
# The characters that take two units in UTF-16, and one index in a str.
_ASTRAL = re.compile("[\U00010000-\U0010ffff]")


class Match(NamedTuple):
    """A phrase that the conversion replaces.

    start and end are indices into the str converted (code points), so that
    text[start:end] == original.
    """

    start: int
    end: int
    original: str
    replacement: str


def _utf8(text: str) -> bytes:
    # Lone surrogates become the three bytes each that UTF-8 would give a code point there. The
    # library sees bytes that form no character, which pass through and begin no phrase, and they
    # come back as the same surrogates.
    return text.encode("utf-8", "surrogatepass")


def _from_utf8(data: Union[bytes, memoryview]) -> str:
    return codecs.utf_8_decode(data, "surrogatepass", True)[0]


def _from_utf16(data: Union[bytes, memoryview]) -> str:
    return _decode_utf16(data, "strict", True)[0]


def _units_decoder() -> Optional[Callable[[memoryview], str]]:
    """What makes the str of UTF-16 units that hold no surrogate, or None where Python's C API
    cannot be called.

    Each unit is then a character of its own, so PyUnicode_FromKindAndData takes them as a str
    of two-byte characters does, with a copy: about a seventh of the time of the UTF-16 codec,
    which looks at every unit for surrogates, and all of it with the GIL held.
    """
    try:
        make = ctypes.pythonapi.PyUnicode_FromKindAndData
    except AttributeError:  # not CPython
        return None
    make.restype = ctypes.py_object
    make.argtypes = (ctypes.c_int, ctypes.c_void_p, ctypes.c_ssize_t)
    two_byte_kind = 2  # PyUnicode_2BYTE_KIND

    def decode(units: memoryview) -> str:
        if not units:
            return ""
        return make(two_byte_kind, _address(units), len(units) >> 1)

    return decode


_from_units = _units_decoder()
# Below this many units the codec is the quicker: a ctypes call costs about 0.6 us.
_UNITS_FOR_KIND = 1 << 12


def _two_byte_reader() -> Optional[Callable[[str], Optional[int]]]:
    """What gives the address of a str's own characters where it keeps them as two-byte units,
    as CPython keeps a str whose greatest character is in the Basic Multilingual Plane but above
    U+00FF (most Japanese and Chinese text); None where that cannot be told.

    CPython keeps such a str's characters right after its header, and tells their width in the
    header's state bits, behind the object's own fields, the length and the hash. Both places
    are taken from what this Python says of its own objects, and checked on strs of every width
    before they are trusted.
    """
    if sys.implementation.name != "cpython":
        return None
    state_at = object.__basicsize__ + 2 * ctypes.sizeof(ctypes.c_ssize_t)
    # Made at run time, so that it is no constant, and nothing is cached beside its characters.
    probe = "".join(("\u3042", "\u3044" * 15))
    data_at = sys.getsizeof(probe) - 2 * (len(probe) + 1)
    state_of = ctypes.c_uint32.from_address

    def two_byte(text: str) -> Optional[int]:
        if type(text) is not str:
            return None
        # The kind (2 for two-byte units), compact (its characters after its header), ASCII.
        if state_of(id(text) + state_at).value >> 2 & 0b11111 != 0b01010:
            return None
        return id(text) + data_at

    widths = (("a", False), ("\u00e9", False), ("\u3042", True), ("\U0001f600", False))
    for character, wide in widths:
        if (two_byte("".join((character, character * 8))) is not None) != wide:
            return None
    address = two_byte(probe)
    if address is None or ctypes.string_at(address, 2 * len(probe)) != probe.encode(_UTF16):
        return None
    return two_byte


def _str_maker(
    two_byte: Callable[[str], Optional[int]],
) -> Optional[Tuple[Callable[[int], Tuple[Any, int]], Callable[[Any, int], str]]]:
    """What makes a str of two-byte units to be written (and the address of its units), and what
    gives it its final length; None where Python's C API cannot be called.

    The library writes a long conversion straight into the str that is returned, with the GIL
    let go: no room of its own to decode from, nor a copy to make with the GIL held.
    """
    try:
        new = ctypes.pythonapi.PyUnicode_New
        resize = ctypes.pythonapi.PyUnicode_Resize
    except AttributeError:
        return None
    new.restype = ctypes.py_object
    new.argtypes = (ctypes.c_ssize_t, ctypes.c_uint32)
    resize.restype = ctypes.c_int
    resize.argtypes = (ctypes.POINTER(ctypes.py_object), ctypes.c_ssize_t)

    def make(units: int) -> Tuple[Any, int]:
        # Held by the ctypes object alone, so that resizing it is done in place.
        made = ctypes.py_object(new(units, 0xFFFF))
        address = two_byte(made.value)
        if address is None:
            raise MemoryError  # never: a str of two-byte units is made
        return made, address

    def finish(made: Any, units: int) -> str:
        if resize(ctypes.byref(made), units) != 0:
            raise MemoryError
        return made.value

    return make, finish


_two_byte_units = _two_byte_reader()
_made_str = _str_maker(_two_byte_units) if _two_byte_units is not None else None


def _convert_two_byte(dictionary: int, text: str, units: int) -> str:
    """The conversion of text, a str whose two-byte units start at the address units, when the
    dictionary holds no character beyond the Basic Multilingual Plane.

    Its units then convert as the UTF-8 of its code points does, even where they hold
    surrogates: a lone one passes through and breaks phrases as its bytes do in UTF-8, and a high
    one and a low one side by side, read as one character, make one that no key holds. The units
    of the conversion come back as the same code points.
    """
    assert _made_str is not None
    make, finish = _made_str
    size = len(text)
    capacity = size + (size >> _GROWTH_GUESS_SHIFT) + _GROWTH_GUESS_SLACK
    while True:
        made, out = make(capacity)
        length = _lib.namari_convert_utf16_with(dictionary, units, size, out, capacity)
        if length == _ERROR:
            _fail("convert")
        if length <= capacity:
            break
        capacity = length
    if length == 0:
        return ""
    converted = finish(made, length)
    # A conversion that kept no character above U+00FF is made anew, as a str of one-byte units
    # must be. The encoding stops at the first character above it, in most texts near the start.
    try:
        narrow = converted.encode("latin-1")
    except UnicodeEncodeError:
        return converted
    return narrow.decode("latin-1")


def _utf16(text: str) -> Optional[bytes]:
    """text in UTF-16, or None when it holds surrogates.

    A str may hold surrogates as code points of their own. In UTF-16 a high one and a low one
    side by side would read as one character, and come back as one; such a text goes through
    UTF-8, where each stays a code point of its own (see _utf8).
    """
    try:
        return text.encode(_UTF16)
    except UnicodeEncodeError:
        return None


def _address(buffer: Union[bytearray, memoryview]) -> int:
    return ctypes.addressof(ctypes.c_char.from_buffer(buffer))


def _convert(dictionary: int, data: bytes, unit: int = 1, reuse: bool = False) -> memoryview:
    """The conversion of data: bytes in the dictionary's encoding or, with unit 2, UTF-16.

    With reuse, the conversion of a long text may stand in the thread's own room, which the
    thread's next conversion overwrites.
    """
    convert = _lib.namari_convert_utf16_with if unit == 2 else _lib.namari_convert_with
    size = len(data) // unit  # in units, as is every length given to the library
    if len(data) <= _SHORT_TEXT:
        capacity = 1 << (2 * size + _GROWTH_GUESS_SLACK).bit_length()
        room = _ROOMS.get(capacity * unit)
        if room is None:
            room = _ROOMS[capacity * unit] = ctypes.c_char * (capacity * unit)
        short = room()
        length = convert(dictionary, data, size, short, capacity)
        if length <= capacity:
            return memoryview(short).cast("B")[: length * unit]
    else:
        capacity = size + (size >> _GROWTH_GUESS_SHIFT) + _GROWTH_GUESS_SLACK
        out = getattr(_ROOM, "out", None) if reuse else None
        if out is None or len(out) < capacity * unit:
            out = bytearray(capacity * unit)
            if reuse and capacity <= _KEPT_ROOM:
                _ROOM.out = out
        length = convert(dictionary, data, size, _address(out), capacity)
        if length <= capacity:
            return memoryview(out)[: length * unit]
    if length == _ERROR:
        _fail("convert")
    out = bytearray(length * unit)
    convert(dictionary, data, size, _address(out), length)
    return memoryview(out)


def _convert_text(dictionary: int, text: str, within_bmp: bool = False) -> str:
    """The conversion of text; within_bmp when no pair of the dictionary holds a character
    beyond the Basic Multilingual Plane."""
    size = len(text)
    if within_bmp and size >= _UNITS_FOR_KIND and _two_byte_units and _made_str:
        units = _two_byte_units(text)
        if units is not None:
            return _convert_two_byte(dictionary, text, units)
    if size <= 2 * _PIECE:
        return _convert_piece(dictionary, text, within_bmp)
    pieces = []
    start = 0
    while start < size:
        end = text.find("\n", start + _PIECE) + 1 or size
        pieces.append(_convert_piece(dictionary, text[start:end], within_bmp))
        start = end
    return "".join(pieces)


def _convert_piece(dictionary: int, text: str, within_bmp: bool) -> str:
    data = _utf16(text)
    if data is None:
        return _from_utf8(_convert(dictionary, _utf8(text), reuse=True))
    converted = _convert(dictionary, data, 2, reuse=True)
    # A text of as many units as characters holds no surrogate pair, nor, having gone into
    # UTF-16, a surrogate of its own: nor then its conversion, when no replacement holds one.
    if (
        within_bmp
        and _from_units is not None
        and len(converted) >= 2 * _UNITS_FOR_KIND
        and len(data) >> 1 == len(text)
    ):
        return _from_units(converted)
    return _from_utf16(converted)


def _string_at(address: Optional[int], length: int, cache: dict, decode: Callable) -> str:
    # A dictionary's replacements are few and recur: each is decoded once per call.
    key = (address, length)
    text = cache.get(key)
    if text is None:
        text = cache[key] = decode(ctypes.string_at(address, length)) if length else ""
    return text


def _utf8_places(data: bytes, text: str) -> Optional[Callable[[int], int]]:
    """What turns offsets in data, text in UTF-8, into indices in text, taken in order; None
    when they are the same."""
    if len(data) == len(text):  # ASCII: a byte is a code point
        return None
    leads = data.translate(_LEADS)
    at = index = 0

    def place(offset: int) -> int:
        nonlocal at, index
        index += leads.count(1, at, offset)
        at = offset
        return index

    return place


def _utf16_places(data: bytes, text: str) -> Optional[Callable[[int], int]]:
    """What turns offsets in data, text in UTF-16, into indices in text; None when they are the
    same."""
    if len(data) >> 1 == len(text):  # no character outside the Basic Multilingual Plane
        return None
    # Where each character of two units begins, in units.
    pairs = [match.start() + count for count, match in enumerate(_ASTRAL.finditer(text))]
    return lambda offset: offset - bisect.bisect_left(pairs, offset)


def _matches(dictionary: int, text: str) -> List[Match]:
    data = _utf16(text)
    if data is None:
        data = _utf8(text)
        next_match, unit, decode = _lib.namari_next_match_with, 1, _from_utf8
        place = _utf8_places(data, text)
    else:
        next_match, unit, decode = _lib.namari_next_match_utf16_with, 2, _from_utf16
        place = _utf16_places(data, text)
    size = len(data) // unit
    match = _library.MatchStruct()
    found = ctypes.byref(match)
    make = tuple.__new__
    result = []
    replacements: dict = {}
    at = 0  # the end of the last match, in units
    while True:
        status = next_match(dictionary, data, size, at, found)
        if status != 1:
            break
        offset = match.offset
        at = offset + match.length
        if place is None:
            start, end = offset, at
        else:
            start, end = place(offset), place(at)
        replacement = _string_at(
            match.replacement, match.replacement_length * unit, replacements, decode
        )
        result.append(make(Match, (start, end, text[start:end], replacement)))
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
