#!/usr/bin/env python3
"""Writes a benchmark corpus: Japanese prose in Shift_JIS (code page 932), CR LF line ends.

The text is made from sentence patterns filled from small word lists, so it reads like ordinary
prose: kana-heavy narration, kanji-heavy news and manual text, ASCII file names and URLs mixed in,
some half-width katakana, headings, blank lines and a few pure ASCII lines. Every phrase of the
dictionary is read from phrases/phrase_table.def and quoted in the text now and then, on top of the
phrases that ordinary sentences already hold, so all of them are exercised.

The output depends only on the seed and the size: the same bytes on every run and every machine
(only random.random(), whose sequence Python keeps stable for a given integer seed, is used).

Usage: make_corpus.py OUTPUT [--megabytes N] [--seed N] [--phrases PATH]
"""

import argparse
import pathlib
import random
import re
import sys

# Placeholders in the patterns: {D} a number 1-99, {M} a number 1-12, {K} a dictionary key, and
# the others a word from the list of that name in WORDS.
SUBJECTS = ["わたし", "私", "私たち", "われわれ", "自分", "きみ", "おまえ", "彼", "彼女",
            "田中さん", "山本先生", "部長", "うちの母", "となりの人", "兄", "友人", "祖父"]
NOUNS = ["資料", "新しい計画", "報告書", "天気予報", "駅前の店", "古い写真", "会議の議事録",
         "電車の時刻表", "夏休みの宿題", "庭の花", "図書館の本", "来月の予定", "経済の動向",
         "地域の祭り", "市役所の手続き", "検査の結果", "台所の棚", "新聞の記事", "見積書",
         "引っ越しの荷物", "旅行の写真", "申込書"]
PLACES = ["駅", "学校", "会社", "図書館", "病院", "市場", "港", "山の上", "川のほとり", "商店街",
          "公民館", "空港"]
CITIES = ["東京", "大阪", "松山", "高知", "札幌", "福岡", "今治"]
TIMES = ["きのう", "今朝", "先週の金曜日", "来年の春", "毎朝", "夕方", "その日", "昔", "さっき",
         "ゆうべ", "今年の夏", "{D}年前", "{M}時ごろ", "月末"]
ADVERBS = ["ゆっくり", "もう一度", "ちゃんと", "たまに", "急に", "なんとなく", "ずっと", "やっと",
           "まだ", "ほとんど", "きちんと", "のんびり"]
ASCII = ["README.md", "config/settings.ini", "https://www.example.jp/docs/manual.html",
         "C:\\Program Files\\Tools\\data.csv", "ver. 2.{D}.{D}", "ID:{D}-{D}", "TEL 03-1234-5678",
         "<a href=\"index.html\">", "(p.{D})", "backup_{D}.zip", "user@example.com"]
KATAKANA_HALF = ["ﾃﾞｰﾀ", "ﾌｧｲﾙ", "ｼｽﾃﾑ", "ﾒﾆｭｰ", "ﾊﾟｽﾜｰﾄﾞ", "ﾌﾟﾘﾝﾀ"]

WORDS = {"S": SUBJECTS, "N": NOUNS, "P": PLACES, "C": CITIES, "T": TIMES, "A": ADVERBS, "X": ASCII,
         "H": KATAKANA_HALF}

SENTENCES = [
    "{T}、{S}は{C}へ行きました。",
    "{S}は{N}をもう一度読んでいます。",
    "{P}の近くに新しい店ができたそうです。",
    "それでは、{N}について説明します。",
    "{S}はいつも{P}で昼ごはんを食べている。",
    "ちょっとは休んだほうがいいですよ。",
    "{N}は{A}まとまったので、{T}までに送ってください。",
    "{S}にはそんなことはできないと思います。",
    "どんなに忙しくても、{N}だけは忘れないでください。",
    "{T}から雨が降っていたので、{P}には行かなかった。",
    "{S}が言うには、{N}はまだ見つかっていないらしい。",
    "この{N}は使用する前に必ず確認してください。",
    "使用上の注意をよく読んでからお使い下さい。",
    "{P}までは歩いて{D}分ほどかかります。",
    "なぜか{S}は{N}のことを何も知らなかった。",
    "少なくとも{T}までには返事をいただきたいです。",
    "{S}は大変な思いをして{N}を仕上げました。",
    "本当にそう思っているのですか？",
    "{N}が届いていないので、{P}に電話をかけてみます。",
    "{A}考えてみると、あれはおかしな話だった。",
    "彼女は{N}を買えばいいと言っていました。",
    "{T}、{P}で{D}年ぶりに古い友人に会った。",
    "わたくしどもの{N}につきまして、ご意見を下さい。",
    "{S}は{N}を読んでいただいたお礼に手紙を書いた。",
    "雨でしたが、{P}の祭りはとてもにぎやかでした。",
    "{N}の件ですが、{T}に改めてご連絡いたします。",
    "そんな変な顔をしないでよ。",
    "子どもたちは{P}で{A}遊んでいる。",
    "{S}はすごく疲れていたので、すぐに寝てしまった。",
    "以前から{N}には興味がありました。",
    "{P}は静かでいいところだ。",
    "それで、{N}はどうなったのでしょう。",
    "{S}の口ぐせは「{K}」だった。",
    "「{K}」という言い方を{P}でよく耳にします。",
    "辞書で「{K}」を引いてみたが、載っていなかった。",
    "{N}の詳細は {X} を参照してください。",
    "設定は {X} に保存されます。",
    "{H}の{N}を更新しました。",
    "ばかなことを言うな、と{S}にしかられた。",
    "今日は{M}月{M}日、天気は晴れです。",
    "{S}は{N}をよそに置いてきたらしい。",
    "何かあったら、すぐに知らせてください。",
    "{S}の家は駅から近く、とても便利です。",
    "それならば、{P}で待っていてもいいですか。",
    "近所の人が{N}を持ってきてくれた。",
    "政府は{T}、経済対策の一環として地方自治体への交付金を増額する方針を決定した。",
    "同社の{D}年度決算は、売上高が前年比{D}％増となり過去最高を記録した。",
    "気象庁によると、{C}周辺では{T}にかけて大雨となる見込みである。",
    "本製品を使用する際は、取扱説明書の安全上の注意事項を必ずお読みください。",
    "{C}市教育委員会は、市内の小中学校における給食費の改定を検討している。",
]

