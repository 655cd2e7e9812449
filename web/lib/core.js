// The package's functions over the WebAssembly module. The module does all the converting; this
// file only moves text in and out of its memory. The entry modules (namari.js for browsers and
// bundlers, namari-node.js for Node) load the module and hand it to start().

const UTF8 = 1;
const CP932 = 2;
const BUILTIN = 1;
const ERROR = 0xffffffff;
// namari_web_match: index, length, replacement, replacement_length, 4 bytes each.
const MATCH_WORDS = 4;
const MATCH_BATCH = 256;

/** The library's version, e.g. "1.4.0". */
export let version = '';

let wasm;
let memory;
let heap;
// Small fixed slots for the module's out-parameters, and the batch of matches.
let slots = 0;
let batch = 0;
// One buffer for text in and text out, kept and grown as texts get longer.
let scratch = 0;
let scratchSize = 0;
// The built-in pairs, behind the module-level functions.
let builtin;

const encoder = new TextEncoder();
// A byte order mark in the text is text like any other and must come back out.
const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
// With the u flag a surrogate pair is one character, so this matches lone surrogates only.
const loneSurrogate = /[\uD800-\uDFFF]/u;
const loneSurrogates = /[\uD800-\uDFFF]/gu;

// Makes a string of the UTF-16 units at [start, start + 2 * units) of the module's memory, lone
// surrogates included. String.fromCharCode over pieces of the units is faster in browsers than
// TextDecoder, which would also replace lone surrogates; an entry may offer a faster one still.
let utf16 = (buffer, start, units) => {
  const codes = new Uint16Array(buffer, start, units);
  const pieces = [];
  // Each piece is an argument list, whose length engines limit.
  for (let at = 0; at < units; at += 16384) pieces.push(String.fromCharCode.apply(null, codes.subarray(at, at + 16384)));
  return pieces.join('');
};

// The string of a well-formed text is made by the engine's own decoder, far faster in browsers; it
// would replace lone surrogates, which only the way above keeps. The byte order mark is text.
const utf16Decoder = new TextDecoder('utf-16le', { ignoreBOM: true });
let wellFormedUtf16 = (buffer, start, units) => utf16Decoder.decode(new Uint16Array(buffer, start, units));

// Writes the UTF-16 units of text at `start` of the module's memory; an entry may offer a faster way.
let writeUtf16 = (buffer, start, text) => {
  const units = new Uint16Array(buffer, start, text.length);
  for (let i = 0; i < units.length; ++i) units[i] = text.charCodeAt(i);
};

/**
 * A converter's dictionaries in the module, one per encoding (code page 932's made when first
 * needed), and what was read out of them. `owned` is false for the built-in pairs, never freed.
 */
function pairsOf(utf8, cp932, withBuiltin, owned) {
  return { utf8, cp932, withBuiltin, owned, streams: new Set(), replacements: new Map(), list: undefined, unencodable: undefined, room: 0 };
}

/** Called once by the entry module with the instantiated module, and faster ways with UTF-16 if it has them. */
export function start(instance, fasterUtf16, fasterWriteUtf16) {
  if (fasterUtf16) utf16 = wellFormedUtf16 = fasterUtf16;
  if (fasterWriteUtf16) writeUtf16 = fasterWriteUtf16;
  wasm = instance.exports;
  memory = wasm.memory;
  heap = new Uint8Array(memory.buffer);
  slots = wasm.malloc(16 + MATCH_BATCH * MATCH_WORDS * 4);
  if (slots === 0) throw new RangeError('namari: no memory for the module');
  batch = slots + 16;
  version = readString(wasm.namari_version());
  builtin = pairsOf(wasm.namari_builtin(UTF8) >>> 0, wasm.namari_builtin(CP932) >>> 0, true, false);
  builtin.unencodable = [];
}

function bytes() {
  // Growing the memory replaces its buffer; views of the old one are empty.
  if (heap.buffer !== memory.buffer) heap = new Uint8Array(memory.buffer);
  return heap;
}

