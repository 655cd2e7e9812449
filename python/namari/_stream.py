"""Streams: the conversion of a text that comes in pieces."""

from __future__ import annotations

import ctypes
import errno as _errno
import re
from typing import Iterable, Iterator

from . import _library
from ._errors import _fail, _text_type_error
from ._conversion import _UTF16, _address, _decode_utf16 as _decode
from ._handles import _Dictionaries

_lib = _library.lib
_ERROR = _library.ERROR
# A str's surrogates, each a code point of its own, which a chunk is split at (see _stream).
_SURROGATE = re.compile("([\ud800-\udfff])")


def _stream(dictionaries: _Dictionaries, chunks: Iterable[str]) -> Iterator[str]:
    """The chunks converted through the library's UTF-16 stream, which Python encodes and decodes
    with little more than a copy.

    A str may hold surrogates as code points of their own, which in UTF-16 a high one and a low one
    side by side would make one character. They never reach the library: a surrogate, like a line
    end, begins no phrase and stops any phrase before it, so the text before it converts as a text
    that ends there (the stream is ended), and it passes through as it is.
    """
    dictionary = dictionaries.acquire()
    stream = None
    try:
        stream = _lib.namari_stream_new_utf16_with(dictionary)
        if not stream:
            _fail("convert_stream")
        held = _lib.namari_stream_max_held_utf16_with(dictionary)
        units = _lib.namari_max_converted_size_utf16_with(dictionary, held)
        room = bytearray(2 * units)
        address = _address(room)
        fits = 0  # the most units of a chunk known to fit the room
        # A call may stop between the two units of a character outside the Basic Multilingual
        # Plane: the high surrogate at the end waits for the next call's output.
        carry = b""
        # The arguments of namari_stream_convert_utf16, made once, and the function without the
        # checks of its declared arguments, which cost a short chunk a tenth of its time or more.
        source, left = ctypes.c_char_p(), ctypes.c_size_t()
        out, out_left = ctypes.c_void_p(), ctypes.c_size_t()
        source_ref, left_ref = ctypes.byref(source), ctypes.byref(left)
        out_ref, out_left_ref = ctypes.byref(out), ctypes.byref(out_left)
        convert = _lib["namari_stream_convert_utf16"]
        convert.restype = ctypes.c_size_t
        handle = ctypes.c_void_p(stream)

        def grow(size: int) -> None:
            """Makes room for a chunk of size units and what waits before it."""
            nonlocal room, address, fits, units
            needed = _lib.namari_max_converted_size_utf16_with(dictionary, size + held)
            if needed == _ERROR:
                _fail("convert_stream")
            if needed > units:
                units = needed
                room = bytearray(2 * units)
                address = _address(room)
            fits = size

        def drain(status: int, ending: bool) -> str:
            """The text that the call just made wrote, and that of the calls that go on from where
            it stopped with E2BIG; with ending, the calls end the text."""
            nonlocal room, address, units, carry
            pieces = []
            while True:
                output = memoryview(room)[: 2 * (units - out_left.value)]
                if carry:
                    output, carry = carry + output, b""
                text, taken = _decode(output, "strict", ending and status == 0)
                if taken < len(output):
                    carry = bytes(output[taken:])
                pieces.append(text)
                if status == 0:
                    return "".join(pieces)
                if ctypes.get_errno() != _errno.E2BIG:
                    _fail("convert_stream")
                # Not expected with the room given; had it happened, it is only slower.
                units *= 2
                room = bytearray(2 * units)
                address = _address(room)
                out.value, out_left.value = address, units
                status = convert(
                    handle, None if ending else source_ref, left_ref, out_ref, out_left_ref
                )

        def feed(data: bytes) -> str:
            """Converts data, text in UTF-16."""
            size = len(data) >> 1
            if size > fits:
                grow(size)
            source.value, left.value = data, size
            out.value, out_left.value = address, units
            return drain(convert(handle, source_ref, left_ref, out_ref, out_left_ref), False)

        def end() -> str:
            """Ends the text."""
            out.value, out_left.value = address, units
            return drain(convert(handle, None, left_ref, out_ref, out_left_ref), True)

        for chunk in chunks:
            if not isinstance(chunk, str):
                raise _text_type_error("convert_stream", chunk)
            try:
                data = chunk.encode(_UTF16)
            except UnicodeEncodeError:
                parts = _SURROGATE.split(chunk)
                # Text, a surrogate, text, ...: the text before each surrogate ends there.
                text = "".join(
                    feed(part.encode(_UTF16)) if index % 2 == 0 else end() + part
                    for index, part in enumerate(parts)
                )
            else:
                # feed(data), written out for the common case, where one call takes the chunk and
                # nothing waits from the call before: a chunk a line costs little more than its
                # conversion.
                size = len(data) >> 1
                if size > fits:
                    grow(size)
                source.value, left.value = data, size
                out.value, out_left.value = address, units
                status = convert(handle, source_ref, left_ref, out_ref, out_left_ref)
                if status == 0 and not carry:
                    output = memoryview(room)[: 2 * (units - out_left.value)]
                    text, taken = _decode(output, "strict", False)
                    if taken < len(output):
                        carry = bytes(output[taken:])
                else:
                    text = drain(status, False)
            if text:
                yield text
        text = end()
        if text:
            yield text
    finally:
        _lib.namari_stream_free_utf16(stream)
        dictionaries.release()
