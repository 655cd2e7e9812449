// Converter: the dictionaries' contract through the package (merge order, overrides, protection,
// deletion, phrases that begin with ASCII, the line-end rule), every wrong line and pair, Shift_JIS
// with a converter's own pairs, streams cut anywhere, matches, free() and memory.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { Converter, ConverterStream, DictionaryError, convert } from 'namari';
import { throughStream } from './support.js';

// [name, options, text, expected]
const conversions = [
  ['a phrase of its own', { dictionary: 'テスト\tてすと' }, 'テストです', 'てすとじゃ'],
  ['overrides a built-in pair', { dictionary: 'です\tだす' }, 'わたしです', 'うちだす'],
  ['X TAB X keeps X, and the phrases inside it', { dictionary: 'それはです\tそれはです' }, 'それはです。です', 'それはです。じゃ'],
  ['an empty replacement deletes the phrase', { dictionary: 'です\t' }, 'わたしです', 'うち'],
  ['a phrase that begins with ASCII', { dictionary: 'ABC\tエービーシー\nok\tええ' }, 'xABCy ABC okです', 'xエービーシーy エービーシー ええじゃ'],
  ['the longest phrase of all wins', { dictionary: 'わたしは\tおらは' }, 'わたしは、わたしが', 'おらは、うちが'],
  ['no built-in pairs', { dictionary: 'です\tだす', builtin: false }, 'わたしです', 'わたしだす'],
  ['no pairs at all', { builtin: false }, 'わたしです', 'わたしです'],
  ['a later line replaces an earlier one', { dictionary: 'です\tA\nです\tB' }, 'です', 'B'],
  ['pairs after a text replace its lines', { dictionary: ['です\tA', [['です', 'B']]] }, 'です', 'B'],
  ['a text after pairs replaces them', { dictionary: [[['です', 'B']], 'です\tA'] }, 'です', 'A'],
  ['pairs in a Map', { dictionary: new Map([['です', 'M'], ['わたし', 'W']]) }, 'わたしです', 'WM'],
  ['pairs and texts mixed in one array', { dictionary: [['です', 'P'], 'わたし\tT'] }, 'わたしです', 'TP'],
  ['the replacement holds TABs and spaces', { dictionary: 'です\tだ す\tよ' }, 'です', 'だ す\tよ'],
  ['a pair replacement may hold a line end', { dictionary: [['です', 'だ\r\nす']] }, 'です', 'だ\r\nす'],
  ['CR LF, comments, empty lines, a BOM, no last LF', { dictionary: '\ufeff# 注\r\nです\tA\r\n\r\n#です\tC\nわたし\tB' }, 'わたしです', 'BA'],
  ['emoji and characters past code page 932', { dictionary: '😀\t:)\n𠮷野家\tよしのや' }, 'a😀b𠮷野家', 'a:)bよしのや'],
  ['the end of a line stops a phrase', { dictionary: 'あいうえ\tX\nあい\tY', builtin: false }, 'あいう\nあいうえ\r\nあいう', 'Yう\nX\r\nYう'],
  ['lone surrogates pass through and break phrases', { dictionary: 'あい\tY', builtin: false }, 'あ\ud800い\udc00あい', 'あ\ud800い\udc00Y'],
  // Surrogate pairs in keys and replacements, and keys whose characters share their high surrogate.
  ['astral phrases and replacements', { dictionary: '𠮷\t吉\n😀😀\t😂\nあ😀\t🙂', builtin: false }, '𠮷𠮷😀😀😀あ😀😁😀😀', '吉吉😂😀🙂😁😂'],
  ['lone surrogates right beside phrases', { dictionary: 'あい\tY\n😀\tS', builtin: false }, '\ud800あい\udc00\ud83dあい\ude00😀\ud83d', '\ud800Y\udc00\ud83dY\ude00S\ud83d'],
];

const encoder = new TextEncoder();

