// The package's functions on worked examples: the cases of namari-utf8's own tests where they
// apply to strings, the same rules for bytes in both encodings, and bad input.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { convert, convertBytes, matches, phraseCount, phrases, version } from 'namari';

// [name, text, expected]
const conversions = [
  ['empty', '', ''],
  ['sentence', 'わたしは、それでいいです。', 'うちは、ほいてええちや。'],
  ['ASCII', 'plain text, 123', 'plain text, 123'],
  ['key at the end', 'それはです', 'それはじゃ'],
  ['longest key', 'です。', 'じゃがなあし。'],
  ['longer keys passed over', 'ですかな', 'じゃろうかな'],
  ['leftmost key wins', 'いる。', 'おる。'],
  ['next lookup after the key', 'ですからだ', 'じゃけんじゃ'],
  // The end of the text or of a line stops a phrase as any other character does.
  ['partial key at the end', 'それはわたく', 'それはわとう'],
  ['failed lookup moves on one character', 'わたくだ', 'わとうじゃ'],
  ['phrase onto itself', '前から', '前から'],
  ['kanji keys', '以前から下さい。', '前からくれなはらんろかなし。'],
  ['first key', 'あほ', 'ばかたれ'],
  ['last key', '近所の近く', 'にきのにき'],
  ['longest growth', 'ったし', 'ったことじゃしするし'],
  ['half-width katakana', 'ﾃﾞｰﾀです', 'ﾃﾞｰﾀじゃ'],
  ['emoji inside a phrase', 'わた😀し', 'わた😀し'],
  ['emoji after a partial key', 'わたく😀', 'わとう😀'],
  ['four-byte kanji', '𠮷です', '𠮷じゃ'],
  ['combining mark', 'て\u3099いる', 'て\u3099おる'],
  ['byte order mark', '\ufeffです', '\ufeffじゃ'],
  ['byte order mark inside', 'で\ufeffす', 'で\ufeffす'],
  ['NUL inside a phrase', 'で\0す', 'で\0す'],
  ['NUL is no end', 'あほ\0ばか', 'ばかたれ\0ばかたれ'],
  ['0x1A', 'です\x1aです', 'じゃ\x1aじゃ'],
  ['lone CR', 'で\rす\rです', 'で\rす\rじゃ'],
  ['line ends as they came', 'です\r\nです\nです', 'じゃ\r\nじゃ\nじゃ'],
  ['empty lines', '\n\r\n\n', '\n\r\n\n'],
  ['partial key at a line end', 'それはわたく\r\nわたく\nわた', 'それはわとう\r\nわとう\nわた'],
  ['phrases never span lines', 'で\nす', 'で\nす'],
  ['U+FFFD is a character like any other', '\ufffdです', '\ufffdじゃ'],
  // A lone surrogate is the string's own text: it passes through, begins no phrase and breaks one.
  ['lone high surrogate', '\ud83dです', '\ud83dじゃ'],
  ['lone low surrogate inside a phrase', 'で\ude00す', 'で\ude00す'],
  ['surrogates in the wrong order', '\ude00\ud83dです\ud83d', '\ude00\ud83dじゃ\ud83d'],
  ['lone surrogate at a line end', 'です\ud800\r\nです', 'じゃ\ud800\r\nじゃ'],
];

const encoder = new TextEncoder();

// The package's functions as browsers get them: without the faster string making of the Node entry,
// from a copy of its modules, whose state is their own.
const copy = mkdtempSync(join(tmpdir(), 'namari-portable-'));
cpSync(fileURLToPath(new URL('../lib', import.meta.url)), copy, { recursive: true });
after(() => rmSync(copy, { recursive: true, force: true }));
const portable = await import(pathToFileURL(join(copy, 'core.js')));
portable.start((await WebAssembly.instantiate(await readFile(join(copy, 'namari.wasm')))).instance);

describe('convert', () => {
  for (const [name, text, expected] of conversions) {
    it(name, () => {
      assert.equal(convert(text), expected);
      assert.equal(portable.convert(text), expected, 'as in browsers');
    });
  }

  it('gives the same again after a longer text has grown its buffers', () => {
    const long = 'わたしは、それでいいです。\n'.repeat(50_000);
    assert.equal(convert(long), 'うちは、ほいてええちや。\n'.repeat(50_000));
    assert.equal(convert('です'), 'じゃ');
  });

  it('converts a text that grows more than its buffers guess', () => {
    const text = 'ったし'.repeat(20_000);
    assert.equal(convert(text), 'ったことじゃしするし'.repeat(20_000));
    assert.equal(portable.convert(text), 'ったことじゃしするし'.repeat(20_000));
  });
});

