"""Threads converting with one converter at once: right results, and the GIL let go meanwhile."""

import sys
import threading
import time

import namari

DICTIONARY = "".join(f"語{i}\t言葉{i}\n" for i in range(2000)) + "です\tだす\n"
TEXTS = [
    "わたしは、それでいいです。\n" * 300,
    "語12語1999です。\r\n" * 300 + "😀\ud800わたく",
    "ったし" * 500,
]


def test_threads_converting_with_one_converter():
    converter = namari.Converter(DICTIONARY)
    # Worked out one at a time first; the code page 932 dictionary is left to be made by the
    # threads, which all ask for it at once.
    expected = [
        (converter.convert(text), converter.matches(text), text.encode("cp932", "replace"))
        for text in TEXTS
    ]
    single = namari.Converter(DICTIONARY)
    expected_cp932 = [single.convert_bytes(cp932, "cp932") for _, _, cp932 in expected]
    barrier = threading.Barrier(4)
    failures = []

    def work(index):
        barrier.wait()
        try:
            for round in range(20):
                number = (index + round) % len(TEXTS)
                converted, found, cp932 = expected[number]
                text = TEXTS[number]
                assert converter.convert_bytes(cp932, "cp932") == expected_cp932[number]
                assert converter.convert(text) == converted
                assert converter.matches(text) == found
                assert (
                    "".join(converter.convert_stream([text[:number], text[number:]])) == converted
                )
        except BaseException as error:  # noqa: B902 - reported by the main thread
            failures.append(error)

    threads = [threading.Thread(target=work, args=(index,)) for index in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []


def test_threads_converting_long_texts_at_once():
    # Each thread converts long texts in a room of its own: threads converting texts of their own
    # at once, with one converter, must each get their own conversion.
    converter = namari.Converter(DICTIONARY)
    texts = [f"わたしは{i}、それでいいです。語{i}語{i + 1}\n" * 2_000 for i in range(4)]
    expected = [converter.convert(text) for text in texts]
    barrier = threading.Barrier(len(texts))
    failures = []

    def work(index):
        barrier.wait()
        for _ in range(50):
            if converter.convert(texts[index]) != expected[index]:
                failures.append(index)
                return

    threads = [threading.Thread(target=work, args=(index,)) for index in range(len(texts))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []


def test_conversions_let_other_threads_run():
    # With a switch interval far longer than the test, a thread gives up the GIL only where it
    # lets it go on purpose: the main thread, which sleeps between looks, then sees the worker
    # between its conversions only if they let the GIL go. Were it held, the main thread would
    # wake only once the worker had finished them all.
    converter = namari.Converter(DICTIONARY)
    text = "わたしは、それでいいです。語1語2\n" * 40_000
    calls = 8
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        for _ in range(5):
            done = []
            worker = threading.Thread(
                target=lambda: [done.append(converter.convert(text)) for _ in range(calls)]
            )
            seen = set()
            worker.start()
            while worker.is_alive():
                seen.add(len(done))
                time.sleep(0.0005)
            worker.join()
            if seen - {0, calls}:
                break
    finally:
        sys.setswitchinterval(interval)
    assert seen - {0, calls}, f"the main thread saw the worker only at {sorted(seen)} of {calls}"
    assert done[0] == converter.convert(text)
