"""Converts a sentence with libnamari through ctypes, as any language that can call C can."""
import ctypes
import sys

NAMARI_UTF8 = 1
NAMARI_ERROR = ctypes.c_size_t(-1).value

library = {"win32": "namari.dll", "darwin": "libnamari.1.dylib"}.get(sys.platform, "libnamari.so.1")
namari = ctypes.CDLL(library, use_errno=True)
namari.namari_convert.restype = ctypes.c_size_t
namari.namari_convert.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t,
                                  ctypes.c_char_p, ctypes.c_size_t]


def convert(text: str) -> str:
    data = text.encode()
    # As with snprintf, a call with no room gives the length of the whole conversion.
    length = namari.namari_convert(NAMARI_UTF8, data, len(data), None, 0)
    if length == NAMARI_ERROR:
        raise OSError(ctypes.get_errno(), "namari_convert failed")
    out = ctypes.create_string_buffer(length)
    namari.namari_convert(NAMARI_UTF8, data, len(data), out, length)
    return out.raw.decode()


print(convert("わたしは、それでいいです。"))