describe('matches', () => {
  it('places each phrase in UTF-16 units, past surrogate pairs and lone surrogates', () => {
    const text = '😀わたしは\ud800、𠮷それで\r\nいいです。';
    assert.deepEqual(matches(text), [
      { index: 2, length: 3, original: 'わたし', replacement: 'うち' },
      { index: 10, length: 3, original: 'それで', replacement: 'ほいて' },
      { index: 15, length: 5, original: 'いいです。', replacement: 'ええちや。' },
    ]);
  });

  it('replaced in the text give what convert gives', () => {
    for (const [name, text, expected] of conversions) {
      let rebuilt = '';
      let at = 0;
      for (const match of matches(text)) {
        assert.equal(text.slice(match.index, match.index + match.length), match.original, name);
        rebuilt += text.slice(at, match.index) + match.replacement;
        at = match.index + match.length;
      }
      assert.equal(rebuilt + text.slice(at), expected, name);
    }
  });

  it('finds more phrases than fit one batch of the module', () => {
    const found = matches('です'.repeat(1000));
    assert.equal(found.length, 1000);
    assert.deepEqual(found[999], { index: 1998, length: 2, original: 'です', replacement: 'じゃ' });
  });
});

describe('convertBytes', () => {
  it('converts UTF-8 as convert does, and passes bytes that form no character', () => {
    for (const [name, text, expected] of conversions.filter(([, text]) => text.isWellFormed?.() ?? true)) {
      assert.deepEqual(convertBytes(encoder.encode(text), 'utf-8'), encoder.encode(expected), name);
    }
    const illFormed = Uint8Array.of(0xff, 0xe3, 0x81, 0x0a, 0xed, 0xa0, 0x80, ...encoder.encode('です'), 0xc0);
    assert.deepEqual(
      convertBytes(illFormed, 'utf-8'),
      Uint8Array.of(0xff, 0xe3, 0x81, 0x0a, 0xed, 0xa0, 0x80, ...encoder.encode('じゃ'), 0xc0),
    );
  });

  // [name, Shift_JIS bytes, expected]
  const shiftJis = [
    ['sentence', [0x82, 0xed, 0x82, 0xbd, 0x82, 0xb5, 0x82, 0xcd], [0x82, 0xa4, 0x82, 0xbf, 0x82, 0xcd]],
    ['line ends as they came', [0x82, 0xc5, 0x82, 0xb7, 0x0d, 0x0a, 0x82, 0xc5, 0x82, 0xb7, 0x0a],
      [0x82, 0xb6, 0x82, 0xe1, 0x0d, 0x0a, 0x82, 0xb6, 0x82, 0xe1, 0x0a]],
    ['half-width katakana', [0xb1, 0xb2, 0xb3], [0xb1, 0xb2, 0xb3]],
    ['NUL and 0x1A are text', [0x82, 0xc5, 0x00, 0x82, 0xc5, 0x82, 0xb7, 0x1a],
      [0x82, 0xc5, 0x00, 0x82, 0xb6, 0x82, 0xe1, 0x1a]],
    ['a lead byte takes any byte after it', [0x82, 0x0a, 0x82, 0xc5, 0x82, 0xb7], [0x82, 0x0a, 0x82, 0xb6, 0x82, 0xe1]],
    ['a lead byte at the end stands alone', [0x82, 0xc5, 0x82, 0xb7, 0x82], [0x82, 0xb6, 0x82, 0xe1, 0x82]],
  ];
  for (const [name, text, expected] of shiftJis) {
    it(`converts Shift_JIS: ${name}`, () => {
      assert.deepEqual(convertBytes(Uint8Array.from(text), 'shift_jis'), Uint8Array.from(expected));
    });
  }

  it('takes the labels TextDecoder knows, a Buffer, and gives a copy of its own', () => {
    const sjis = Uint8Array.of(0x82, 0xc5, 0x82, 0xb7);
    assert.deepEqual(convertBytes(sjis, 'Windows-31J'), Uint8Array.of(0x82, 0xb6, 0x82, 0xe1));
    assert.deepEqual(convertBytes(Buffer.from('です'), ' UTF8 '), encoder.encode('じゃ'));
    assert.deepEqual(convertBytes(encoder.encode('です')), encoder.encode('じゃ'));
    const first = convertBytes(encoder.encode('です'), 'utf-8');
    convertBytes(encoder.encode('あほ'), 'utf-8');
    assert.deepEqual(first, encoder.encode('じゃ'));
    assert.deepEqual(convertBytes(new Uint8Array(0), 'utf-8'), new Uint8Array(0));
  });
});