describe('Converter', () => {
  it('converts with its pairs, as convert, matches, convertBytes and streams', async () => {
    for (const [name, options, text, expected] of conversions) {
      const converter = new Converter(options);
      assert.equal(converter.convert(text), expected, name);
      let rebuilt = '';
      let at = 0;
      for (const match of converter.matches(text)) {
        assert.equal(text.slice(match.index, match.index + match.length), match.original, name);
        rebuilt += text.slice(at, match.index) + match.replacement;
        at = match.index + match.length;
      }
      assert.equal(rebuilt + text.slice(at), expected, `${name}: matches`);
      if (text.isWellFormed()) {
        assert.deepEqual(converter.convertBytes(encoder.encode(text)), encoder.encode(expected), `${name}: bytes`);
      }
      for (let cut = 0; cut <= text.length; ++cut) {
        const chunks = [text.slice(0, cut), text.slice(cut)];
        assert.equal(await throughStream(chunks, () => converter.stream()), expected, `${name}: cut at ${cut}`);
      }
      converter.free();
    }
  });

  it('leaves the module-level functions and other converters alone', () => {
    const mine = new Converter({ dictionary: 'です\tだす' });
    const other = new Converter({ dictionary: 'です\tどす' });
    assert.equal(convert('です'), 'じゃ');
    assert.equal(mine.convert('です'), 'だす');
    assert.equal(other.convert('です'), 'どす');
    assert.equal(new Converter().convert('わたしです'), convert('わたしです'));
  });

  it('lists its pairs in code point order, the later pair of a phrase only', () => {
    const converter = new Converter({ dictionary: ['ん\t1\nあ\t2', [['あ', '3']], '😀\t4\nＡ\t5'], builtin: false });
    assert.deepEqual(converter.phrases(), [['あ', '3'], ['ん', '1'], ['Ａ', '5'], ['😀', '4']]);
    const withBuiltin = new Converter({ dictionary: 'です\tだす\nテスト\tてすと' });
    const pairs = new Map(withBuiltin.phrases());
    assert.equal(pairs.size, 148);
    assert.equal(pairs.get('です'), 'だす');
  });

  it('gives a range of its pairs as slice() does, read before or after the whole list', () => {
    const source = { dictionary: 'ん\t1\nあ\t2\nＡ\t5\n😀\t4\nか\t6', builtin: false };
    const all = [['あ', '2'], ['か', '6'], ['ん', '1'], ['Ａ', '5'], ['😀', '4']];
    const ranges = [[], [1], [1, 3], [-2], [-3, -1], [3, 1], [0, 99], [-99, 2], [NaN, '2'], [2, Infinity], [1.7, 3.2]];
    for (const [name, read] of [['alone', (converter) => converter], ['after the whole', (converter) => (converter.phrases(), converter)]]) {
      const converter = read(new Converter(source));
      assert.equal(converter.phraseCount(), 5, name);
      for (const range of ranges) assert.deepEqual(converter.phrases(...range), all.slice(...range), `${name} ${range}`);
    }
    assert.equal(new Converter({ dictionary: 'です\tだす\nテスト\tてすと' }).phraseCount(), 148);
    assert.equal(new Converter({ builtin: false }).phraseCount(), 0);
  });

  it('finds matches of its own phrases in UTF-16 units, replacements of any length', () => {
    const long = 'あ'.repeat(3000);
    const converter = new Converter({ dictionary: `😀\tsmile\nx\t${long}`, builtin: false });
    assert.deepEqual(converter.matches('𠮷😀x'), [
      { index: 2, length: 2, original: '😀', replacement: 'smile' },
      { index: 4, length: 1, original: 'x', replacement: long },
    ]);
    assert.equal(converter.convert('x'.repeat(300)), long.repeat(300));
  });

  it('converts a text that grows far past the room first given to it, lone surrogates kept', () => {
    const converter = new Converter({ dictionary: `x\t${'😀'.repeat(500)}` });
    assert.equal(converter.convert('x\ud800です'.repeat(2000)), `${'😀'.repeat(500)}\ud800じゃ`.repeat(2000));
    // Long enough to be converted in pieces, each cut after a line end.
    const lines = 'いろはにほへと\n\ud800です\n'.repeat(30_000);
    const grown = new Converter({ dictionary: `いろはにほへと\t${'😀'.repeat(10)}` }).convert(lines);
    assert.equal(grown, `${'😀'.repeat(10)}\n\ud800じゃ\n`.repeat(30_000));
  });

  it('streams cut anywhere give what convert gives, with replacements longer than a chunk', async () => {
    const long = 'う'.repeat(1000);
    const converter = new Converter({ dictionary: `かきくけ\t${long}\nかき\tK\n😀🍣\tS\nz\t` });
    const text = 'かきくけこ😀🍣かきく\nです\ud83dかきくけ😀';
    const expected = converter.convert(text);
    for (let first = 0; first <= text.length; ++first) {
      for (let second = first; second <= text.length; second += 3) {
        const chunks = [text.slice(0, first), text.slice(first, second), text.slice(second)];
        assert.equal(await throughStream(chunks, () => new ConverterStream(converter)), expected, JSON.stringify(chunks));
      }
    }
  });
});

