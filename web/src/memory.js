// The module's memory as the other files use it: the module itself, one scratch buffer for text in
// and out, and strings to and from the module in UTF-8 and UTF-16.

export const UTF8 = 1;
export const CP932 = 2;
export const ERROR = 0xffffffff;

export let wasm;
export let memory;
let heap;
// Small fixed slots for the module's out-parameters.
export let slots = 0;
// One buffer for text in and text out, kept and grown as texts get longer.
export let scratch = 0;
export let scratchSize = 0;

const encoder = new TextEncoder();
// A byte order mark in the text is text like any other and must come back out.
export const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
// With the u flag a surrogate pair is one character, so this matches lone surrogates only.
const loneSurrogate = /[\uD800-\uDFFF]/u;
const loneSurrogates = /[\uD800-\uDFFF]/gu;

// Makes a string of the UTF-16 units at [start, start + 2 * units) of the module's memory, lone
// surrogates included. String.fromCharCode over pieces of the units is faster in browsers than
// TextDecoder, which would also replace lone surrogates; an entry may offer a faster one still.
export let utf16 = (buffer, start, units) => {
  const codes = new Uint16Array(buffer, start, units);
  const pieces = [];
  // Each piece is an argument list, whose length engines limit.
  for (let at = 0; at < units; at += 16384) pieces.push(String.fromCharCode.apply(null, codes.subarray(at, at + 16384)));
  return pieces.join('');
};

// The string of a well-formed text is made by the engine's own decoder, far faster in browsers; it
// would replace lone surrogates, which only the way above keeps. The byte order mark is text.
const utf16Decoder = new TextDecoder('utf-16le', { ignoreBOM: true });
export let wellFormedUtf16 = (buffer, start, units) => utf16Decoder.decode(new Uint16Array(buffer, start, units));

// Writes the UTF-16 units of text at `start` of the module's memory; an entry may offer a faster way.
export let writeUtf16 = (buffer, start, text) => {
  const units = new Uint16Array(buffer, start, text.length);
  for (let i = 0; i < units.length; ++i) units[i] = text.charCodeAt(i);
};


/** Takes the instantiated module, and faster ways with UTF-16 if its entry has them. */
export function attach(instance, fasterUtf16, fasterWriteUtf16) {
  if (fasterUtf16) utf16 = wellFormedUtf16 = fasterUtf16;
  if (fasterWriteUtf16) writeUtf16 = fasterWriteUtf16;
  wasm = instance.exports;
  memory = wasm.memory;
  heap = new Uint8Array(memory.buffer);
  slots = wasm.malloc(16);
  if (slots === 0) throw new RangeError('namari: no memory for the module');
}

export function bytes() {
  // Growing the memory replaces its buffer; views of the old one are empty.
  if (heap.buffer !== memory.buffer) heap = new Uint8Array(memory.buffer);
  return heap;
}

export function words(at, count) {
  return new Uint32Array(memory.buffer, at, count);
}

export function readString(pointer, length = bytes().indexOf(0, pointer) - pointer) {
  return decoder.decode(bytes().subarray(pointer, pointer + length));
}

export function noMemory(size) {
  return new RangeError(`namari: not enough memory for ${size} bytes of text`);
}

/**
 * Makes the scratch buffer hold at least size bytes, of which the first `keep` stay as they are.
 * Throws RangeError when the memory cannot grow; the module goes on working all the same.
 */
export function reserve(size, keep = 0) {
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

export function isWellFormed(text) {
  return text.isWellFormed ? text.isWellFormed() : !loneSurrogate.test(text);
}

export function checkString(text, what) {
  if (typeof text !== 'string') throw new TypeError(`namari: ${what} takes a string, not ${describe(text)}`);
}

export function describe(value) {
  if (value === null) return 'null';
  if (typeof value === 'object') return value.constructor?.name ?? 'an object';
  return typeof value;
}

/**
 * Writes text at `at` as UTF-8, a lone surrogate as the three bytes UTF-8 would give it (the
 * converter passes them through as bytes that form no character). Room for 3 bytes per UTF-16
 * unit must be there. Returns the length in bytes.
 */
export function encode(text, at, wellFormed = isWellFormed(text)) {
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
export function decode(offset, size, wellFormed = false) {
  // UTF-16 units are 2 bytes, aligned.
  const out = (scratch + offset + size + 1) & ~1;
  const units = wasm.namari_web_utf16(scratch + offset, size, out) >>> 0;
  return (wellFormed ? wellFormedUtf16 : utf16)(memory.buffer, out, units);
}

/** Room for the conversion of size bytes most of the time. */
export function roomFor(size) {
  return size + Math.ceil(size / 2) + 256;
}
