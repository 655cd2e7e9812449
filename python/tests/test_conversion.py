"""The built-in pairs through every function: namari-utf8's worked examples as one table, the same
rules for bytes in both encodings, the places of the matches, streams cut anywhere, bad input."""

import os
import re
import sys

import pytest

import namari

# (name, text, expected)
CONVERSIONS = [
    ("empty", "", ""),
    ("sentence", "わたしは、それでいいです。", "うちは、ほいてええちや。"),
    ("ASCII", "plain text, 123", "plain text, 123"),
    ("phrase at the end", "それはです", "それはじゃ"),
    ("longest phrase", "です。", "じゃがなあし。"),
    ("longer phrases passed over", "ですかな", "じゃろうかな"),
    ("next lookup after the phrase", "ですからだ", "じゃけんじゃ"),
    ("a line's end stops a phrase", "それはわたく", "それはわとう"),
    ("a failed lookup moves on one character", "わたくだ", "わとうじゃ"),
    ("phrase onto itself", "前から", "前から"),
    ("kanji phrases", "以前から下さい。", "前からくれなはらんろかなし。"),
    ("first and last phrases", "あほの近く", "ばかたれのにき"),
    ("longest growth", "ったし", "ったことじゃしするし"),
    ("half-width katakana", "ﾃﾞｰﾀです", "ﾃﾞｰﾀじゃ"),
    ("emoji inside a phrase", "わた😀し", "わた😀し"),
    ("emoji after an unfinished phrase", "わたく😀", "わとう😀"),
    ("four-byte kanji", "𠮷です", "𠮷じゃ"),
    ("combining mark", "て\u3099いる", "て\u3099おる"),
    ("byte order mark", "\ufeffです", "\ufeffじゃ"),
    ("byte order mark inside a phrase", "で\ufeffす", "で\ufeffす"),
    ("NUL inside a phrase", "で\0す", "で\0す"),
    ("NUL is no end", "あほ\0あほ", "ばかたれ\0ばかたれ"),
    ("0x1A is text", "です\x1aです", "じゃ\x1aじゃ"),
    ("lone CR", "で\rす\rです", "で\rす\rじゃ"),
    ("line ends as they came", "です\r\nです\nです", "じゃ\r\nじゃ\nじゃ"),
    ("empty lines", "\n\r\n\n", "\n\r\n\n"),
    ("unfinished phrases at line ends", "それはわたく\r\nわたく\n", "それはわとう\r\nわとう\n"),
    ("the end of a line as any character", "必要があります\n必要があります」", "必要があるんじゃ\n必要があるんじゃ」"),
    ("phrases never span lines", "で\nす", "で\nす"),
    ("U+FFFD is a character like any other", "\ufffdです", "\ufffdじゃ"),
    # A lone surrogate is the string's own text: it passes through, begins no phrase and breaks one.
    ("lone high surrogate", "\ud83dです", "\ud83dじゃ"),
    ("lone low surrogate inside a phrase", "で\ude00す", "で\ude00す"),
    ("surrogates in the wrong order", "\ude00\ud83dです\ud83d", "\ude00\ud83dじゃ\ud83d"),
    ("a surrogate pair of two code points", "\ud83d\ude00です", "\ud83d\ude00じゃ"),
    ("lone surrogate at a line end", "です\ud800\r\nです", "じゃ\ud800\r\nじゃ"),
]
IDS = [name for name, _, _ in CONVERSIONS]
# Characters outside the Basic Multilingual Plane, and a lone surrogate, before the text: one code
# point each in a str, four or three bytes in UTF-8.
PREFIX = "𠮷😀\udfff"


@pytest.mark.parametrize("name, text, expected", CONVERSIONS, ids=IDS)
def test_convert(name, text, expected):
    assert namari.convert(text) == expected
    assert namari.convert(PREFIX + text) == PREFIX + expected