describe('Converter errors', () => {
  // [name, dictionary, line, reason]
  const wrong = [
    ['no TAB', 'です\tA\nわたし\n', 2, 'no TAB between the phrase and the replacement'],
    ['an empty phrase', '# 注\n\n\tA', 3, 'the phrase is empty'],
    ['a CR in the phrase', 'で\rす\tA', 1, 'the phrase holds a CR'],
    ['a NUL in the phrase', 'a\tb\nで\0す\tA', 2, 'the phrase holds a NUL byte'],
    ['a lone surrogate in the phrase', 'で\ud800\tA', 1, 'the phrase is not well-formed UTF-8'],
    ['a lone surrogate in the replacement', '\n\nです\tA\udc00', 3, 'the replacement is not well-formed UTF-8'],
    ['lines counted across CR LF', 'a\tb\r\nc\r\nd\te', 2, 'no TAB between the phrase and the replacement'],
    ['a line of the second text', ['a\tb\nc\td', 'e\tf\ng'], 2, 'no TAB between the phrase and the replacement'],
    ['a pair with an empty phrase', [['a', 'b'], ['', 'x']], 2, 'the phrase is empty'],
    ['a pair with an LF in its phrase', new Map([['a', 'b'], ['c', 'd'], ['e\nf', 'x']]), 3, 'the phrase holds an LF'],
    ['a pair with a CR in its phrase', [['a\r', 'x']], 1, 'the phrase holds a CR'],
    ['a pair with a lone surrogate', [['a', 'b'], ['c', '\udc00']], 2, 'the replacement holds a lone surrogate'],
    ['a pair inside the second iterable', ['a\tb', [['c', 'd'], ['e\0', 'f']]], 2, 'the phrase holds a NUL byte'],
  ];

  it('throws DictionaryError with the line or the pair and the reason', () => {
    for (const [name, dictionary, line, reason] of wrong) {
      assert.throws(
        () => new Converter({ dictionary }),
        (error) => {
          assert.ok(error instanceof DictionaryError && error instanceof Error, name);
          assert.equal(error.name, 'DictionaryError', name);
          assert.deepEqual([error.line, error.reason], [line, reason], name);
          assert.match(error.message, new RegExp(`^namari: (line|pair) ${line}: `), name);
          return true;
        },
      );
    }
  });

  it('throws TypeError for what is neither a text nor pairs, and for texts that are not strings', () => {
    const notDictionaries = [42, null, true, {}, [42], [['a']], [['a', 'b', 'c']], [['a', 1]], ['a\tb', 5], new String('a\tb')];
    for (const dictionary of notDictionaries) {
      assert.throws(() => new Converter({ dictionary }), TypeError, JSON.stringify(dictionary));
    }
    assert.throws(() => new Converter('a\tb'), TypeError);
    assert.throws(() => new Converter(null), TypeError);
    const converter = new Converter();
    for (const value of [undefined, null, 42, new String('です'), encoder.encode('です')]) {
      assert.throws(() => converter.convert(value), TypeError);
      assert.throws(() => converter.matches(value), TypeError);
    }
    assert.throws(() => converter.convertBytes('です'), TypeError);
    assert.throws(() => converter.convertBytes(encoder.encode('です'), 'euc-jp'), TypeError);
    assert.throws(() => new ConverterStream({}), TypeError);
  });
});

describe('Converter and Shift_JIS', () => {
  const toCp932 = (text) => new Uint8Array(execFileSync('iconv', ['-f', 'UTF-8', '-t', 'CP932'], { input: text }));

  it('writes its own pairs in code page 932, and leaves out and lists those it cannot hold', () => {
    // ⅰ has two codes in code page 932 and ∵ three: text from Windows (and iconv) holds the first
    // outside the NEC-selected IBM rows.
    const dictionary = 'わたし\tおら\n𠮷\tよし\n絵\t😀\nです\tどす\nⅰ∵\t①\nｶﾅ\tかな\n~\\\t¥';
    const converter = new Converter({ dictionary });
    const text = 'わたしです、ⅰ∵、絵、ｶﾅ、~\\、それでいいです。\r\n';
    assert.deepEqual(converter.unencodable('shift_jis'), [['~\\', '¥'], ['絵', '😀'], ['𠮷', 'よし']]);
    assert.deepEqual(converter.unencodable('utf-8'), []);
    const expected = 'おらどす、①、絵、かな、~\\、ほいてええちや。\r\n';
    assert.equal(converter.convert(text), expected.replace('絵', '😀').replace('~\\', '¥'));
    assert.deepEqual(converter.convertBytes(toCp932(text), 'shift_jis'), toCp932(expected));
    assert.deepEqual(converter.convertBytes(toCp932(text), 'Windows-31J'), toCp932(expected));
  });

  it('converts with its own pairs only, or overrides built-in ones, as in UTF-8', () => {
    for (const [options, text] of [
      [{ dictionary: 'です\tだす', builtin: false }, 'わたしです\nいいです。'],
      [{ dictionary: 'です\t\nそれはです\tそれはです' }, 'わたしです\nそれはです'],
    ]) {
      const converter = new Converter(options);
      assert.deepEqual(converter.convertBytes(toCp932(text), 'shift_jis'), toCp932(converter.convert(text)));
    }
  });
});