function words(at, count) {
  return new Uint32Array(memory.buffer, at, count);
}

function readString(pointer, length = bytes().indexOf(0, pointer) - pointer) {
  return decoder.decode(bytes().subarray(pointer, pointer + length));
}

function noMemory(size) {
  return new RangeError(`namari: not enough memory for ${size} bytes of text`);
}

/**
 * Makes the scratch buffer hold at least size bytes, of which the first `keep` stay as they are.
 * Throws RangeError when the memory cannot grow; the module goes on working all the same.
 */
function reserve(size, keep = 0) {
  if (size <= scratchSize) return;
  if (size > ERROR) throw noMemory(size);
  // Rounded up to whole pages, so that slowly growing texts do not reallocate every time.
  const rounded = Math.min(Math.ceil(size / 65536) * 65536, ERROR);
  if (keep > 0) {
    const grown = wasm.realloc(scratch, rounded) >>> 0;
    if (grown === 0) throw noMemory(size);
    scratch = grown;
  } else {
    // Freed first, so that the allocator can extend the same block in place.
    wasm.free(scratch);
    scratchSize = 0;
    scratch = wasm.malloc(rounded) >>> 0;
    if (scratch === 0) throw noMemory(size);
  }
  scratchSize = rounded;
}

function isWellFormed(text) {
  return text.isWellFormed ? text.isWellFormed() : !loneSurrogate.test(text);
}

function checkString(text, what) {
  if (typeof text !== 'string') throw new TypeError(`namari: ${what} takes a string, not ${describe(text)}`);
}

function describe(value) {
  if (value === null) return 'null';
  if (typeof value === 'object') return value.constructor?.name ?? 'an object';
  return typeof value;
}

/**
 * Writes text at `at` as UTF-8, a lone surrogate as the three bytes UTF-8 would give it (the
 * converter passes them through as bytes that form no character). Room for 3 bytes per UTF-16
 * unit must be there. Returns the length in bytes.
 */
function encode(text, at, wellFormed = isWellFormed(text)) {
  const heapNow = bytes();
  const end = at + text.length * 3;
  if (wellFormed) return encoder.encodeInto(text, heapNow.subarray(at, end)).written;
  let position = at;
  let from = 0;
  for (const found of text.matchAll(loneSurrogates)) {
    position += encoder.encodeInto(text.slice(from, found.index), heapNow.subarray(position, end)).written;
    const unit = text.charCodeAt(found.index);
    heapNow[position++] = 0xed;
    heapNow[position++] = 0x80 | ((unit >> 6) & 0x3f);
    heapNow[position++] = 0x80 | (unit & 0x3f);
    from = found.index + 1;
  }
  return position - at + encoder.encodeInto(text.slice(from), heapNow.subarray(position, end)).written;
}

/**
 * The string of the bytes [offset, offset + size) of the scratch buffer, written by encode() or
 * converted from such bytes (from a well-formed text when `wellFormed`); room for 2 * size + 1
 * bytes more must follow them.
 */
function decode(offset, size, wellFormed = false) {
  // UTF-16 units are 2 bytes, aligned.
  const out = (scratch + offset + size + 1) & ~1;
  const units = wasm.namari_web_utf16(scratch + offset, size, out) >>> 0;
  return (wellFormed ? wellFormedUtf16 : utf16)(memory.buffer, out, units);
}

/** Room for the conversion of size bytes most of the time. */
function roomFor(size) {
  return size + Math.ceil(size / 2) + 256;
}

/**
 * Converts the size bytes at the start of the scratch buffer with a dictionary into the bytes
 * after them, growing the buffer when they do not fit, and returns the length of the conversion.
 * `extra` bytes per byte of output are kept free after it.
 */
