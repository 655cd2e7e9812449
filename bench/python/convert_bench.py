#!/usr/bin/env python3
"""Speed of the Python package on real text, next to namari-utf8 on the same text and to Python's
own re.sub with one alternation of all the keys, longest first; two threads converting the halves
of the text at once against one after the other; and the cost of one call on a short message.
Every output is checked against convert's.

Usage: bench/python/convert_bench.py [namari-utf8] [corpus in UTF-8]

Without a corpus it takes Debian's Japanese manual pages (manpages-ja), all of them one after the
other as `find /usr/share/man/ja -name '*.gz' | LC_ALL=C sort | xargs zcat` gives them (about
13 MB), written to a temporary directory removed at the end. namari-utf8 defaults to the release
build's, and the package is python/ of this checkout on the libnamari that NAMARI_LIBRARY names
(by default the release build's). Prints markdown: CPU times, best of several runs, and wall
times for the threads, on a machine that may be shared.
"""

import gzip
import os
import pathlib
import platform
import re
import resource
import subprocess
import sys
import tempfile
import threading
import time
import timeit

ROOT = pathlib.Path(__file__).resolve().parents[2]
os.environ.setdefault("NAMARI_LIBRARY", str(ROOT / "build/release/phrases/libnamari.so.1"))
sys.path.insert(0, str(ROOT / "python"))

import namari  # noqa: E402  (after the path to the checkout's package)

RUNS = 7
MANUAL_PAGES = pathlib.Path("/usr/share/man/ja")
MESSAGE = "わたしは、それでいいです。ちょっと待ってください。"  # 25 characters


def cpu(function, runs=RUNS):
    """The least CPU seconds of runs calls, the first call's, and the last result."""
    first = None
    best = float("inf")
    for _ in range(runs + 1):
        start = time.process_time()
        result = function()
        used = time.process_time() - start
        first = used if first is None else first
        best = min(best, used)
    return best, first, result


