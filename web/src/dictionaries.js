// Dictionaries in the module: the built-in pairs, converters with pairs of their own, their pairs
// read back and made again for code page 932, and the checker of dictionary texts.
import { convertBytesWith, convertWith, encodingOf, isBytes, matchesWith } from './convert.js';
import { convertElementWith } from './element.js';
import { CP932, ERROR, UTF8, bytes, decoder, describe, encode, isWellFormed, noMemory, readString, reserve, scratch, slots, wasm, words } from './memory.js';
import { ConverterStream, closeStream } from './streams.js';

const BUILTIN = 1;

/**
 * A converter's dictionaries in the module, one per encoding (code page 932's made when first
 * needed), and what was read out of them. `owned` is false for the built-in pairs, never freed.
 */
function pairsOf(utf8, cp932, withBuiltin, owned) {
  return { utf8, cp932, withBuiltin, owned, streams: new Set(), replacements: new Map(), list: undefined, unencodable: undefined, room: 0 };
}

/** The built-in pairs, behind the module-level functions; in the module once it is there. */
export const builtin = pairsOf(0, 0, true, false);
builtin.unencodable = [];

export function phraseCountWith(pairs) {
  // Counting makes the dictionary's index if it is not there yet.
  const count = wasm.namari_phrase_count_with(pairs.utf8) >>> 0;
  if (count === ERROR) throw noMemory(0);
  return count;
}

/** The pairs [start, end) as slice() takes them: a few alone, or all, read once and kept. */
export function phrasesWith(pairs, start, end) {
  if (pairs.list === undefined) {
    const count = phraseCountWith(pairs);
    const at = (value, fallback) => {
      const i = value === undefined ? fallback : Math.trunc(Number(value)) || 0;
      return i < 0 ? Math.max(count + i, 0) : Math.min(i, count);
    };
    const from = at(start, 0);
    const to = Math.max(from, at(end, count));
    if (to - from < count) return readPairs(pairs, from, to);
    pairs.list = readPairs(pairs, 0, count);
  }
  return pairs.list.slice(start, end).map(([from, to]) => [from, to]);
}

function readPairs(pairs, from, to) {
  const count = to - from;
  // Every string's bytes into one array and one decode for all: tens of thousands of pairs are
  // read as fast as a few. The strings are whole UTF-8 characters, so each one's UTF-16 length
  // is counted from its bytes.
  const ranges = new Uint32Array(count * 4);
  const phrase = words(slots, 4);
  let total = 0;
  for (let i = 0; i < count * 4; i += 4) {
    if (wasm.namari_phrase_at_with(pairs.utf8, from + (i >> 2), slots) !== 0) throw new Error('namari: the dictionary is unreadable');
    // namari_phrase: from, from_length, to, to_length. The memory does not grow in between.
    for (let j = 0; j < 4; ++j) ranges[i + j] = phrase[j];
    total += ranges[i + 1] + ranges[i + 3];
  }
  const all = new Uint8Array(total);
  const heapNow = bytes();
  for (let i = 0, at = 0; i < ranges.length; i += 2) {
    for (let from = ranges[i], end = from + ranges[i + 1]; from < end; ) all[at++] = heapNow[from++];
  }
  const text = decoder.decode(all);
  const strings = new Array(count * 2);
  for (let i = 0, at = 0, unit = 0; i < strings.length; ++i) {
    let units = 0;
    for (const end = at + ranges[i * 2 + 1]; at < end; ++at) units += ((all[at] & 0xc0) !== 0x80) + (all[at] >= 0xf0);
    strings[i] = text.slice(unit, unit + units);
    unit += units;
  }
  const list = new Array(count);
  for (let i = 0; i < count; ++i) list[i] = [strings[2 * i], strings[2 * i + 1]];
  return list;
}

// Code page 932 as TextDecoder reads it, turned round: each character's bytes, made once when a
// converter first needs its pairs in Shift_JIS. Where several codes give one character, the first
// is taken, leaving out the NEC-selected IBM rows (lead bytes 0xED and 0xEE), as Windows and the
// Encoding Standard's encoder do.
let cp932Codes;
function cp932Table() {
  if (cp932Codes) return cp932Codes;
  const codes = [0x80];
  for (let code = 0xa1; code <= 0xdf; ++code) codes.push(code);
  for (let lead = 0x81; lead <= 0xfc; lead = lead === 0x9f ? 0xe0 : lead + 1) {
    if (lead === 0xed || lead === 0xee) continue;
    for (let trail = 0x40; trail <= 0xfc; ++trail) if (trail !== 0x7f) codes.push((lead << 8) | trail);
  }
  // One decode for all: each code then LF, which no code takes as its second byte.
  const input = [];
  for (const code of codes) input.push(...(code > 0xff ? [code >> 8, code & 0xff] : [code]), 0x0a);
  const characters = new TextDecoder('shift_jis').decode(Uint8Array.from(input)).split('\n');
  cp932Codes = new Map();
  codes.forEach((code, i) => {
    const character = characters[i];
    if (character.length === 1 && character !== '\ufffd' && !cp932Codes.has(character)) cp932Codes.set(character, code);
  });
  return cp932Codes;
}