@pytest.mark.parametrize("name, text, expected", CONVERSIONS, ids=IDS)
def test_convert_bytes_utf8(name, text, expected):
    # Surrogates become bytes that form no character, which pass through the library unchanged.
    data = text.encode("utf-8", "surrogatepass")
    assert namari.convert_bytes(data) == expected.encode("utf-8", "surrogatepass")
    for kind in (bytearray, memoryview):
        assert namari.convert_bytes(kind(data), "utf-8") == expected.encode(
            "utf-8", "surrogatepass"
        )


@pytest.mark.parametrize("name, text, expected", CONVERSIONS, ids=IDS)
def test_matches_rebuild_the_conversion(name, text, expected):
    for prefix in ("", PREFIX):
        whole = prefix + text
        rebuilt, at = [], 0
        for match in namari.matches(whole):
            assert whole[match.start : match.end] == match.original
            assert namari.convert(match.original) == match.replacement
            rebuilt += [whole[at : match.start], match.replacement]
            at = match.end
        assert "".join(rebuilt) + whole[at:] == prefix + expected


def test_matches_are_named_tuples_in_code_points():
    text = "😀わたしは\ud800、𠮷それで\r\nいいです。"
    found = namari.matches(text)
    assert found == [
        (1, 4, "わたし", "うち"),
        (8, 11, "それで", "ほいて"),
        (13, 18, "いいです。", "ええちや。"),
    ]
    assert found[0].start == 1 and found[0].end == 4
    assert found[0].original == "わたし" and found[0].replacement == "うち"
    assert namari.matches("") == []
    assert len(namari.matches("です" * 5000)) == 5000


@pytest.mark.parametrize("name, text, expected", CONVERSIONS, ids=IDS)
def test_convert_stream_cut_at_every_position(name, text, expected):
    for prefix in ("", PREFIX):
        whole = prefix + text
        for cut in range(len(whole) + 1):
            pieces = list(namari.convert_stream([whole[:cut], whole[cut:]]))
            assert "".join(pieces) == prefix + expected, cut
            assert "" not in pieces
        assert "".join(namari.convert_stream(iter(whole))) == prefix + expected


def test_convert_stream_cut_at_every_pair_of_positions():
    text = "😀わたしは\ud83d\ude00、それでいいです。\r\nわたく\nで\ud800す"
    expected = namari.convert(text)
    for first in range(len(text) + 1):
        for second in range(first, len(text) + 1):
            chunks = [text[:first], text[first:second], text[second:]]
            assert "".join(namari.convert_stream(chunks)) == expected, (first, second)


def test_convert_stream_never_holds_a_line_whole():
    taken = []

    def line_without_end():
        while len(taken) < 100_000:
            taken.append("それでいいです")
            yield taken[-1]

    stream = namari.convert_stream(line_without_end())
    first = next(stream)
    assert len(taken) < 10 and first.startswith("ほいて")
    rest = "".join(stream)
    assert first + rest == namari.convert("".join(taken))


def test_convert_stream_of_much_growing_text():
    chunks = ["ったし" * 3000] * 3 + ["", "った", "し"]
    assert "".join(namari.convert_stream(chunks)) == "ったことじゃしするし" * 9001


def test_convert_stream_of_characters_outside_the_bmp_in_pieces_of_any_size():
    # A call may stop between the two halves of such a character: the high one waits for the low.
    text = ("😀𠮷わたし" * 20 + "\r\n") * 2
    expected = namari.convert(text)
    for size in range(1, 48):
        chunks = [text[at : at + size] for at in range(0, len(text), size)]
        assert "".join(namari.convert_stream(chunks)) == expected, size


def test_texts_that_grow_past_the_first_guess():
    for count in (333, 50_000):  # a short text and a long one, whose first room differs
        assert namari.convert("ったし\n" * count) == "ったことじゃしするし\n" * count
        expected = ("ったことじゃしするし\n" * count).encode("cp932")
        assert namari.convert_bytes(("ったし\n" * count).encode("cp932"), "cp932") == expected
    assert namari.convert("です") == "じゃ"