function convertScratch(dictionary, size, extra) {
  // Text seldom grows by half, and when it does the conversion is done again with the room it told.
  reserve(size + roomFor(size) * (1 + extra), size);
  const convertOnce = () => wasm.namari_convert_with(dictionary, scratch, size, scratch + size, scratchSize - size) >>> 0;
  let length = convertOnce();
  // The only failure left with these arguments is that the dictionary's index could not be made.
  if (length === ERROR) throw noMemory(size);
  if (length > scratchSize - size) {
    reserve(size + length, size);
    length = convertOnce();
  }
  reserve(size + length * (1 + extra) + 2, size + length);
  return length;
}

function convertWith(pairs, text) {
  checkString(text, 'convert');
  const units = text.length;
  if (units === 0) return '';
  if (pairs === builtin) {
    // The built-in pairs convert the string's own units, with room for most conversions after them.
    const room = roomFor(units);
    reserve(2 * (units + room));
    writeUtf16(memory.buffer, scratch, text);
    const written = wasm.namari_web_convert_utf16(scratch, units, scratch + 2 * units, room) >>> 0;
    if (written !== ERROR)
      return (utf16 === wellFormedUtf16 || isWellFormed(text) ? wellFormedUtf16 : utf16)(memory.buffer, scratch + 2 * units, written);
    // Grown by more than half: through UTF-8 below, which measures the room it needs.
  }
  const wellFormed = isWellFormed(text);
  reserve(text.length * 3);
  const size = encode(text, scratch, wellFormed);
  // Replacements are whole characters: a well-formed text converts to one.
  return decode(size, convertScratch(pairs.utf8, size, 2), wellFormed);
}

function matchesWith(pairs, text) {
  checkString(text, 'matches');
  const found = [];
  if (text.length === 0) return found;
  reserve(text.length * 3);
  const size = encode(text, scratch);
  // namari_web_position: a byte offset and a UTF-16 index, where the search goes on.
  words(slots, 2).fill(0);
  let count;
  do {
    count = wasm.namari_web_matches_with(pairs.utf8, scratch, size, slots, batch, MATCH_BATCH) >>> 0;
    const batchWords = words(batch, count * MATCH_WORDS);
    for (let i = 0; i < batchWords.length; i += MATCH_WORDS) {
      const index = batchWords[i];
      const length = batchWords[i + 1];
      found.push({
        index,
        length,
        original: text.slice(index, index + length),
        replacement: replacement(pairs, batchWords[i + 2], batchWords[i + 3]),
      });
    }
  } while (count === MATCH_BATCH);
  return found;
}

// The replacements point into the dictionary, which never changes once made.
function replacement(pairs, pointer, length) {
  let text = pairs.replacements.get(pointer);
  if (text === undefined) {
    text = readString(pointer, length);
    pairs.replacements.set(pointer, text);
  }
  return text;
}

// The WHATWG Encoding Standard's labels of the two encodings, as TextDecoder takes them.
const encodings = new Map([
  ...['utf-8', 'utf8', 'unicode-1-1-utf-8', 'unicode11utf8', 'unicode20utf8', 'x-unicode20utf8'].map(
    (label) => [label, UTF8],
  ),
  ...['shift_jis', 'shift-jis', 'sjis', 'csshiftjis', 'ms932', 'ms_kanji', 'windows-31j', 'x-sjis'].map(
    (label) => [label, CP932],
  ),
]);

function encodingOf(encoding) {
  const code = typeof encoding === 'string' ? encodings.get(encoding.trim().toLowerCase()) : undefined;
  if (code === undefined)
    throw new TypeError(`namari: unknown encoding ${JSON.stringify(String(encoding))}; use 'utf-8' or 'shift_jis'`);
  return code;
}

function isBytes(value) {
  return ArrayBuffer.isView(value) && value[Symbol.toStringTag] === 'Uint8Array';
}

