#!/usr/bin/env node
// A large dictionary in the npm package, against opencc-js: OpenCC's simplified-to-traditional
// pairs (about 53,000: STPhrases over STCharacters, the first value of each), as a namari
// Converter made from the dictionary text and as opencc-js's CustomConverter made from the same
// pairs, on the same Chinese text; the outputs must be identical.
//
// Usage: node bench/web/opencc_bench.mjs [megabytes of text, default 4 | a UTF-8 text file] [processes]
//
// With a number of processes, the first converts, each measured once a process, are measured in
// that many fresh processes one after another, and their medians and ranges printed: opencc-js's
// first convert varies far more from process to process than namari's.
//
// Needs Debian's opencc (opencc_dict and its data files) and this directory's opencc-js (npm ci in
// bench/web). The dumps and the dictionary go to a temporary directory removed at the end. The
// text is made from the dictionary's own phrases and characters and from common characters that
// it leaves alone, with punctuation and line ends, by a seeded random source, so that every run
// measures the same text; or a file's text, such as Debian's Chinese manual pages
// (find /usr/share/man/zh_CN -name '*.gz' | sort | xargs zcat > zh.txt, 6.3 MB). Prints markdown: CPU times, best of several runs after a first one.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as OpenCC from 'opencc-js';

const root = fileURLToPath(new URL('../..', import.meta.url));
const { Converter, version } = await import(join(root, 'web/lib/namari-node.js'));
const { seededRandom } = await import(join(root, 'web/test/support.js'));
const argument = process.argv[2] ?? '4';
const textFile = existsSync(argument) ? argument : undefined;
const megabytes = Number(argument);
const runs = 5;
const processes = Number(process.argv[3] ?? 1);
const child = process.env.NAMARI_OPENCC_BENCH_CHILD === '1';

if (processes > 1) {
  const samples = [];
  for (let i = 0; i < processes; ++i) {
    const output = execFileSync(process.execPath, [fileURLToPath(import.meta.url), argument], {
      env: { ...process.env, NAMARI_OPENCC_BENCH_CHILD: '1' },
      encoding: 'utf8',
    });
    samples.push(JSON.parse(output));
  }
  const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  };
  const figure = (values, digits) =>
    `${median(values).toFixed(digits)} (${Math.min(...values).toFixed(digits)}-${Math.max(...values).toFixed(digits)})`;
  const of = (name) => samples.map((sample) => sample[name]);
  const ratios = samples.map((sample) => sample.openccFirst / sample.namariFirst);
  console.log(`## First converts in ${processes} fresh processes: median (range)\n`);
  console.log(`- ${cpus()[0].model}, ${cpus().length} cores; Node ${process.versions.node}; namari ${version}; opencc-js 1.4; text: ${textFile ?? 'made from the pairs'}\n`);
  console.log('| | namari | opencc-js | opencc-js / namari |');
  console.log('|---|---:|---:|---:|');
  console.log(`| first convert | ${figure(of('namariFirst'), 1)} ms | ${figure(of('openccFirst'), 1)} ms | ${figure(ratios, 2)} |`);
  console.log(`| convert (best of ${runs} after the first) | ${figure(of('namariBest'), 1)} ms | ${figure(of('openccBest'), 1)} ms | ${figure(samples.map((sample) => sample.openccBest / sample.namariBest), 2)} |`);
  console.log(`\n- a new converter's first convert against opencc-js's best convert: ${figure(samples.map((sample) => sample.openccBest / sample.namariFirst), 2)}`);
  process.exit(0);
}

