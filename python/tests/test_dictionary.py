"""Converter: dictionaries as texts, files, pairs and lists of these, the order in which they are
merged, every error, code page 932, and the dictionary's life in the library."""

import gc

import pytest

import namari

# (name, dictionary, builtin, text, expected)
DICTIONARIES = [
    ("a new phrase", "ほんま\tほんに\n", True, "ほんまです", "ほんにじゃ"),
    ("no built-in pairs", "ほんま\tほんに\n", False, "ほんまです", "ほんにです"),
    ("empty, without built-in pairs", [], False, "わたしです", "わたしです"),
    ("a later pair replaces an earlier one", "あほ\tA\nあほ\tB", True, "あほ", "B"),
    ("overrides a built-in pair", "です\tだす", True, "です、です。", "だす、じゃがなあし。"),
    # X TAB X keeps X, and the shorter phrases inside it, as they are; elsewhere they convert.
    ("protection", "あほう\tあほう", True, "あほうとあほ", "あほうとばかたれ"),
    ("deletion", "ちょっと\t", True, "ちょっとね、ちょっとは", "ね、ちったあ"),
    ("a phrase that is a prefix of another", "ab\t1\nabc\t2", False, "abcabab", "211"),
    ("a phrase that begins with ASCII", "ok\tおけ", True, "look, ok です", "loおけ, おけ じゃ"),
    ("a phrase of emoji", "😀😀\t笑\n😀\t笑う", False, "😀😀😀", "笑笑う"),
    ("the line end stops a user's phrase", "abcd\tX\nbc\tY", False, "abc\nabcd", "aY\nX"),
    ("TABs and spaces in a replacement", "a\t\tb c\t", False, "a", "\tb c\t"),
    ("CR LF lines, comments, empty lines", "#a\tx\r\n\r\na\ty\r\n\nb\tz", False, "ab#a", "yz#y"),
    ("a byte order mark at the start", "\ufeffa\tx", False, "a\ufeffa", "x\ufeffx"),
    ("a replacement with a line end", [("a", "x\r\ny")], False, "a", "x\r\ny"),
    ("a mapping", {"a": "x", "b": "y"}, False, "ab", "xy"),
    ("pairs as lists", [["a", "x"], ("b", "y")], False, "ab", "xy"),
    ("a generator of pairs", (pair for pair in [("a", "x")]), False, "a", "x"),
    ("texts and pairs in order", ["a\tx", [("a", "y"), ("b", "z")], "b\tw"], False, "ab", "yw"),
    ("pairs beside texts", [("a", "x"), "a\ty"], False, "a", "y"),
]

# Replacements beyond the Basic Multilingual Plane, which UTF-16 holds as surrogate pairs, from
# each kind of source, in long text that holds none; and ASCII out of Japanese, which makes a str
# of one-byte characters. (dictionary, builtin, text, expected), the text repeated.
BEYOND_BMP = [
    ("a text", "です\t😀", False, "それです", "それ😀"),
    ("a pair", [("です", "𠮷")], True, "ほんまです", "ほんま𠮷"),
    ("a mapping", {"です": "😀"}, False, "です", "😀"),
    ("a pair after a text", ["a\tb", [("で", "😀")]], False, "でa", "😀b"),
    ("ASCII out of Japanese", "です\td\nそれ\te", False, "それです", "ed"),
]


@pytest.mark.parametrize(
    "name, dictionary, builtin, text, expected", BEYOND_BMP, ids=[row[0] for row in BEYOND_BMP]
)
def test_replacements_beyond_the_bmp(name, dictionary, builtin, text, expected):
    with namari.Converter(dictionary, builtin=builtin) as converter:
        for times in (1, 10_000):
            assert converter.convert(text * times) == expected * times


@pytest.mark.parametrize(
    "name, dictionary, builtin, text, expected", DICTIONARIES, ids=[row[0] for row in DICTIONARIES]
)
def test_dictionaries(name, dictionary, builtin, text, expected):
    with namari.Converter(dictionary, builtin=builtin) as converter:
        assert converter.convert(text) == expected
        rebuilt, at = [], 0
        for match in converter.matches(text):
            assert text[match.start : match.end] == match.original
            rebuilt += [text[at : match.start], match.replacement]
            at = match.end
        assert "".join(rebuilt) + text[at:] == expected
        for cut in range(len(text) + 1):
            assert "".join(converter.convert_stream([text[:cut], text[cut:]])) == expected
        assert converter.convert_bytes(text.encode()) == expected.encode()
        # The same in code page 932, where it holds the text and every pair.
        try:
            cp932_text, cp932_expected = text.encode("cp932"), expected.encode("cp932")
        except UnicodeEncodeError:
            return
        if not converter.unencodable("cp932"):
            assert converter.convert_bytes(cp932_text, "cp932") == cp932_expected