def assert_same_long_text(actual, expected):
    # The place of the first difference, where pytest's diff of two long texts takes minutes.
    if actual != expected:
        at = len(os.path.commonprefix([actual, expected]))
        pytest.fail(f"differ at {at}: {actual[at - 9 : at + 9]!r}, {expected[at - 9 : at + 9]!r}")


def test_long_texts_convert_as_their_utf8_does():
    # A long str is converted a piece at a time, cut at line ends, each piece in UTF-16 or, when
    # it holds surrogates, in UTF-8: joined, they must be the conversion of the whole in UTF-8.
    # Its matches are found in UTF-16 when it holds no surrogates, and their indices in the str
    # count characters outside the BMP, two units each, as one.
    texts = [text for _, text, _ in CONVERSIONS]
    plain = "\r\n".join(text for text in texts if not re.search("[\ud800-\udfff]", text))
    one_line = "で" + "すわたしは😀" * 30_000
    for surrogates in ("\n".join(texts), ""):
        text = "\n".join([plain * 300, surrogates, one_line, plain * 300, "😀" * 70_000])
        expected = namari.convert_bytes(text.encode("utf-8", "surrogatepass"))
        expected = expected.decode("utf-8", "surrogatepass")
        assert_same_long_text(namari.convert(text), expected)
        rebuilt, at = [], 0
        for match in namari.matches(text):
            assert text[match.start : match.end] == match.original
            rebuilt += [text[at : match.start], match.replacement]
            at = match.end
        assert_same_long_text("".join(rebuilt) + text[at:], expected)


def test_long_texts_within_the_bmp_convert_as_their_lines_do():
    # A long str of characters within the BMP, surrogates among them, is converted from its own
    # units: every line as it converts alone, and a str of one-byte characters where the
    # conversion keeps no character above U+00FF, as Python makes such a str.
    rows = [row for row in CONVERSIONS if not re.search("[\U00010000-\U0010ffff]", row[1])]
    text = "\n".join(text for _, text, _ in rows)
    expected = "\n".join(expected for _, _, expected in rows)
    assert namari.convert(text) == expected
    times = 5000 // len(text) + 1
    assert_same_long_text(namari.convert("\n".join([text] * times)), "\n".join([expected] * times))
    with namari.Converter({"わたし": "I", "です": "am"}, builtin=False) as converter:
        converted = converter.convert("わたしです\n" * 1000)
        assert converted == "Iam\n" * 1000
        assert sys.getsizeof(converted) == sys.getsizeof("Iam\n" * 1000)


def test_surrogates_of_a_str_never_make_a_key_beyond_the_bmp():
    # In a str a high and a low surrogate are two code points; a key of the character they would
    # make in UTF-16 matches that character alone, in short and long text.
    with namari.Converter([("😀です", "x")], builtin=False) as converter:
        for times in (1, 5000):
            apart = "\ud83d\ude00です" * times
            assert converter.convert(apart) == apart
            assert converter.convert("😀です" * times) == "x" * times


def test_surrogates_brought_together_stay_apart():
    # A deletion leaves a high and a low surrogate side by side: still two code points, as they
    # came, not the one character that they would be in UTF-16.
    with namari.Converter({"です": ""}) as converter:
        for lines in (0, 50_000):
            text = "わたしは\n" * lines + "\ud83dです\ude00"
            converted = converter.convert(text)
            assert converted == "うちは\n" * lines + "\ud83d\ude00"
            assert len(converted) == 4 * lines + 2