describe('free', () => {
  it('frees at once: every later call throws, twice is harmless, the rest goes on working', async () => {
    const converter = new Converter({ dictionary: 'です\tだす' });
    const open = converter.stream();
    const writer = open.writable.getWriter();
    const reader = open.readable.getReader();
    // A TransformStream takes a chunk once its output is asked for.
    const read = reader.read();
    await writer.write('です\n');
    assert.equal((await read).value, 'だす\n');
    converter.free();
    converter.free();
    for (const call of [
      () => converter.convert('です'),
      () => converter.matches('です'),
      () => converter.convertBytes(encoder.encode('です')),
      () => converter.phrases(),
      () => converter.phraseCount(),
      () => converter.stream(),
      () => converter.unencodable('shift_jis'),
      () => new ConverterStream(converter),
    ]) {
      assert.throws(call, { message: 'namari: the converter was freed' });
    }
    const failed = reader.read();
    await assert.rejects(writer.write('わたし'), { message: 'namari: the converter was freed' });
    await assert.rejects(failed, { message: 'namari: the converter was freed' });
    assert.equal(convert('です'), 'じゃ');
    assert.equal(new Converter({ dictionary: 'です\tだす' }).convert('です'), 'だす');
  });

  it('a thousand converters made and dropped, freed or collected, leave the memory as it was', () => {
    // In a process of its own, with gc() and the module's memory in reach.
    const script = `
      import { readFile } from 'node:fs/promises';
      const core = await import('../lib/core.js?memory');
      const { instance } = await WebAssembly.instantiate(await readFile(new URL('../lib/namari.wasm', import.meta.url)));
      core.start(instance);
      const memory = instance.exports.memory;
      const lines = [];
      for (let i = 0; i < 2000; ++i) lines.push(String.fromCodePoint(0x4e00 + i) + 'の\\t' + i);
      const dictionary = lines.join('\\n');
      // Every tenth also makes its list of pairs and its code page 932 dictionary.
      const use = (converter, i) => converter.convert('一の丁の') + (i % 10 === 0 ? converter.phrases().length + converter.convertBytes(Uint8Array.of(0x88, 0xea, 0x82, 0xcc), 'shift_jis').length : '');
      const sizes = [];
      for (const freeing of [true, false]) {
        for (let i = 0; i < 1000; ++i) {
          const converter = new core.Converter({ dictionary });
          const used = use(converter, i);
          if (used !== (i % 10 === 0 ? '012148' : '01')) throw new Error(used);
          if (freeing) converter.free();
          if (i % 50 === 49) {
            gc();
            await new Promise((resolve) => setTimeout(resolve, 0));
          }
          if (i === 49 || i === 999) sizes.push(memory.buffer.byteLength);
        }
      }
      console.log(JSON.stringify(sizes));`;
    const run = spawnSync(process.execPath, ['--expose-gc', '--input-type=module', '-e', script], {
      cwd: fileURLToPath(new URL('.', import.meta.url)),
      encoding: 'utf8',
    });
    assert.equal(run.status, 0, run.stderr);
    const [freedAfter50, freedAfter1000, droppedAfter50, droppedAfter1000] = JSON.parse(run.stdout);
    // A thousand of these converters kept would need hundreds of megabytes.
    assert.ok(freedAfter1000 <= freedAfter50 + 4 * 2 ** 20, `${freedAfter50} → ${freedAfter1000} bytes`);
    assert.ok(droppedAfter1000 <= droppedAfter50 + 64 * 2 ** 20, `${droppedAfter50} → ${droppedAfter1000} bytes`);
  });
});
