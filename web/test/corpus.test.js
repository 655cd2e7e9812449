// The real text: bench/make_corpus.py's 10 MB corpus in UTF-8 (about 13 MB), converted by the
// package and by namari-utf8, byte for byte the same.
//
// namari-utf8 is the native program of the release build (cmake --preset release), or the one
// NAMARI_UTF8 names. Without one the comparison is skipped; tests/run-all.sh always has one.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { convert, convertBytes, matches } from 'namari';
import { randomChunks, seededRandom, throughStream } from './support.js';

const root = fileURLToPath(new URL('../..', import.meta.url));
const namariUtf8 = process.env.NAMARI_UTF8 || join(root, 'build/release/filter/namari-utf8');

function executable(path) {
  try {
    accessSync(path, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

// A program that was asked for by name must be there; the default one may be missing.
if (process.env.NAMARI_UTF8 && !executable(namariUtf8)) throw new Error(`no namari-utf8 at ${namariUtf8}`);
const skip = executable(namariUtf8) ? false : `no namari-utf8 at ${namariUtf8} (build the release preset)`;

/** Where a and b first differ, for a message that does not print 13 MB. */
function firstDifference(a, b) {
  let at = 0;
  while (at < a.length && at < b.length && a[at] === b[at]) ++at;
  return `first difference at byte ${at} of ${a.length} and ${b.length}`;
}

function assertSameBytes(actual, expected, what) {
  assert.ok(Buffer.compare(actual, expected) === 0, `${what}: ${firstDifference(actual, expected)}`);
}

describe('the real text', { skip }, () => {
  let work;
  let cp932;
  let utf8;
  let text;
  let expected;

  before(() => {
    work = mkdtempSync(join(tmpdir(), 'namari-web-'));
    const corpus = join(work, 'corpus.txt');
    execFileSync('python3', [join(root, 'bench/make_corpus.py'), corpus, '--megabytes', '10']);
    cp932 = readFileSync(corpus);
    utf8 = execFileSync('iconv', ['-f', 'CP932', '-t', 'UTF-8', corpus], { maxBuffer: 2 ** 30 });
    text = utf8.toString('utf8');
    expected = execFileSync(namariUtf8, [], { input: utf8, maxBuffer: 2 ** 30 });
  });

  after(() => rmSync(work, { recursive: true, force: true }));

  it('convert gives namari-utf8 output', () => {
    assertSameBytes(Buffer.from(convert(text), 'utf8'), expected, 'convert');
  });

  it('convertBytes gives namari-utf8 output, and the same in Shift_JIS', () => {
    assertSameBytes(convertBytes(utf8, 'utf-8'), expected, 'UTF-8');
    const expectedCp932 = execFileSync('iconv', ['-f', 'UTF-8', '-t', 'CP932'], { input: expected, maxBuffer: 2 ** 30 });
    assertSameBytes(convertBytes(cp932, 'shift_jis'), expectedCp932, 'Shift_JIS');
  });

  it('ConverterStream in random chunks gives namari-utf8 output', async () => {
    const random = seededRandom(7);
    const output = await throughStream(randomChunks(text, random, 100_000));
    assertSameBytes(Buffer.from(output, 'utf8'), expected, 'stream');
  });

  it('matches, replaced in the text, give namari-utf8 output', () => {
    const pieces = [];
    let at = 0;
    for (const { index, length, original, replacement } of matches(text)) {
      assert.equal(original, text.slice(index, index + length));
      pieces.push(text.slice(at, index), replacement);
      at = index + length;
    }
    pieces.push(text.slice(at));
    assertSameBytes(Buffer.from(pieces.join(''), 'utf8'), expected, 'matches');
  });
});