def native(program, corpus):
    """namari-utf8's least CPU seconds (start, read, convert, write) over RUNS runs, and its output."""
    best = float("inf")
    output = None
    for _ in range(RUNS):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        output = subprocess.run([program, corpus], capture_output=True, check=True).stdout
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        best = min(best, after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
    return best, output


def manual_pages(path):
    """Writes the Japanese manual pages to path, as zcat of them in sorted order would."""
    pages = sorted(str(page) for page in MANUAL_PAGES.rglob("*.gz"))
    if not pages:
        sys.exit(f"convert_bench: no manual pages in {MANUAL_PAGES}: install manpages-ja")
    with open(path, "wb") as out:
        for page in pages:
            with gzip.open(page) as file:
                out.write(file.read())


def wall(function):
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


def threads_against_one(text, rounds=RUNS * 3):
    """The least wall seconds of two threads converting the halves of text at once, and of one
    converting them one after the other, over interleaved rounds; and of each half alone.

    Two threads at once take at least as long as the slower half alone: the halves' share of the
    work bounds the ratio from below, as the machine's two cores, which slow each other down, do.
    """
    halves = [text[: len(text) // 2], text[len(text) // 2 :]]

    def at_once():
        threads = [threading.Thread(target=namari.convert, args=(half,)) for half in halves]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()

    def one_after_the_other():
        for half in halves:
            namari.convert(half)

    both = one = float("inf")
    alone = [float("inf")] * len(halves)
    for _ in range(rounds):
        both = min(both, wall(at_once))
        one = min(one, wall(one_after_the_other))
        for i, half in enumerate(halves):
            alone[i] = min(alone[i], wall(lambda: namari.convert(half)))
    return both, one, alone


def regex_converter():
    pairs = dict(namari.phrases())
    pattern = re.compile("|".join(map(re.escape, sorted(pairs, key=len, reverse=True))))
    return lambda text: pattern.sub(lambda match: pairs[match.group()], text)


def per_call(function):
    """Microseconds per call on MESSAGE, the least of five timings."""
    timer = timeit.Timer(lambda: function(MESSAGE))
    count, _ = timer.autorange()
    return min(timer.repeat(5, count)) / count * 1e6


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / "build/release/filter/namari-utf8")
    with tempfile.TemporaryDirectory(prefix="namari-python-bench-") as work:
        corpus = sys.argv[2] if len(sys.argv) > 2 else None
        if corpus is None:
            corpus = os.path.join(work, "manual-pages.txt")
            manual_pages(corpus)
        data = pathlib.Path(corpus).read_bytes()
        text = data.decode("utf-8")
        megabytes = len(data) / 1e6
        converted = namari.convert(text)

        rows = []
        seconds, output = native(program, corpus)
        if output != converted.encode("utf-8"):
            sys.exit("convert_bench: namari-utf8 and namari.convert differ on the corpus")
        rows.append(("namari-utf8 (whole process)", seconds, None))
        utf8_seconds = seconds

        seconds, first, result = cpu(lambda: namari.convert(text))
        assert result == converted
        rows.append(("`namari.convert`", seconds, first))
        convert_seconds = seconds

        seconds, first, result = cpu(lambda: namari.convert_bytes(data))
        assert result == output
        rows.append(("`namari.convert_bytes`", seconds, first))

        lines = text.splitlines(keepends=True)
        seconds, first, result = cpu(lambda: "".join(namari.convert_stream(lines)))
        assert result == converted
        rows.append(("`namari.convert_stream`, a line at a time", seconds, first))

        def rebuilt():
            pieces, at = [], 0
            for match in namari.matches(text):
                pieces += [text[at : match.start], match.replacement]
                at = match.end
            return "".join(pieces) + text[at:]

        seconds, first, result = cpu(rebuilt)
        assert result == converted
        rows.append(("`namari.matches`, replaced in Python", seconds, first))

        regex = regex_converter()
        seconds, first, result = cpu(lambda: regex(text), runs=3)
        if result != converted:
            sys.exit("convert_bench: re.sub and namari.convert differ on the corpus")
        rows.append(("`re.sub`, one alternation of the 147 keys", seconds, first))
        regex_seconds = seconds

        both, one, alone = threads_against_one(text)

    print(
        f"{megabytes:.1f} MB of UTF-8 ({len(text):,} characters), Python {platform.python_version()}, "
        f"libnamari {namari.library_version()}; CPU time, least of {RUNS} runs (re.sub: 3)\n"
    )
    print("| | CPU time | MB/s | first call |")
    print("|---|---:|---:|---:|")
    for name, seconds, first in rows:
        first_text = f"{first * 1000:.0f} ms" if first is not None else ""
        print(f"| {name} | {seconds * 1000:.0f} ms | {megabytes / seconds:.0f} | {first_text} |")
    print(
        f"\n`namari.convert`: {utf8_seconds / convert_seconds:.2f} of namari-utf8's speed, "
        f"{regex_seconds / convert_seconds:.1f} times that of `re.sub`.\n"
    )
    print(
        f"Two threads converting a half each at once: {both * 1000:.0f} ms; one after the other: "
        f"{one * 1000:.0f} ms (wall time, least of {RUNS * 3} rounds each): {both / one:.2f}. "
        f"The halves alone: {alone[0] * 1000:.0f} and {alone[1] * 1000:.0f} ms, so that at once "
        f"they take at least {max(alone) / sum(alone):.2f} of the time of one after the other.\n"
    )

    converter = namari.Converter()
    calls = [
        ("`namari.convert`", per_call(namari.convert)),
        ("`Converter().convert`", per_call(converter.convert)),
        ("`namari.matches`", per_call(namari.matches)),
        ("`re.sub`", per_call(regex)),
    ]
    print(f"One call on a message of {len(MESSAGE)} characters:\n")
    print("| | µs per call |")
    print("|---|---:|")
    for name, microseconds in calls:
        print(f"| {name} | {microseconds:.1f} |")


if __name__ == "__main__":
    main()