describe('the dictionary and the version', () => {
  it('phrases() gives every pair in code point order, and a copy each time', () => {
    const pairs = phrases();
    assert.equal(pairs.length, 147);
    assert.deepEqual(pairs[0], ['あほ', 'ばかたれ']);
    const keys = pairs.map(([from]) => from);
    assert.deepEqual([...keys].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0)), keys);
    assert.equal(new Set(keys).size, keys.length);
    for (const [from, to] of pairs) assert.equal(convert(from), to, from);
    pairs[0][1] = 'changed';
    assert.deepEqual(phrases()[0], ['あほ', 'ばかたれ']);
    assert.equal(phraseCount(), 147);
    assert.deepEqual(phrases(145), phrases().slice(145));
  });

  it('version is the library version', async () => {
    const header = await readFile(new URL('../../include/namari/namari.h', import.meta.url), 'utf8');
    assert.equal(version, header.match(/#define NAMARI_VERSION "(.*)"/)[1]);
    const pkg = JSON.parse(await readFile(new URL('../package.json', import.meta.url), 'utf8'));
    assert.equal(pkg.version, version);
  });
});

describe('bad input', () => {
  const notStrings = [undefined, null, 42, Symbol('x'), new String('です'), ['です'], encoder.encode('です')];

  it('convert and matches take strings only', () => {
    for (const value of notStrings) {
      assert.throws(() => convert(value), TypeError);
      assert.throws(() => matches(value), TypeError);
    }
    assert.throws(() => convert(), { name: 'TypeError', message: /^namari: convert takes a string, not undefined$/ });
  });

  it('convertBytes takes a Uint8Array and a known encoding', () => {
    for (const value of ['です', [0x82, 0xc5], new Uint16Array(2), new Uint8ClampedArray(2), new DataView(new ArrayBuffer(2)), new ArrayBuffer(2), null]) {
      assert.throws(() => convertBytes(value, 'utf-8'), TypeError);
    }
    for (const encoding of ['euc-jp', 'utf-16le', '', null, 1, 'shift_jis2']) {
      assert.throws(() => convertBytes(Uint8Array.of(0x41), encoding), TypeError, String(encoding));
    }
    assert.throws(() => convertBytes(Uint8Array.of(0x41), 'latin1'), { message: /^namari: unknown encoding "latin1"/ });
  });

  it('a text past the 4 GiB of a 32-bit memory throws RangeError at once', () => {
    // The array's pages are never touched: the size is refused before any byte is copied.
    assert.throws(() => convertBytes(new Uint8Array(2 ** 31), 'utf-8'), RangeError);
    assert.equal(convert('わたしは、それでいいです。'), 'うちは、ほいてええちや。');
  });

  it('a memory that cannot grow throws RangeError and leaves the module working', () => {
    // A Node whose WebAssembly memories stop at 16 MiB, asked for more at each step of a conversion.
    const script = `
      import { convert, convertBytes, matches, ConverterStream } from 'namari';
      const failures = [];
      const attempt = (what) => { try { what(); failures.push('none'); } catch (e) { failures.push(e.name); } };
      const text = 'わたしは、それでいいです。'.repeat(800_000);
      attempt(() => convert(text));
      attempt(() => convert('です'.repeat(2_000_000)));
      attempt(() => convertBytes(new Uint8Array(12_000_000), 'utf-8'));
      attempt(() => matches(text));
      const works = convert('わたしは、それでいいです。') + matches('です').length;
      console.log(JSON.stringify({ failures, works }));`;
    const run = spawnSync(process.execPath, ['--wasm-max-mem-pages=256', '--input-type=module', '-e', script], {
      cwd: fileURLToPath(new URL('.', import.meta.url)),
      encoding: 'utf8',
    });
    assert.equal(run.status, 0, run.stderr);
    assert.deepEqual(JSON.parse(run.stdout), {
      failures: ['RangeError', 'RangeError', 'RangeError', 'RangeError'],
      works: 'うちは、ほいてええちや。1',
    });
  });
});
