// Streams of text, converted as it arrives.
import { builtin, converterPairs, freed } from './dictionaries.js';
import { ERROR, bytes, checkString, decode, encode, noMemory, reserve, roomFor, scratch, slots, wasm, words } from './memory.js';

function isHighSurrogate(unit) {
  return unit >= 0xd800 && unit <= 0xdbff;
}

// A stream that is dropped without being closed frees its state in the module all the same.
const streams = new FinalizationRegistry((state) => closeStream(state));

export function closeStream(state) {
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
