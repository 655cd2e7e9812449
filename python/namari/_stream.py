"""Streams: the conversion of a text that comes in pieces."""

from __future__ import annotations

import codecs
import ctypes
import errno as _errno
from typing import Iterable, Iterator

from . import _library
from ._errors import _fail, _text_type_error
from ._conversion import _address, _utf8
from ._handles import _Dictionaries

_lib = _library.lib
_ERROR = _library.ERROR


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