def test_files_and_paths(tmp_path):
    first = tmp_path / "町の言葉.txt"
    first.write_bytes("\ufeff# 町の言葉\nほんま\tほんに\r\nです\tだす\n".encode())
    second = tmp_path / "second.txt"
    second.write_bytes(b"\xe3\x81\xa7\xe3\x81\x99\t\xe3\x81\xa7\xe3\x81\x99")  # です TAB です
    assert namari.Converter(first).convert("ほんまです") == "ほんにだす"
    assert namari.Converter([first, second]).convert("ほんまです") == "ほんにです"
    assert namari.Converter([second, first]).convert("ほんまです") == "ほんにだす"
    beyond = tmp_path / "beyond.txt"
    beyond.write_bytes("です\t😀\n".encode())
    assert namari.Converter(beyond).convert("ほんまです" * 40_000) == "ほんま😀" * 40_000
    with pytest.raises(FileNotFoundError):
        namari.Converter(tmp_path / "missing.txt")


def test_phrases_in_code_point_order_whatever_the_order_added():
    converter = namari.Converter(
        [("😀", "1"), ("b", "2"), ("あ", "3"), ("a", "4"), ("b", "5")], builtin=False
    )
    assert converter.phrases() == [("a", "4"), ("b", "5"), ("あ", "3"), ("😀", "1")]
    merged = namari.Converter("あほ\tA").phrases()
    assert len(merged) == 147 and ("あほ", "A") in merged
    assert namari.Converter().phrases() == namari.phrases()


# (name, dictionary text, line, reason)
WRONG_LINES = [
    ("no TAB", "a\tb\n\nab\n", 3, "no TAB between the phrase and the replacement"),
    ("empty phrase", "# note\n\tb", 2, "the phrase is empty"),
    ("CR in the phrase", "a\rb\tc", 1, "the phrase holds a CR"),
    ("CR before the TAB", "a\tb\r\na\r\tc\r\n", 2, "the phrase holds a CR"),
    ("NUL in the phrase", "a\0\tb", 1, "the phrase holds a NUL byte"),
    ("lone surrogate in the phrase", "a\tb\n\ud800\tc", 2, "the phrase is not well-formed UTF-8"),
    (
        "lone surrogate in the replacement",
        "a\tb\r\nb\tc\ud800",
        2,
        "the replacement is not well-formed UTF-8",
    ),
    (
        "a byte order mark is no line",
        "\ufeffab",
        1,
        "no TAB between the phrase and the replacement",
    ),
]


@pytest.mark.parametrize(
    "name, text, line, reason", WRONG_LINES, ids=[row[0] for row in WRONG_LINES]
)
def test_wrong_lines(name, text, line, reason, tmp_path):
    with pytest.raises(namari.DictionaryError) as raised:
        namari.Converter(["a\tb", text])
    error = raised.value
    assert isinstance(error, ValueError)
    assert (error.line, error.reason, error.path, error.pair) == (line, reason, None, None)
    assert str(error) == f"line {line}: {reason}"

    path = tmp_path / "wrong.txt"
    path.write_bytes(text.encode("utf-8", "surrogatepass"))
    with pytest.raises(namari.DictionaryError) as raised:
        namari.Converter(path)
    error = raised.value
    assert (error.line, error.reason, error.path) == (line, reason, str(path))
    assert str(error) == f"{path}:{line}: {reason}"


def test_ill_formed_bytes_in_a_file(tmp_path):
    path = tmp_path / "cp932.txt"
    path.write_bytes("ほんま\tほんに\n".encode("cp932"))
    reason = "the file looks like Shift_JIS; save it as UTF-8"
    with pytest.raises(namari.DictionaryError, match=rf"cp932\.txt:1: {reason}$"):
        namari.Converter(path)


# (name, pair, reason, a dictionary line with the same mistake)
WRONG_PAIRS = [
    ("empty phrase", ("", "x"), "the phrase is empty", "\tx"),
    ("CR", ("a\rb", "x"), "the phrase holds a CR", "a\rb\tx"),
    ("LF", ("a\n", "x"), "the phrase holds an LF", None),
    ("NUL", ("\0", "x"), "the phrase holds a NUL byte", "\0\tx"),
    (
        "surrogate in the phrase",
        ("\udc80", "x"),
        "the phrase is not well-formed UTF-8",
        "\udc80\tx",
    ),
    (
        "surrogate in the replacement",
        ("a", "\ud83d"),
        "the replacement is not well-formed UTF-8",
        "a\t\ud83d",
    ),
]