function convertBytesWith(pairs, input, encoding) {
  if (!isBytes(input)) throw new TypeError(`namari: convertBytes takes a Uint8Array, not ${describe(input)}`);
  const dictionary = encodingOf(encoding) === UTF8 ? pairs.utf8 : cp932Pairs(pairs);
  const size = input.length;
  if (size === 0) return new Uint8Array(0);
  // The room is asked for before the input is copied, so that a text too large costs nothing.
  reserve(size + roomFor(size));
  bytes().set(input, scratch);
  const length = convertScratch(dictionary, size, 0);
  return bytes().slice(scratch + size, scratch + size + length);
}

function phraseCountWith(pairs) {
  // Counting makes the dictionary's index if it is not there yet.
  const count = wasm.namari_phrase_count_with(pairs.utf8) >>> 0;
  if (count === ERROR) throw noMemory(0);
  return count;
}

/** The pairs [start, end) as slice() takes them: a few alone, or all, read once and kept. */
function phrasesWith(pairs, start, end) {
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
function cp932Pairs(pairs) {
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

function isHighSurrogate(unit) {
  return unit >= 0xd800 && unit <= 0xdbff;
}

// A stream that is dropped without being closed frees its state in the module all the same.
const streams = new FinalizationRegistry((state) => closeStream(state));

function closeStream(state) {
  wasm.namari_stream_free(state.stream);
  state.stream = 0;
  state.pairs.streams.delete(state);
}

/**
 * Converts text arriving in chunks, cut anywhere (even inside a surrogate pair or a phrase), into
 * exactly what convert() gives for the whole: with the built-in pairs, or a converter's.
 */
export class ConverterStream extends TransformStream {
  constructor(converter) {
    const owner = converter === undefined ? undefined : converterPairs(converter, 'ConverterStream');
    // The namari_stream, and a high surrogate that may yet pair with the next chunk's first unit.
    // The converter is held so that its dictionary outlives the stream.
    const state = { stream: 0, high: '', carry: [], pairs: owner ?? builtin, converter };
    super({
      transform(chunk, controller) {
        checkString(chunk, 'ConverterStream');
        let text = state.high + chunk;
        state.high = '';
        if (text.length > 0 && isHighSurrogate(text.charCodeAt(text.length - 1))) {
          state.high = text.slice(-1);
          text = text.slice(0, -1);
        }
        if (text.length > 0) emit(controller, feed(state, text));
      },
      flush(controller) {
        const text = state.high;
        state.high = '';
        let output = text.length > 0 ? feed(state, text) : '';
        if (state.stream !== 0) output += feed(state, null);
        emit(controller, output);
        closeStream(state);
        streams.unregister(state);
      },
    });
    streams.register(this, state, state);
  }
}

function emit(controller, text) {
  if (text.length > 0) controller.enqueue(text);
}

/**
 * Feeds text (null ends it) to the state's namari_stream and returns the converted text that came
 * out. Output bytes of a character not yet whole (a lone surrogate's three bytes can be cut) are
 * carried to the next call.
 */
function feed(state, text) {
  const { pairs } = state;
  if (pairs.utf8 === 0) throw freed();
  if (state.stream === 0) {
    state.stream = wasm.namari_stream_new_with(pairs.utf8) >>> 0;
    if (state.stream === 0) throw noMemory(0);
    pairs.streams.add(state);
    // What its longest replacements need to come out at all.
    pairs.room ||= wasm.namari_max_converted_size_with(pairs.utf8, wasm.namari_stream_max_held_with(pairs.utf8) >>> 0) >>> 0;
  }
  const inputSize = text === null ? 0 : text.length * 3;
  let room = Math.max(roomFor(inputSize), pairs.room + 4);
  reserve(inputSize + 3 * room + 2);
  const size = text === null ? 0 : encode(text, scratch);
  // namari_stream_convert's *in, *in_left, *out, *out_left.
  let args = words(slots, 4);
  args[0] = text === null ? 0 : scratch;
  args[1] = size;
  let output = '';
  for (;;) {
    const out = scratch + size;
    bytes().set(state.carry, out);
    args[2] = out + state.carry.length;
    args[3] = room - state.carry.length;
    const left = args[1];
    const result = wasm.namari_stream_convert(state.stream, slots, slots + 4, slots + 8, slots + 12) >>> 0;
    const end = args[2];
    const whole = wholeCharacters(out, end);
    state.carry = Array.from(bytes().subarray(whole, end));
    output += decode(size, whole - out);
    // The only failure left with these arguments is E2BIG: out of room, so go on from where it
    // stopped, with more room when nothing could be done in this much.
    if (result !== ERROR) return output;
    if (args[1] === left && end === out + state.carry.length) {
      const consumed = args[0] - scratch;
      room *= 2;
      // The input may move, and a grown memory leaves the old view empty.
      reserve(size + 3 * room + 2, size);
      args = words(slots, 4);
      args[0] = text === null ? 0 : scratch + consumed;
    }
  }
}

/** Where the last character that is not yet whole in [start, end) begins, or end. */
function wholeCharacters(start, end) {
  const heapNow = bytes();
  for (let at = end - 1; at >= start && at >= end - 3; --at) {
    const byte = heapNow[at];
    if ((byte & 0xc0) === 0x80) continue;
    const width = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
    return at + width > end ? at : end;
  }
  return end;
}

const skippedElements = new Set(['script', 'style', 'textarea']);

/** Whether the text under element is left alone: code, editable text, or marked not to translate. */
function isLeftAlone(element) {
  if (skippedElements.has(element.localName)) return true;
  const editable = element.getAttribute('contenteditable');
  if (editable !== null && editable.toLowerCase() !== 'false') return true;
  return element.getAttribute('translate')?.toLowerCase() === 'no';
}

function convertElementWith(pairs, root) {
  const type = root?.nodeType;
  if (type !== 1 && type !== 9 && type !== 11)
    throw new TypeError(`namari: convertElement takes an element, not ${describe(root)}`);
  const changed = [];
  for (let node = root; node?.nodeType === 1; node = node.parentNode) if (isLeftAlone(node)) return { restore() {} };
  const stack = [root];
  while (stack.length > 0) {
    const node = stack.pop();
    if (node.nodeType === 3) {
      const before = node.data;
      const after = convertWith(pairs, before);
      if (after !== before) {
        node.data = after;
        changed.push({ node, before, after });
      }
    } else if (node === root || (node.nodeType === 1 && !isLeftAlone(node))) {
      const children = node.childNodes;
      for (let i = children.length - 1; i >= 0; --i) stack.push(children[i]);
    }
  }
  return {
    restore() {
      for (const { node: text, before, after } of changed.splice(0)) if (text.data === after) text.data = before;
    },
  };
}

/**
 * The dialect version of text, with namari-utf8's rules: line ends kept, phrases never across a
 * line end, everything outside the dictionary untouched, lone surrogates included.
 */
export function convert(text) {
  return convertWith(builtin, text);
}

/** Where the phrases that convert() replaces are in text, in its own UTF-16 units. */
export function matches(text) {
  return matchesWith(builtin, text);
}

/**
 * The conversion of text in bytes, 'utf-8' or 'shift_jis' (code page 932), byte for byte as the
 * library converts it: bytes that form no character pass through unchanged.
 */
export function convertBytes(input, encoding = 'utf-8') {
  return convertBytesWith(builtin, input, encoding);
}

/** The dictionary: [phrase, dialect phrase] pairs, in code point order of the phrases. */
export function phrases(start, end) {
  return phrasesWith(builtin, start, end);
}

export function phraseCount() {
  return phraseCountWith(builtin);
}

/**
 * Converts the text of root's subtree in place, except in script, style and textarea elements,
 * contenteditable regions and under translate="no". restore() puts back every text node that
 * still holds what was written into it.
 */
export function convertElement(root) {
  return convertElementWith(builtin, root);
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

function freed() {
  return new Error('namari: the converter was freed');
}

// Each converter's pairs, out of reach of its users.
const converterPairs = (converter, what) => {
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