# Lines of their own between paragraphs.
HEADINGS = ["第{D}章　{N}", "■{N}について", "【{C}だより】", "* {X}", "{D}. {N}"]
ASCII_LINES = ["Updated: 2024-{M}-{M} 10:{D}:{D} build={D}", "https://example.jp/news/{D}.html",
               "----------------------------------------", "Total: {D} items, {D} errors",
               "#include <stdio.h>", "END OF SECTION {D}"]

SLOT = re.compile(r"\{([A-Z])\}")
ENTRY = re.compile(r'NAMARI_PHRASE\("[^"]*", "[^"]*", "((?:[^"\\]|\\.)*)", "(?:[^"\\]|\\.)*"\)')
ESCAPE = re.compile(rb"\\(x[0-9a-fA-F]{2}|[0-7]{1,3}|.)")


def unescape(literal):
    """Bytes of the inside of a C string literal."""
    def one(match):
        code = match.group(1)
        if code[:1] == b"x":
            return bytes([int(code[1:], 16)])
        if code[:1].isdigit():
            return bytes([int(code, 8)])
        return {b"n": b"\n", b"t": b"\t", b"r": b"\r"}.get(code, code)
    return ESCAPE.sub(one, literal.encode("ascii"))


def read_keys(path):
    """The dictionary keys, as Shift_JIS bytes, in table order."""
    keys = [unescape(m.group(1)) for m in ENTRY.finditer(path.read_text(encoding="utf-8"))]
    if not keys:
        sys.exit(f"make_corpus: no phrase entries in {path}")
    return keys


class Writer:
    """Fills patterns with words picked by one seeded generator."""

    def __init__(self, seed, keys):
        self.random = random.Random(seed).random
        self.keys = keys
        self.words = {name: [self.compile(w) for w in words] for name, words in WORDS.items()}
        self.sentences = [self.compile(s) for s in SENTENCES]
        self.headings = [self.compile(s) for s in HEADINGS]
        self.ascii_lines = [self.compile(s) for s in ASCII_LINES]

    @staticmethod
    def compile(pattern):
        """A pattern as a list of Shift_JIS byte strings and one-letter slot names."""
        parts = []
        for i, piece in enumerate(SLOT.split(pattern)):
            if i % 2:
                parts.append(piece)
            elif piece:
                parts.append(piece.encode("cp932"))
        return parts

    def pick(self, choices):
        return choices[int(self.random() * len(choices))]

    def fill(self, parts, out):
        for part in parts:
            if isinstance(part, bytes):
                out.append(part)
            elif part == "D":
                out.append(b"%d" % (1 + int(self.random() * 99)))
            elif part == "M":
                out.append(b"%d" % (1 + int(self.random() * 12)))
            elif part == "K":
                out.append(self.pick(self.keys))
            else:
                self.fill(self.pick(self.words[part]), out)

    def line(self, out):
        """Appends one line and its CR LF to out."""
        r = self.random()
        if r < 0.04:
            pass  # blank line between paragraphs
        elif r < 0.08:
            self.fill(self.pick(self.headings), out)
        elif r < 0.11:
            self.fill(self.pick(self.ascii_lines), out)
        else:
            for _ in range(1 + int(self.random() * 4)):
                self.fill(self.pick(self.sentences), out)
        out.append(b"\r\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", type=pathlib.Path)
    parser.add_argument("--megabytes", type=float, default=100, help="size in 10^6 bytes")
    parser.add_argument("--seed", type=int, default=20240601)
    parser.add_argument("--phrases", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parent.parent
                        / "phrases" / "phrase_table.def")
    args = parser.parse_args()

    writer = Writer(args.seed, read_keys(args.phrases))
    target = int(args.megabytes * 1_000_000)
    written = 0
    with open(args.output, "wb") as file:
        while written < target:
            chunk = []
            for _ in range(4096):
                writer.line(chunk)
            block = b"".join(chunk)
            if written + len(block) > target:
                # End on a whole line, at the first line end past the target.
                block = block[:block.index(b"\r\n", target - written) + 2]
            file.write(block)
            written += len(block)


if __name__ == "__main__":
    main()