@pytest.mark.parametrize(
    "name, pair, reason, line", WRONG_PAIRS, ids=[row[0] for row in WRONG_PAIRS]
)
def test_wrong_pairs(name, pair, reason, line):
    with pytest.raises(namari.DictionaryError) as raised:
        namari.Converter([("a", "b"), pair])
    assert (raised.value.reason, raised.value.pair, raised.value.line) == (reason, pair, None)
    assert str(raised.value) == f"pair {pair!r}: {reason}"
    # The library's reasons, the same for a pair as for a line of a dictionary text.
    if line is not None:
        assert namari.check(line) == [(1, reason, False)]


@pytest.mark.parametrize(
    "dictionary",
    [
        b"a\tb",
        bytearray(b"a\tb"),
        42,
        [42],
        [("a", 1)],
        [(1, "a")],
        [("a", "b", "c")],
        [[b"a\tb"]],
        [[("a", "b"), "a\tb"]],
        {"a": 1},
    ],
)
def test_anything_else_is_a_type_error(dictionary):
    with pytest.raises(TypeError):
        namari.Converter(dictionary)


def test_cp932_pairs():
    # 😀 and U+0080 (which cp932 writes as a lone lead byte) cannot be code page 932 phrases; of
    # 〜 and ～, which cp932 writes alike, its bytes stand for ～. A pair left out leaves what was
    # there before it: です stays the built-in pair in code page 932.
    pairs = [("ほんま", "ほんに"), ("😀", "x"), ("です", "😀"), ("\x80", "x"), ("〜", "A"), ("～", "B")]
    converter = namari.Converter(pairs)
    text = "ほんまです😀〜"
    assert converter.convert(text) == "ほんに😀xA"
    expected = "ほんにじゃ?B".encode("cp932")
    assert converter.convert_bytes(text.encode("cp932", "replace"), "cp932") == expected
    assert converter.convert_bytes(b"\x80\x80", "ms932") == b"\x80\x80"
    assert converter.unencodable("cp932") == [("\x80", "x"), ("〜", "A"), ("です", "😀"), ("😀", "x")]
    assert converter.unencodable("sjis") == converter.unencodable("cp932")
    assert converter.unencodable("utf-8") == []
    with pytest.raises(ValueError):
        converter.unencodable("latin-1")


def test_cp932_with_and_without_builtin_pairs():
    assert namari.Converter().convert_bytes(b"\x82\xc5\x82\xb7", "cp932") == b"\x82\xb6\x82\xe1"
    overriding = namari.Converter("です\tだす")
    assert overriding.convert_bytes("です".encode("cp932"), "cp932") == "だす".encode("cp932")
    empty = namari.Converter(builtin=False)
    assert empty.convert_bytes("です".encode("cp932"), "cp932") == "です".encode("cp932")
    assert empty.unencodable() == [] and empty.phrases() == []


def test_close():
    converter = namari.Converter("a\tb")
    assert not converter.closed and repr(converter) == "<namari.Converter of 148 pairs>"
    with converter as same:
        assert same is converter and same.convert("a") == "b"
    assert converter.closed and "closed" in repr(converter)
    for call in [
        lambda: converter.convert("a"),
        lambda: converter.convert_bytes(b"a"),
        lambda: converter.convert_bytes(b"a", "cp932"),
        lambda: converter.matches("a"),
        lambda: converter.phrases(),
        lambda: converter.unencodable(),
        lambda: converter.convert_stream(["a"]),
    ]:
        with pytest.raises(ValueError, match="closed"):
            call()
    converter.close()  # again: nothing happens
    builtin = namari.Converter()
    builtin.close()
    with pytest.raises(ValueError):
        builtin.convert("です")
    assert namari.convert("です") == "じゃ"


def test_a_stream_keeps_its_dictionary_past_close():
    converter = namari.Converter("ほんま\tほんに\n" * 10 + "".join(f"x{i}\ty{i}\n" for i in range(1000)))
    text = "ほんまx12 " * 20 + "ほんま"
    stream = converter.convert_stream(text)
    first = next(stream)
    converter.close()
    assert first + "".join(stream) == "ほんにy12 " * 20 + "ほんに"
    # A stream not yet started gives ValueError once started.
    closed_later = namari.Converter("a\tb")
    stream = closed_later.convert_stream(["a"])
    closed_later.close()
    with pytest.raises(ValueError):
        next(stream)


def test_collected_converters_close():
    converter = namari.Converter("a\tb")
    dictionaries = converter._dictionaries
    del converter
    gc.collect()
    assert dictionaries.closed
    # A stream left unfinished is freed with its dictionary when collected.
    converter = namari.Converter("a\tb")
    dictionaries = converter._dictionaries
    stream = converter.convert_stream(["a"] * 100)
    assert next(stream).startswith("b")
    del converter
    gc.collect()
    assert dictionaries.closed
    del stream
    gc.collect()
    assert dictionaries._owned == []
