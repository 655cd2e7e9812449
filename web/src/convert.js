// Converting strings and bytes, and finding the phrases of a string, with a converter's pairs.
import { cp932Pairs } from './dictionaries.js';
import { CP932, ERROR, UTF8, bytes, checkString, describe, isWellFormed, memory, noMemory, reserve, roomFor, scratch, scratchSize, slots, utf16, wasm, wellFormedUtf16, words, writeUtf16 } from './memory.js';

// Long strings are converted in slices cut after a line end, which no phrase crosses: the engine
// first runs the module's converter as baseline code, and optimises it while the first slice runs
// for the slices after it (for the 6 MB of a new converter's first text, about a third less time).
const SLICE = 1 << 18;

/**
 * Converts the `size` units of `width` bytes at unit `at` of the scratch buffer with `convert` (the
 * library's namari_convert_with or namari_convert_utf16_with) into the room from unit `out` on,
 * all of which stays, and returns the length of the conversion in units. Room for most
 * conversions is there already; one that does not fit is done again in the room it told.
 */
function convertScratch(convert, dictionary, at, size, out, width) {
  const room = () => Math.floor(scratchSize / width) - out;
  const convertOnce = () => convert(dictionary, scratch + width * at, size, scratch + width * out, room()) >>> 0;
  let length = convertOnce();
  // The only failure left with these arguments is that the dictionary's index, or its pairs in
  // UTF-16, could not be made.
  if (length === ERROR) throw noMemory(width * size);
  if (length > room()) {
    reserve(width * (out + length), width * out);
    length = convertOnce();
  }
  return length;
}

export function convertWith(pairs, text) {
  checkString(text, 'convert');
  const units = text.length;
  if (units === 0) return '';
  // The slices go in one after another at the start of the scratch buffer and their conversions
  // one after another behind the longest of them, with no UTF-8 between: the module's memory
  // holds one slice of the text, not all of it, and a first long text touches half the fresh
  // pages, each of which costs the system a fault.
  const ends = [];
  let longest = 0;
  for (let at = 0, end; at < units; at = end) {
    end = text.indexOf('\n', at + SLICE) + 1 || units;
    ends.push(end);
    longest = Math.max(longest, end - at);
  }
  reserve(2 * (longest + roomFor(units)));
  let written = 0;
  for (let i = 0, at = 0; i < ends.length; at = ends[i++]) {
    writeUtf16(memory.buffer, scratch, ends.length === 1 ? text : text.slice(at, ends[i]));
    written += convertScratch(wasm.namari_convert_utf16_with, pairs.utf8, 0, ends[i] - at, longest + written, 2);
  }
  // Replacements are whole characters: a well-formed text converts to one.
  return (utf16 === wellFormedUtf16 || isWellFormed(text) ? wellFormedUtf16 : utf16)(memory.buffer, scratch + 2 * longest, written);
}

export function matchesWith(pairs, text) {
  checkString(text, 'matches');
  const found = [];
  const units = text.length;
  if (units === 0) return found;
  reserve(2 * units);
  writeUtf16(memory.buffer, scratch, text);
  let result;
  for (let from = 0; (result = wasm.namari_next_match_utf16_with(pairs.utf8, scratch, units, from, slots)) === 1; ) {
    // namari_match_utf16: offset, length, replacement, replacement_length, in units.
    const [index, length, pointer, size] = words(slots, 4);
    found.push({ index, length, original: text.slice(index, index + length), replacement: replacement(pairs, pointer, size) });
    from = index + length;
  }
  if (result !== 0) throw noMemory(2 * units);
  return found;
}

// The replacements point into the dictionary, which never changes once made.
function replacement(pairs, pointer, length) {
  let text = pairs.replacements.get(pointer);
  if (text === undefined) {
    text = wellFormedUtf16(memory.buffer, pointer, length);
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

export function encodingOf(encoding) {
  const code = typeof encoding === 'string' ? encodings.get(encoding.trim().toLowerCase()) : undefined;
  if (code === undefined)
    throw new TypeError(`namari: unknown encoding ${JSON.stringify(String(encoding))}; use 'utf-8' or 'shift_jis'`);
  return code;
}

export function isBytes(value) {
  return ArrayBuffer.isView(value) && value[Symbol.toStringTag] === 'Uint8Array';
}

export function convertBytesWith(pairs, input, encoding) {
  if (!isBytes(input)) throw new TypeError(`namari: convertBytes takes a Uint8Array, not ${describe(input)}`);
  const dictionary = encodingOf(encoding) === UTF8 ? pairs.utf8 : cp932Pairs(pairs);
  const size = input.length;
  if (size === 0) return new Uint8Array(0);
  // The room is asked for before the input is copied, so that a text too large costs nothing.
  reserve(size + roomFor(size));
  bytes().set(input, scratch);
  const length = convertScratch(wasm.namari_convert_with, dictionary, 0, size, size, 1);
  return bytes().slice(scratch + size, scratch + size + length);
}