# (name, code page 932 bytes, expected)
CP932 = [
    ("sentence", b"\x82\xed\x82\xbd\x82\xb5\x82\xcd", b"\x82\xa4\x82\xbf\x82\xcd"),  # わたしは
    (
        "line ends as they came",
        b"\x82\xc5\x82\xb7\r\n\x82\xc5\x82\xb7\n",
        b"\x82\xb6\x82\xe1\r\n\x82\xb6\x82\xe1\n",
    ),
    ("half-width katakana", b"\xb1\xb2\xb3", b"\xb1\xb2\xb3"),
    (
        "NUL and 0x1A are text",
        b"\x82\xc5\x00\x82\xc5\x82\xb7\x1a",
        b"\x82\xc5\x00\x82\xb6\x82\xe1\x1a",
    ),
    ("a lead byte takes any byte after it", b"\x82\n\x82\xc5\x82\xb7", b"\x82\n\x82\xb6\x82\xe1"),
    ("a lead byte at the end stands alone", b"\x82\xc5\x82\xb7\x82", b"\x82\xb6\x82\xe1\x82"),
    (
        "an unfinished phrase at the end",
        b"\x82\xed\x82\xbd\x82\xad",
        b"\x82\xed\x82\xc6\x82\xa4",
    ),  # わたく
]


@pytest.mark.parametrize("name, data, expected", CP932, ids=[name for name, _, _ in CP932])
def test_convert_bytes_cp932(name, data, expected):
    assert namari.convert_bytes(data, "cp932") == expected


def test_convert_bytes_passes_ill_formed_utf8():
    data = b"\xff\xe3\x81\n\xed\xa0\x80" + "です".encode() + b"\xc0"
    assert namari.convert_bytes(data) == b"\xff\xe3\x81\n\xed\xa0\x80" + "じゃ".encode() + b"\xc0"


@pytest.mark.parametrize(
    "encoding",
    [
        "cp932",
        "CP932",
        "ms932",
        "mskanji",
        "ms_kanji",
        "932",
        "shift_jis",
        "Shift_JIS",
        "shift-jis",
        "sjis",
        "s_jis",
        "csshiftjis",
        "windows-31j",
        "Windows-31J",
        "x-sjis",
    ],
)
def test_names_of_code_page_932(encoding):
    assert namari.convert_bytes(b"\x82\xc5\x82\xb7", encoding) == b"\x82\xb6\x82\xe1"


@pytest.mark.parametrize(
    "encoding", ["utf-8", "UTF-8", "utf8", "utf_8", "U8", "utf", "cp65001", " utf-8 "]
)
def test_names_of_utf8(encoding):
    assert namari.convert_bytes("です".encode(), encoding) == "じゃ".encode()


@pytest.mark.parametrize(
    "encoding",
    [
        "latin-1",
        "euc-jp",
        "utf-8-sig",
        "utf-16",
        "shift_jis_2004",
        "shift_jisx0213",
        "",
        "nonsense",
    ],
)
def test_other_encodings_are_value_errors(encoding):
    with pytest.raises(ValueError, match="unknown encoding"):
        namari.convert_bytes(b"A", encoding)


def test_bad_input_is_a_type_error():
    for value in [None, 42, b"\x82\xc5", ["です"], object()]:
        for function in (namari.convert, namari.matches):
            with pytest.raises(TypeError, match="takes a str"):
                function(value)
        with pytest.raises(TypeError):
            list(namari.convert_stream([value]))
    for value in ["です", None, 42, [0x82, 0xC5]]:
        with pytest.raises(TypeError):
            namari.convert_bytes(value)
    for encoding in [None, 932, b"utf-8"]:
        with pytest.raises(TypeError):
            namari.convert_bytes(b"A", encoding)
    assert namari.convert("です") == "じゃ"


def test_convert_bytes_copies_its_input():
    data = bytearray("です".encode())
    result = namari.convert_bytes(data)
    data[:] = b"xxxxxx"
    assert result == "じゃ".encode() and isinstance(result, bytes)
    assert namari.convert_bytes(memoryview(b"xx\xe3\x81\xa7\xe3\x81\x99")[2:]) == "じゃ".encode()


def test_phrases():
    pairs = namari.phrases()
    assert len(pairs) == 147
    assert pairs[0] == ("あほ", "ばかたれ")
    phrases = [phrase for phrase, _ in pairs]
    assert phrases == sorted(phrases) and len(set(phrases)) == len(phrases)
    for phrase, replacement in pairs:
        assert namari.convert(phrase) == replacement
