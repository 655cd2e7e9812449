// check: the library's checker through the package, for texts and for a file's bytes; its errors
// against what Converter refuses.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { Converter, DictionaryError, check } from 'namari';

const error = (line, reason) => ({ line, reason, warning: false });
const warning = (line, reason) => ({ line, reason, warning: true });
const noTab = 'no TAB between the phrase and the replacement';

/** The first error that Converter gives for text, as a finding, or null when it loads. */
function refusal(text) {
  try {
    new Converter({ dictionary: text }).free();
    return null;
  } catch (thrown) {
    assert.ok(thrown instanceof DictionaryError, String(thrown));
    return error(thrown.line, thrown.reason);
  }
}

describe('check', () => {
  // [name, text, findings]
  const texts = [
    ['a good text', '# 注\nです\tだす\r\n\nわたし\tおら\n', []],
    ['an empty replacement and a pair that keeps its phrase', 'です\t\nそれはです\tそれはです', []],
    ['a byte order mark and CR LF', '\ufeffです\tだす\r\nわたし\tおら', []],
    ['every wrong line, not only the first', 'a\tb\nc\n\n\tx\nで\rす\tA\nd\te', [error(2, noTab), error(4, 'the phrase is empty'), error(5, 'the phrase holds a CR')]],
    ['a NUL byte', 'で\0す\tA', [error(1, 'the phrase holds a NUL byte')]],
    ['lone surrogates, as Converter reads them', 'で\ud800\tA\nす\tB\udc00', [error(1, 'the phrase is not well-formed UTF-8'), error(2, 'the replacement is not well-formed UTF-8')]],
    ['a space before the TAB', 'です \tだす', [warning(1, 'a space before the TAB belongs to the phrase')]],
    ['an ideographic space before the TAB', 'です\u3000\tだす', [warning(1, 'an ideographic space before the TAB belongs to the phrase')]],
    ['a space after the TAB', 'です\t だす', [warning(1, 'a space after the TAB belongs to the replacement')]],
    ['an ideographic space at the end', 'です\tだす\u3000', [warning(1, 'an ideographic space at the end of the line belongs to the replacement')]],
    ['a second TAB', 'です\tだ\tす', [warning(1, 'a second TAB belongs to the replacement')]],
    ['a phrase given again, at each later line', 'です\tA\nわたし\tB\nです\tC\nです\tD', [warning(3, 'the phrase was given on line 1 too; this line wins'), warning(4, 'the phrase was given on line 3 too; this line wins')]],
    ['no pair at all', '# 注だけ\n\n', [warning(0, 'the text holds no pair')]],
    ['an empty text', '', [warning(0, 'the text holds no pair')]],
    ['errors and warnings in line order', 'a \tb\nc\nd\te \nd\tf\ta', [warning(1, 'a space before the TAB belongs to the phrase'), error(2, noTab), warning(3, 'a space at the end of the line belongs to the replacement'), warning(4, 'a second TAB belongs to the replacement'), warning(4, 'the phrase was given on line 3 too; this line wins')]],
  ];

  it('finds every error and warning of a text, in line order', () => {
    for (const [name, text, findings] of texts) assert.deepEqual(check(text), findings, name);
  });

  it('reports as its first error the error that Converter throws, and nothing for a text it loads', () => {
    for (const [name, text] of texts) {
      const firstError = check(text).find((finding) => !finding.warning) ?? null;
      assert.deepEqual(firstError, refusal(text), name);
    }
  });

  it('checks the bytes of a file as the text they hold, and names the encoding of one not in UTF-8', () => {
    const text = 'です\tだす\nわたし\tおら\n';
    const utf16le = Buffer.from(`\ufeff${text}`, 'utf16le');
    const utf16be = Buffer.from(utf16le).swap16();
    // です TAB だす LF in code page 932.
    const shiftJis = Uint8Array.of(0x82, 0xc5, 0x82, 0xb7, 0x09, 0x82, 0xbe, 0x82, 0xb7, 0x0a);
    assert.equal(new TextDecoder('shift_jis').decode(shiftJis), 'です\tだす\n');
    const looksLike = (encoding, line = 1) => error(line, `the file looks like ${encoding}; save it as UTF-8`);
    // [name, bytes, first finding]
    for (const [name, bytes, first] of [
      ['UTF-8', new TextEncoder().encode(text), undefined],
      ['UTF-8 in a Buffer', Buffer.from(text), undefined],
      ['UTF-16LE with a byte order mark', utf16le, looksLike('UTF-16')],
      ['UTF-16BE with a byte order mark', utf16be, looksLike('UTF-16')],
      // Its first line reads as a pair in UTF-8 (the NUL bytes are in the replacement); loading stops
      // at the second, which begins with one.
      ['UTF-16LE without one', Buffer.from(text, 'utf16le'), looksLike('UTF-16', 2)],
      ['Shift_JIS', shiftJis, looksLike('Shift_JIS')],
    ]) {
      const findings = check(bytes);
      assert.deepEqual(findings[0], first, name);
      // A Converter is given the text as a string: the decoded UTF-8 fails on the same first line.
      if (first === undefined) assert.deepEqual(findings, check(new TextDecoder().decode(bytes)), name);
    }
  });

  it('checks 50,000 lines with a finding on every tenth, and the package goes on converting', () => {
    const lines = [];
    for (let i = 0; i < 50_000; ++i) lines.push(`${String.fromCodePoint(0x4e00 + (i % 20_000))}${i}${i % 10 === 9 ? ' ' : ''}\t${i}`);
    const findings = check(lines.join('\n'));
    assert.equal(findings.length, 5_000);
    assert.deepEqual(findings.at(-1), warning(50_000, 'a space before the TAB belongs to the phrase'));
    assert.equal(new Converter({ dictionary: 'です\tだす' }).convert('わたしです'), 'うちだす');
  });

  it('takes a string or a Uint8Array only', () => {
    for (const value of [undefined, null, 42, new String('a\tb'), ['a\tb'], new Uint16Array(2), new ArrayBuffer(2)]) {
      assert.throws(() => check(value), TypeError);
    }
  });
});
