"""check: every finding in texts, bytes and files, agreeing with what Converter refuses; the hints
for a file name given as a str and for a pair not put in a list."""

import re

import pytest

import namari

NO_TAB = "no TAB between the phrase and the replacement"
UTF16 = "the file looks like UTF-16; save it as UTF-8"
SHIFT_JIS = "the file looks like Shift_JIS; save it as UTF-8"
NUL = "the phrase holds a NUL byte"

MANY = (
    "# 町の言葉\n"
    "ほんま \tほんに\n"  # 2
    "あほ\n"  # 3
    "です\t　だす\n"  # 4
    "\tx\n"  # 5
    "a\tb\tc\n"  # 6
    "いい\tええ \n"  # 7
    "ほんま \tほんまに\n"  # 8
    "で\0す\tだす\n"  # 9
)

# (name, dictionary text as a str or bytes, findings as (line, reason, warning))
CHECKS = [
    ("a good text", "ほんま\tほんに\n#\tnote\n\nです\t\n", []),
    (
        "errors and warnings in line order",
        MANY,
        [
            (2, "a space before the TAB belongs to the phrase", True),
            (3, NO_TAB, False),
            (4, "an ideographic space after the TAB belongs to the replacement", True),
            (5, "the phrase is empty", False),
            (6, "a second TAB belongs to the replacement", True),
            (7, "a space at the end of the line belongs to the replacement", True),
            (8, "a space before the TAB belongs to the phrase", True),
            (8, "the phrase was given on line 2 too; this line wins", True),
            (9, NUL, False),
        ],
    ),
    ("no pair", "# only a note\n\n", [(0, "the text holds no pair", True)]),
    ("empty", "", [(0, "the text holds no pair", True)]),
    ("CR LF lines", "a\tb\r\nc\r\n", [(2, NO_TAB, False)]),
    ("a lone surrogate", "a\tb\n\ud800\tc", [(2, "the phrase is not well-formed UTF-8", False)]),
    ("UTF-8 bytes", "ほんま\tほんに\nあほ".encode(), [(2, NO_TAB, False)]),
    # The first error names the encoding; the lines that the bytes make after it are refused too.
    (
        "UTF-16 LE with a mark",
        "\ufeffほんま\tほんに\n".encode("utf-16-le"),
        [(1, UTF16, False), (2, NO_TAB, False)],
    ),
    ("UTF-16 BE with a mark", "\ufeffほんま\tほんに\n".encode("utf-16-be"), [(1, UTF16, False)]),
    (
        "UTF-16 LE",
        "ほんま\tほんに\nです\tだす\n".encode("utf-16-le"),
        [(1, UTF16, False), (2, NUL, False), (3, NO_TAB, False)],
    ),
    (
        "UTF-16 BE",
        "ほんま\tほんに\nです\tだす\n".encode("utf-16-be"),
        [(1, UTF16, False), (2, NUL, False)],
    ),
    ("Shift_JIS", "# 町\nほんま\tほんに\n".encode("cp932"), [(2, SHIFT_JIS, False)]),
]


@pytest.mark.parametrize("name, text, expected", CHECKS, ids=[row[0] for row in CHECKS])
def test_check(name, text, expected, tmp_path):
    data = text.encode("utf-8", "surrogatepass") if isinstance(text, str) else text
    path = tmp_path / "dictionary.txt"
    path.write_bytes(data)
    findings = namari.check(text)
    assert [(found.line, found.reason, found.warning) for found in findings] == expected
    assert all(type(found.warning) is bool for found in findings)
    for same in [path, data, bytearray(data), memoryview(data)]:
        assert namari.check(same) == findings
    # The errors are what loading refuses: the first of them is the one that Converter raises.
    errors = [found for found in findings if not found.warning]
    if errors:
        with pytest.raises(namari.DictionaryError) as raised:
            namari.Converter(path)
        assert (raised.value.line, raised.value.reason) == (errors[0].line, errors[0].reason)
        assert str(raised.value) == f"{path}:{errors[0].line}: {errors[0].reason}"
    else:
        namari.Converter(path).close()


@pytest.mark.parametrize("source", [42, None, [("a", "b")], {"a": "b"}])
def test_check_takes_a_text_or_a_path(source):
    with pytest.raises(TypeError, match="check takes a dictionary text"):
        namari.check(source)


def test_check_of_a_file_that_cannot_be_read(tmp_path):
    with pytest.raises(FileNotFoundError):
        namari.check(tmp_path / "missing.txt")
    with pytest.raises(IsADirectoryError):
        namari.check(tmp_path)


FILE_NAME_HINT = "a str is dictionary text; pass pathlib.Path(...) for a file"


@pytest.mark.parametrize(
    "name, source",
    [
        ("a relative name", "mine.tsv"),
        ("an absolute name", "{dir}/mine.tsv"),
        ("a name in a list", ["a\tb", "mine.tsv"]),
        ("a name beside another str", ("mine.tsv", "x")),
    ],
)
def test_a_str_that_names_a_file(name, source, tmp_path, monkeypatch):
    (tmp_path / "mine.tsv").write_text("ほんま\tほんに\n", encoding="utf-8")
    monkeypatch.chdir(tmp_path)
    if isinstance(source, str):
        source = source.format(dir=tmp_path)
        with pytest.raises(namari.DictionaryError, match=re.escape(FILE_NAME_HINT)):
            namari.check(source)
    with pytest.raises(namari.DictionaryError) as raised:
        namari.Converter(source)
    assert raised.value.reason == FILE_NAME_HINT and FILE_NAME_HINT in str(raised.value)


def test_a_str_that_loads_or_names_no_file_is_text(tmp_path, monkeypatch):
    (tmp_path / "# notes").write_text("")
    (tmp_path / "a\tb").write_text("")
    (tmp_path / "folder").mkdir()
    monkeypatch.chdir(tmp_path)
    assert namari.check("# notes") == [(0, "the text holds no pair", True)]
    assert namari.Converter("a\tb", builtin=False).phrases() == [("a", "b")]
    # No file by that name: the text's own error.
    for text in ["missing", "folder"]:
        assert namari.check(text) == [(1, NO_TAB, False)]
        with pytest.raises(namari.DictionaryError, match=f"^line 1: {NO_TAB}$"):
            namari.Converter(text)


# (name, dictionary, expected): two str with no TAB, as texts or as the pair meant
TWO_STRS = [
    ("a tuple", ("きみ", "おまん"), "pairs go in a list: [('きみ', 'おまん')]"),
    ("a list", ["きみ", "おまん"], "pairs go in a list: [('きみ', 'おまん')]"),
    ("an empty replacement", ("きみ", ""), "pairs go in a list: [('きみ', '')]"),
    ("two texts", ("a\tb", "c\td"), [("a", "b"), ("c", "d")]),
    ("a note and an empty text", ("# note", ""), []),
]


@pytest.mark.parametrize("name, dictionary, expected", TWO_STRS, ids=[row[0] for row in TWO_STRS])
def test_a_pair_not_in_a_list(name, dictionary, expected):
    if isinstance(expected, str):
        with pytest.raises(TypeError) as raised:
            namari.Converter(dictionary)
        assert str(raised.value).endswith(expected)
        # In a list, it is the pair meant.
        pair = tuple(dictionary)
        assert namari.Converter([pair], builtin=False).phrases() == [pair]
    else:
        assert namari.Converter(dictionary, builtin=False).phrases() == expected
