// Converting strings and bytes, and finding the phrases of a string, with a converter's pairs.
import { builtin, cp932Pairs } from './dictionaries.js';
import { CP932, ERROR, UTF8, bytes, checkString, decode, describe, encode, isWellFormed, memory, noMemory, readString, reserve, roomFor, scratch, scratchSize, slots, utf16, wasm, wellFormedUtf16, words, writeUtf16 } from './memory.js';

// namari_web_match: index, length, replacement, replacement_length, 4 bytes each, after the slots.
const MATCH_WORDS = 4;
const MATCH_BATCH = 256;
export const SLOT_BYTES = 16 + MATCH_BATCH * MATCH_WORDS * 4;

/**
 * Converts the size bytes at the start of the scratch buffer with a dictionary into the bytes
 * after them, growing the buffer when they do not fit, and returns the length of the conversion.
 * `extra` bytes per byte of output are kept free after it.
 */
export function convertScratch(dictionary, size, extra) {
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

export function convertWith(pairs, text) {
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

export function matchesWith(pairs, text) {
  checkString(text, 'matches');
  const found = [];
  if (text.length === 0) return found;
  reserve(text.length * 3);
  const size = encode(text, scratch);
  // namari_web_position: a byte offset and a UTF-16 index, where the search goes on.
  words(slots, 2).fill(0);
  let count;
  do {
    count = wasm.namari_web_matches_with(pairs.utf8, scratch, size, slots, (slots + 16), MATCH_BATCH) >>> 0;
    const batchWords = words((slots + 16), count * MATCH_WORDS);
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
  const length = convertScratch(dictionary, size, 0);
  return bytes().slice(scratch + size, scratch + size + length);
}
