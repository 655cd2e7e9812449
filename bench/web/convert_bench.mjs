#!/usr/bin/env node
// Speed of the npm package's convert on the real text in Node, next to namari-utf8 on the same
// text and to two plain JavaScript converters of the same dictionary: a trie of code points and one
// regular expression of all keys, longest first. Both read the dictionary from phrases() when they
// start, and their output is checked against convert's.
//
// Usage: node bench/web/convert_bench.mjs [namari-utf8] [corpus in UTF-8]
//
// Without a corpus it writes bench/make_corpus.py's 10 MB corpus in code page 932 and takes it
// through `iconv -f CP932 -t UTF-8` (about 13 MB), in a temporary directory removed at the end.
// namari-utf8 defaults to the release build's. The package is web/ of this checkout, built by
// `cmake --workflow --preset wasm`. Prints markdown: CPU times, best of several runs, on a
// machine that may be shared.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../..', import.meta.url));
const { convert, matches, phrases, version } = await import(join(root, 'web/lib/namari-node.js'));
const namariUtf8 = process.argv[2] ?? join(root, 'build/release/filter/namari-utf8');
const runs = 7;

const work = mkdtempSync(join(tmpdir(), 'namari-web-bench-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));
let corpusPath = process.argv[3];
if (!corpusPath) {
  const cp932 = join(work, 'corpus-cp932.txt');
  execFileSync('python3', [join(root, 'bench/make_corpus.py'), cp932, '--megabytes', '10']);
  corpusPath = join(work, 'corpus.txt');
  writeFileSync(corpusPath, execFileSync('iconv', ['-f', 'CP932', '-t', 'UTF-8', cp932], { maxBuffer: 2 ** 30 }));
}
const bytes = readFileSync(corpusPath);
const text = bytes.toString('utf8');
const megabytes = bytes.length / 1e6;

/** CPU milliseconds (user + system) of f(), and its result. */
function cpu(f) {
  const start = process.cpuUsage();
  const result = f();
  const used = process.cpuUsage(start);
  return { ms: (used.user + used.system) / 1000, result };
}

/** The first run's CPU time and the best of the rest, with the last output. */
function measure(f) {
  const first = cpu(f);
  let best = Infinity;
  let result;
  for (let i = 0; i < runs; ++i) {
    const run = cpu(f);
    best = Math.min(best, run.ms);
    result = run.result;
  }
  return { first: first.ms, best, result };
}

/**
 * namari-utf8's CPU time on the corpus (start, read, convert, write to /dev/null), from
 * /usr/bin/time over ten runs in a row, whose 10 ms resolution one run would not get past.
 */
function measureNative() {
  const expected = Buffer.from(convert(text), 'utf8');
  if (!execFileSync(namariUtf8, [corpusPath], { maxBuffer: 2 ** 30 }).equals(expected))
    throw new Error('convert and namari-utf8 differ on the corpus');
  const tenRuns = 'for i in 1 2 3 4 5 6 7 8 9 10; do "$0" "$1" >/dev/null || exit 1; done';
  let best = Infinity;
  for (let i = 0; i < 3; ++i) {
    const run = spawnSync('/usr/bin/time', ['-f', '%U %S', 'sh', '-c', tenRuns, namariUtf8, corpusPath], {
      encoding: 'utf8',
    });
    if (run.status !== 0) throw new Error(`namari-utf8 failed: ${run.stderr}`);
    const [user, system] = run.stderr.trim().split('\n').pop().split(' ').map(Number);
    best = Math.min(best, ((user + system) * 1000) / 10);
  }
  return best;
}

/**
 * A trie of code points from phrases(): at each position the longest key that begins there;
 * text between replacements is copied in slices.
 */
function makeTrieConverter() {
  const trie = new Map();
  for (const [from, to] of phrases()) {
    let node = trie;
    for (const character of from) {
      const code = character.codePointAt(0);
      if (!node.has(code)) node.set(code, new Map());
      node = node.get(code);
    }
    node.replacement = to;
  }
  return (input) => {
    const pieces = [];
    let copied = 0;
    for (let i = 0; i < input.length; ) {
      let node = trie;
      let found;
      let end = i;
      for (let j = i; j < input.length; ) {
        const code = input.codePointAt(j);
        node = node.get(code);
        if (node === undefined) break;
        j += code > 0xffff ? 2 : 1;
        if (node.replacement !== undefined) {
          found = node.replacement;
          end = j;
        }
      }
      if (found === undefined) {
        i += input.codePointAt(i) > 0xffff ? 2 : 1;
      } else {
        pieces.push(input.slice(copied, i), found);
        copied = i = end;
      }
    }
    pieces.push(input.slice(copied));
    return pieces.join('');
  };
}

/** One regular expression of every key from phrases(), longest first, so the first that matches is the longest. */
function makeRegExpConverter() {
  const pairs = new Map(phrases());
  const keys = [...pairs.keys()].sort((a, b) => b.length - a.length);
  const pattern = new RegExp(keys.map((key) => key.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')).join('|'), 'gu');
  return (input) => input.replace(pattern, (key) => pairs.get(key));
}

const native = measureNative();
const wasm = measure(() => convert(text));
const trieConvert = makeTrieConverter();
const trie = measure(() => trieConvert(text));
const regExpConvert = makeRegExpConverter();
const regExp = measure(() => regExpConvert(text));
for (const [name, run] of [['trie', trie], ['regular expression', regExp]]) {
  if (run.result !== wasm.result) throw new Error(`the ${name} converter differs from convert`);
}

// The page converts a 100 KB text box on every keystroke: convert and matches on 100 KB of it.
const box = text.slice(0, Math.round(100_000 / (bytes.length / text.length)));
const boxConvert = measure(() => convert(box));
const boxMatches = measure(() => matches(box));

const mbs = (ms) => (megabytes / (ms / 1000)).toFixed(1);
const fasterJs = Math.min(trie.best, regExp.best);
console.log('## The npm package in Node\n');
console.log(`- ${cpus()[0].model}, ${cpus().length} cores; Node ${process.versions.node}; namari ${version}`);
console.log(`- corpus: ${bytes.length} bytes of UTF-8, ${text.length} UTF-16 units`);
console.log(`- CPU time (user + system): for the JavaScript, best of ${runs} runs after a first run, a`);
console.log('  string in and a string out; for namari-utf8, the best of 3 averages over 10 runs, each');
console.log('  starting, reading the corpus and writing its output to /dev/null.\n');
console.log('| converter | CPU ms | MB/s (CPU) | first run, ms | speed vs namari-utf8 |');
console.log('|---|---:|---:|---:|---:|');
console.log(`| namari-utf8 (native) | ${native.toFixed(1)} | ${mbs(native)} | | 1.00 |`);
for (const [name, run] of [['convert (WebAssembly)', wasm], ['trie of code points (JS)', trie], ['one regular expression (JS)', regExp]]) {
  console.log(`| ${name} | ${run.best.toFixed(1)} | ${mbs(run.best)} | ${run.first.toFixed(1)} | ${(native / run.best).toFixed(2)} |`);
}
console.log('');
console.log(`- convert vs namari-utf8: ${(native / wasm.best).toFixed(2)} of its speed (at least 0.5)`);
console.log(`- convert vs the faster plain JavaScript: ${(fasterJs / wasm.best).toFixed(2)}x (at least 3)`);
console.log(`- a 100 KB text box (${box.length} units): convert ${boxConvert.best.toFixed(2)} ms,` +
  ` matches ${boxMatches.best.toFixed(2)} ms (${boxMatches.result.length} phrases)`);