const work = mkdtempSync(join(tmpdir(), 'namari-opencc-bench-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

/** OpenCC's pairs of one data file: `key TAB value [value ...]`, the first value taken. */
function dump(name) {
  const output = join(work, `${name}.txt`);
  execFileSync('opencc_dict', ['-i', `/usr/share/opencc/${name}.ocd2`, '-o', output, '-f', 'ocd2', '-t', 'text']);
  const pairs = [];
  for (const line of readFileSync(output, 'utf8').split('\n')) {
    const tab = line.indexOf('\t');
    if (tab > 0) pairs.push([line.slice(0, tab), line.slice(tab + 1).split(' ')[0]]);
  }
  return pairs;
}

const characters = dump('STCharacters');
const phrasePairs = dump('STPhrases');
const merged = new Map([...characters, ...phrasePairs]);
const pairs = [...merged];
const dictionary = pairs.map(([from, to]) => `${from}\t${to}`).join('\n') + '\n';

function makeText() {
  const random = seededRandom(53);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const phraseKeys = phrasePairs.map(([from]) => from);
  const characterKeys = characters.map(([from]) => from);
  // Common characters that neither dictionary changes, so that some of the text passes through.
  const plain = [...'的是在不了有人我他这中大为上个国和地到以说时要就出会可也你对生能而子那得于着下自之年过发后作里用道行所然家种事成方多经么去法学如都同现'].filter(
    (character) => !merged.has(character),
  );
  const pieces = [];
  let size = 0;
  let lineLength = 0;
  while (size < megabytes * 1e6) {
    const roll = random();
    const piece = roll < 0.35 ? pick(phraseKeys) : roll < 0.6 ? pick(characterKeys) : roll < 0.93 ? pick(plain) : pick(['，', '。', '、', '「', '」', ' ', 'A1']);
    pieces.push(piece);
    size += Buffer.byteLength(piece);
    lineLength += piece.length;
    if (lineLength > 60 && random() < 0.1) {
      pieces.push('\n');
      lineLength = 0;
    }
  }
  return pieces.join('');
}

const text = textFile ? readFileSync(textFile, 'utf8') : makeText();
const textBytes = Buffer.byteLength(text);

/** CPU milliseconds (user + system) of f(), and its result. */
function cpu(f) {
  const start = process.cpuUsage();
  const result = f();
  const used = process.cpuUsage(start);
  return { ms: (used.user + used.system) / 1000, result };
}

/** The first run's CPU time and the best of the rest, with the last result. */
function measure(f, count = runs) {
  const first = cpu(f);
  let best = first.ms;
  let { result } = first;
  for (let i = 0; i < count; ++i) {
    const run = cpu(f);
    best = Math.min(best, run.ms);
    result = run.result;
  }
  return { first: first.ms, best, result };
}

let made = [];
const makeNamari = measure(() => {
  const converter = new Converter({ dictionary, builtin: false });
  made.push(converter);
  return converter;
});
// Ready to convert: the library makes a dictionary's index on its first use, which phraseCount()
// asks for without converting anything.
const makeNamariIndexed = measure(() => {
  const converter = new Converter({ dictionary, builtin: false });
  converter.phraseCount();
  made.push(converter);
  return converter;
});
const makeNamariPairs = measure(() => {
  const converter = new Converter({ dictionary: pairs, builtin: false });
  made.push(converter);
  return converter;
});
const namari = makeNamari.result;
for (const converter of made) if (converter !== namari) converter.free();
made = [];
const makeOpencc = measure(() => OpenCC.CustomConverter(pairs));
const opencc = makeOpencc.result;

// The first conversion also builds namari's index of the dictionary; it is timed on its own.
const firstNamari = cpu(() => namari.convert(text));
const convertNamari = measure(() => namari.convert(text));
const convertOpencc = measure(() => opencc(text));
if (convertNamari.result !== convertOpencc.result) {
  let at = 0;
  while (convertNamari.result[at] === convertOpencc.result[at]) ++at;
  throw new Error(`namari and opencc-js differ at unit ${at}: ${JSON.stringify(convertNamari.result.slice(at, at + 20))} and ${JSON.stringify(convertOpencc.result.slice(at, at + 20))}`);
}
if (convertNamari.result === text) throw new Error('the dictionary changed nothing');

if (child) {
  console.log(JSON.stringify({ namariFirst: firstNamari.ms, openccFirst: convertOpencc.first, namariBest: convertNamari.best, openccBest: convertOpencc.best }));
  process.exit(0);
}

const mbs = (ms) => (textBytes / 1e6 / (ms / 1000)).toFixed(1);
console.log('## A large dictionary: namari Converter vs opencc-js CustomConverter\n');
console.log(`- ${cpus()[0].model}, ${cpus().length} cores; Node ${process.versions.node}; namari ${version}; opencc-js 1.4`);
console.log(`- ${pairs.length} pairs (${phrasePairs.length} of STPhrases, ${characters.length} of STCharacters), dictionary text ${Buffer.byteLength(dictionary)} bytes`);
console.log(`- text: ${textFile ?? 'made from the pairs'}, ${textBytes} bytes of UTF-8, ${text.length} UTF-16 units; outputs identical`);
console.log(`- CPU time (user + system), best of ${runs} runs after a first one\n`);
console.log('| step | namari | opencc-js | opencc-js / namari |');
console.log('|---|---:|---:|---:|');
const row = (name, ours, theirs) =>
  console.log(`| ${name} | ${ours.toFixed(1)} ms | ${theirs.toFixed(1)} ms | ${(theirs / ours).toFixed(1)} |`);
row('make the converter from the dictionary text', makeNamari.best, makeOpencc.best);
row('make the converter from the pairs', makeNamariPairs.best, makeOpencc.best);
row('make it from the text and build its index', makeNamariIndexed.best, makeOpencc.best);
row('first convert (the engine\'s first tier; namari builds its index)', firstNamari.ms, convertOpencc.first);
row('convert', convertNamari.best, convertOpencc.best);
console.log('');
console.log(`- a new converter's first convert (its index built) against opencc-js's convert: ${(convertOpencc.first / firstNamari.ms).toFixed(1)} times as fast against its first, ${(convertOpencc.best / firstNamari.ms).toFixed(1)} against its best`);
console.log(`- convert: namari ${mbs(convertNamari.best)} MB/s, opencc-js ${mbs(convertOpencc.best)} MB/s`);
console.log(`- making the converter: namari ${(makeNamariIndexed.best / makeOpencc.best).toFixed(2)} of opencc-js's time, its index included`);
