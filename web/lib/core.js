// The package's functions over the WebAssembly module. The module does all the converting; this
// file only moves text in and out of its memory. The entry modules (namari.js for browsers and
// bundlers, namari-node.js for Node) load the module and hand it to start().

const UTF8 = 1;
const CP932 = 2;
const ERROR = 0xffffffff;
// namari_web_match: index, length, replacement, replacement_length, 4 bytes each.
const MATCH_WORDS = 4;
const MATCH_BATCH = 256;

/** The library's version, e.g. "1.1.0". */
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
let phraseList;
const replacements = new Map();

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

/** Called once by the entry module with the instantiated module, and a faster utf16 if it has one. */
export function start(instance, fasterUtf16) {
  if (fasterUtf16) utf16 = fasterUtf16;
  wasm = instance.exports;
  memory = wasm.memory;
  heap = new Uint8Array(memory.buffer);
  slots = wasm.malloc(16 + MATCH_BATCH * MATCH_WORDS * 4);
  if (slots === 0) throw new RangeError('namari: no memory for the module');
  batch = slots + 16;
  version = readString(wasm.namari_version());
}

function bytes() {
  // Growing the memory replaces its buffer; views of the old one are empty.
  if (heap.buffer !== memory.buffer) heap = new Uint8Array(memory.buffer);
  return heap;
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
function encode(text, at, wellFormed) {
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
 * converted from such bytes; room for 2 * size + 1 bytes more must follow them.
 */
function decode(offset, size) {
  // UTF-16 units are 2 bytes, aligned.
  const out = (scratch + offset + size + 1) & ~1;
  return utf16(memory.buffer, out, wasm.namari_web_utf16(scratch + offset, size, out) >>> 0);
}

/** Room for the conversion of size bytes most of the time. */
function roomFor(size) {
  return size + Math.ceil(size / 2) + 256;
}

/**
 * Converts the size bytes at the start of the scratch buffer into the bytes after them, growing
 * the buffer when they do not fit, and returns the length of the conversion. `extra` bytes per
 * byte of output are kept free after it.
 */
function convertScratch(encoding, size, extra) {
  // Text seldom grows by half, and when it does the conversion is done again with the room it told.
  reserve(size + roomFor(size) * (1 + extra), size);
  const convertOnce = () => wasm.namari_convert(encoding, scratch, size, scratch + size, scratchSize - size) >>> 0;
  let length = convertOnce();
  if (length === ERROR) throw new Error('namari: the module refused the conversion');
  if (length > scratchSize - size) {
    reserve(size + length, size);
    length = convertOnce();
  }
  reserve(size + length * (1 + extra) + 2, size + length);
  return length;
}

/**
 * The dialect version of text, with namari-utf8's rules: line ends kept, phrases never across a
 * line end, everything outside the dictionary untouched, lone surrogates included.
 */
export function convert(text) {
  checkString(text, 'convert');
  if (text.length === 0) return '';
  const wellFormed = isWellFormed(text);
  reserve(text.length * 3);
  const size = encode(text, scratch, wellFormed);
  return decode(size, convertScratch(UTF8, size, 2));
}

/** Where the phrases that convert() replaces are in text, in its own UTF-16 units. */
export function matches(text) {
  checkString(text, 'matches');
  const found = [];
  if (text.length === 0) return found;
  reserve(text.length * 3);
  const size = encode(text, scratch, isWellFormed(text));
  // namari_web_position: a byte offset and a UTF-16 index, where the search goes on.
  new Uint32Array(memory.buffer, slots, 2).fill(0);
  let count;
  do {
    count = wasm.namari_web_matches(scratch, size, slots, batch, MATCH_BATCH) >>> 0;
    const words = new Uint32Array(memory.buffer, batch, count * MATCH_WORDS);
    for (let i = 0; i < words.length; i += MATCH_WORDS) {
      const index = words[i];
      const length = words[i + 1];
      found.push({
        index,
        length,
        original: text.slice(index, index + length),
        replacement: replacement(words[i + 2], words[i + 3]),
      });
    }
  } while (count === MATCH_BATCH);
  return found;
}

function replacement(pointer, length) {
  let text = replacements.get(pointer);
  if (text === undefined) {
    text = readString(pointer, length);
    replacements.set(pointer, text);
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

/**
 * The conversion of text in bytes, 'utf-8' or 'shift_jis' (code page 932), byte for byte as the
 * library converts it: bytes that form no character pass through unchanged.
 */
export function convertBytes(input, encoding = 'utf-8') {
  if (!ArrayBuffer.isView(input) || input[Symbol.toStringTag] !== 'Uint8Array')
    throw new TypeError(`namari: convertBytes takes a Uint8Array, not ${describe(input)}`);
  const code = typeof encoding === 'string' ? encodings.get(encoding.trim().toLowerCase()) : undefined;
  if (code === undefined)
    throw new TypeError(`namari: unknown encoding ${JSON.stringify(String(encoding))}; use 'utf-8' or 'shift_jis'`);
  const size = input.length;
  if (size === 0) return new Uint8Array(0);
  // The room is asked for before the input is copied, so that a text too large costs nothing.
  reserve(size + roomFor(size));
  bytes().set(input, scratch);
  const length = convertScratch(code, size, 0);
  return bytes().slice(scratch + size, scratch + size + length);
}

/** The dictionary: [phrase, dialect phrase] pairs, in code point order of the phrases. */
export function phrases() {
  if (phraseList === undefined) {
    phraseList = [];
    const count = wasm.namari_phrase_count() >>> 0;
    for (let i = 0; i < count; ++i) {
      if (wasm.namari_phrase_at(UTF8, i, slots) !== 0) throw new Error('namari: the dictionary is unreadable');
      // namari_phrase: from, from_length, to, to_length.
      const [from, fromLength, to, toLength] = new Uint32Array(memory.buffer, slots, 4);
      phraseList.push([readString(from, fromLength), readString(to, toLength)]);
    }
  }
  return phraseList.map(([from, to]) => [from, to]);
}

function isHighSurrogate(unit) {
  return unit >= 0xd800 && unit <= 0xdbff;
}

// A stream that is dropped without being closed frees its state in the module all the same.
const streams = new FinalizationRegistry((state) => wasm.namari_stream_free(state.stream));

/**
 * Converts text arriving in chunks, cut anywhere (even inside a surrogate pair or a phrase), into
 * exactly what convert() gives for the whole.
 */
export class ConverterStream extends TransformStream {
  constructor() {
    // The namari_stream, and a high surrogate that may yet pair with the next chunk's first unit.
    const state = { stream: 0, high: '', carry: [] };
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
        wasm.namari_stream_free(state.stream);
        state.stream = 0;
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
  if (state.stream === 0) {
    state.stream = wasm.namari_stream_new(UTF8) >>> 0;
    if (state.stream === 0) throw noMemory(0);
  }
  const inputSize = text === null ? 0 : text.length * 3;
  const room = roomFor(inputSize);
  // The input, then the output and its UTF-16 form.
  reserve(inputSize + 3 * room + 2);
  const size = text === null ? 0 : encode(text, scratch, isWellFormed(text));
  // namari_stream_convert's *in, *in_left, *out, *out_left.
  const args = new Uint32Array(memory.buffer, slots, 4);
  args[0] = text === null ? 0 : scratch;
  args[1] = size;
  let output = '';
  for (;;) {
    const out = scratch + size;
    bytes().set(state.carry, out);
    args[2] = out + state.carry.length;
    args[3] = room - state.carry.length;
    const result = wasm.namari_stream_convert(state.stream, slots, slots + 4, slots + 8, slots + 12) >>> 0;
    const end = args[2];
    const whole = wholeCharacters(out, end);
    state.carry = Array.from(bytes().subarray(whole, end));
    output += decode(size, whole - out);
    // The only failure left with these arguments is E2BIG: out of room, so go on from where it stopped.
    if (result !== ERROR) return output;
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

/**
 * Converts the text of root's subtree in place, except in script, style and textarea elements,
 * contenteditable regions and under translate="no". restore() puts back every text node that
 * still holds what was written into it.
 */
export function convertElement(root) {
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
      const after = convert(before);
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