/** text in code page 932, or null when it holds a character that code page 932 lacks. */
function toCp932(text) {
  const table = cp932Table();
  const out = [];
  for (const character of text) {
    const unit = character.charCodeAt(0);
    if (unit < 0x80) {
      out.push(unit);
      continue;
    }
    const code = table.get(character);
    if (code === undefined) return null;
    if (code > 0xff) out.push(code >> 8);
    out.push(code & 0xff);
  }
  return Uint8Array.from(out);
}

/** The pairs a converter has beyond the built-in ones: its own, and those that replace a built-in one. */
function ownPairs(pairs) {
  const all = phrasesWith(pairs);
  if (!pairs.withBuiltin) return all;
  const builtinPairs = new Map(phrasesWith(builtin));
  return all.filter(([from, to]) => builtinPairs.get(from) !== to);
}

/** The converter's code page 932 dictionary: the same pairs, less those it cannot hold. */
export function cp932Pairs(pairs) {
  if (pairs.cp932 !== 0) return pairs.cp932;
  const dictionary = newDictionary(CP932, pairs.withBuiltin);
  const left = [];
  try {
    for (const pair of ownPairs(pairs)) {
      const [from, to] = pair.map(toCp932);
      if (from === null || to === null) {
        left.push(pair);
        continue;
      }
      reserve(from.length + to.length);
      bytes().set(from, scratch);
      bytes().set(to, scratch + from.length);
      if (wasm.namari_dictionary_add(dictionary, scratch, from.length, scratch + from.length, to.length) !== 0)
        throw noMemory(from.length + to.length);
    }
  } catch (error) {
    wasm.namari_dictionary_free(dictionary);
    throw error;
  }
  pairs.cp932 = dictionary;
  pairs.unencodable = left;
  return dictionary;
}

function newDictionary(encoding, withBuiltin) {
  const dictionary = wasm.namari_dictionary_new(encoding, withBuiltin ? BUILTIN : 0) >>> 0;
  if (dictionary === 0) throw noMemory(0);
  return dictionary;
}

/**
 * The library's findings for a dictionary text, a string or a file's bytes, in line order: every
 * line that a Converter refuses, and the warnings, each as { line, reason, warning }.
 */
export function check(text) {
  let size;
  if (typeof text === 'string') {
    reserve(text.length * 3);
    size = encode(text, scratch);
  } else if (isBytes(text)) {
    size = text.length;
    reserve(size);
    bytes().set(text, scratch);
  } else {
    throw new TypeError(`namari: check takes a string or a Uint8Array, not ${describe(text)}`);
  }
  const findings = wasm.namari_check(UTF8, scratch, size) >>> 0;
  if (findings === 0) throw noMemory(size);
  try {
    const list = new Array(wasm.namari_findings_count(findings) >>> 0);
    for (let i = 0; i < list.length; ++i) {
      wasm.namari_finding_at(findings, i, slots);
      // namari_finding: line, reason, warning.
      const [line, reason, warning] = words(slots, 3);
      list[i] = { line, reason: readString(reason), warning: warning !== 0 };
    }
    return list;
  } finally {
    wasm.namari_findings_free(findings);
  }
}

/** A wrong line of a dictionary text, or a wrong pair: `line` is 1-based, in what held it. */
export class DictionaryError extends Error {
  constructor(line, reason, what = 'line') {
    super(`namari: ${what} ${line}: ${reason}`);
    this.name = 'DictionaryError';
    this.line = line;
    this.reason = reason;
  }
}

export function freed() {
  return new Error('namari: the converter was freed');
}

// Each converter's pairs, out of reach of its users.
export const converterPairs = (converter, what) => {
  const pairs = converterState.get(converter);
  if (pairs === undefined) throw new TypeError(`namari: ${what} takes a Converter, not ${describe(converter)}`);
  if (pairs.utf8 === 0) throw freed();
  return pairs;
};
const converterState = new WeakMap();

function release(pairs) {
  for (const state of pairs.streams) closeStream(state);
  wasm.namari_dictionary_free(pairs.utf8);
  wasm.namari_dictionary_free(pairs.cp932);
  pairs.utf8 = 0;
  pairs.cp932 = 0;
}

// A converter that is dropped without free() frees its dictionaries all the same. Its streams
// hold it, so it goes after them.
const converters = new FinalizationRegistry(release);

/** Adds a dictionary text to a dictionary; throws DictionaryError for a wrong line. */
function loadText(dictionary, text) {
  reserve(text.length * 3);
  const size = encode(text, scratch);
  if (wasm.namari_dictionary_load(dictionary, scratch, size, slots) >>> 0 !== ERROR) return;
  // namari_load_error: line, reason.
  const [line, reason] = words(slots, 2);
  if (line === 0) throw noMemory(size);
  throw new DictionaryError(line, readString(reason));
}

/** Why the library refused a pair, in its words for a line. */
function pairError(from, to) {
  if (from === '') return 'the phrase is empty';
  for (const [character, name] of [['\r', 'a CR'], ['\n', 'an LF'], ['\0', 'a NUL byte']])
    if (from.includes(character)) return `the phrase holds ${name}`;
  if (!isWellFormed(from)) return 'the phrase holds a lone surrogate';
  if (!isWellFormed(to)) return 'the replacement holds a lone surrogate';
  return null;
}

function addPair(dictionary, pair, position) {
  const [from, to] = Array.isArray(pair) ? pair : [];
  if (typeof from !== 'string' || typeof to !== 'string' || pair.length !== 2)
    throw new TypeError(`namari: pair ${position} is not a [phrase, replacement] pair of strings`);
  reserve((from.length + to.length) * 3);
  const fromSize = encode(from, scratch);
  const toSize = encode(to, scratch + fromSize);
  if (wasm.namari_dictionary_add(dictionary, scratch, fromSize, scratch + fromSize, toSize) === 0) return;
  const reason = pairError(from, to);
  if (reason === null) throw noMemory(fromSize + toSize);
  throw new DictionaryError(position, reason, 'pair');
}

function isPair(value) {
  return Array.isArray(value) && value.length === 2 && typeof value[0] === 'string';
}

/** Adds options.dictionary: a text, pairs, or an array of texts, pairs and iterables of pairs. */
function addSource(dictionary, source) {
  if (typeof source === 'string') return loadText(dictionary, source);
  if (source === null || typeof source !== 'object' || typeof source[Symbol.iterator] !== 'function')
    throw new TypeError(`namari: a dictionary is a text or pairs, not ${describe(source)}`);
  let position = 0;
  for (const item of source) {
    ++position;
    if (typeof item === 'string' && Array.isArray(source)) loadText(dictionary, item);
    else if (isPair(item) || !Array.isArray(source) || typeof item?.[Symbol.iterator] !== 'function') addPair(dictionary, item, position);
    else {
      let inner = 0;
      for (const pair of item) addPair(dictionary, pair, ++inner);
    }
  }
}

/**
 * A converter with pairs of its own: options.dictionary (a dictionary text, [phrase, replacement]
 * pairs, or an array of either, added in order, the later pair winning) over the built-in pairs,
 * or over none with options.builtin false.
 */
export class Converter {
  constructor(options = {}) {
    if (options === null || typeof options !== 'object') throw new TypeError(`namari: Converter takes options, not ${describe(options)}`);
    const { dictionary: source, builtin: withBuiltin = true } = options;
    const dictionary = newDictionary(UTF8, withBuiltin);
    try {
      if (source !== undefined) addSource(dictionary, source);
    } catch (error) {
      wasm.namari_dictionary_free(dictionary);
      throw error;
    }
    const pairs = pairsOf(dictionary, 0, Boolean(withBuiltin), true);
    converterState.set(this, pairs);
    converters.register(this, pairs, pairs);
  }

  convert(text) {
    return convertWith(converterPairs(this, 'convert'), text);
  }

  matches(text) {
    return matchesWith(converterPairs(this, 'matches'), text);
  }

  convertBytes(input, encoding = 'utf-8') {
    return convertBytesWith(converterPairs(this, 'convertBytes'), input, encoding);
  }

  convertElement(root) {
    return convertElementWith(converterPairs(this, 'convertElement'), root);
  }

  phrases(start, end) {
    return phrasesWith(converterPairs(this, 'phrases'), start, end);
  }

  phraseCount() {
    return phraseCountWith(converterPairs(this, 'phraseCount'));
  }

  stream() {
    return new ConverterStream(this);
  }

  /** The pairs left out for text in `encoding`, which cannot hold their characters. */
  unencodable(encoding = 'shift_jis') {
    const pairs = converterPairs(this, 'unencodable');
    if (encodingOf(encoding) === UTF8) return [];
    cp932Pairs(pairs);
    return pairs.unencodable.map(([from, to]) => [from, to]);
  }

  /** Frees the dictionaries at once, and the streams still open; any later call throws. */
  free() {
    const pairs = converterState.get(this);
    if (pairs === undefined || pairs.utf8 === 0) return;
    converters.unregister(pairs);
    release(pairs);
  }
}
