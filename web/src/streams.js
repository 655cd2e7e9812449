// Streams of text, converted as it arrives.
import { builtin, converterPairs, freed } from './dictionaries.js';
import { ERROR, checkString, memory, noMemory, reserve, roomFor, scratch, slots, utf16, wasm, words, writeUtf16 } from './memory.js';

// A stream that is dropped without being closed frees its state in the module all the same.
const streams = new FinalizationRegistry((state) => closeStream(state));

export function closeStream(state) {
  wasm.namari_stream_free_utf16(state.stream);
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
    // The namari_stream_utf16, and a high surrogate of the output that may yet pair with the next
    // output's first unit. The converter is held so that its dictionary outlives the stream.
    const state = { stream: 0, high: '', pairs: owner ?? builtin, converter };
    super({
      transform(chunk, controller) {
        checkString(chunk, 'ConverterStream');
        emit(controller, state, feed(state, chunk), false);
      },
      flush(controller) {
        emit(controller, state, state.stream === 0 ? '' : feed(state, null), true);
        closeStream(state);
        streams.unregister(state);
      },
    });
    streams.register(this, state, state);
  }
}

/** Passes on text, all of it at the end, or but for a high surrogate at its end, which waits. */
function emit(controller, state, text, ending) {
  text = state.high + text;
  const last = text.charCodeAt(text.length - 1);
  state.high = !ending && last >= 0xd800 && last <= 0xdbff ? text.slice(-1) : '';
  if (text.length > state.high.length) controller.enqueue(state.high ? text.slice(0, -1) : text);
}

/**
 * Feeds text (null ends it) to the state's namari_stream_utf16 in the string's own units and returns
 * the converted text that came out.
 */
function feed(state, text) {
  const { pairs } = state;
  if (pairs.utf8 === 0) throw freed();
  if (state.stream === 0) {
    state.stream = wasm.namari_stream_new_utf16_with(pairs.utf8) >>> 0;
    if (state.stream === 0) throw noMemory(0);
    pairs.streams.add(state);
    // Units that its longest replacements need to come out at all.
    pairs.room ||= wasm.namari_max_converted_size_utf16_with(pairs.utf8, wasm.namari_stream_max_held_utf16_with(pairs.utf8) >>> 0) >>> 0;
  }
  const units = text === null ? 0 : text.length;
  let room = Math.max(roomFor(units), pairs.room);
  reserve(2 * (units + room));
  if (units > 0) writeUtf16(memory.buffer, scratch, text);
  // namari_stream_convert_utf16's *in, *in_left, *out, *out_left.
  let args = words(slots, 4);
  args[0] = text === null ? 0 : scratch;
  args[1] = units;
  let output = '';
  for (;;) {
    const out = scratch + 2 * units;
    args[2] = out;
    args[3] = room;
    const left = args[1];
    const result = wasm.namari_stream_convert_utf16(state.stream, slots, slots + 4, slots + 8, slots + 12) >>> 0;
    output += utf16(memory.buffer, out, (args[2] - out) / 2);
    // The only failure left with these arguments is E2BIG: out of room, so go on from where it
    // stopped, with more room when nothing could be done in this much.
    if (result !== ERROR) return output;
    if (args[1] === left && args[2] === out) {
      const consumed = args[0] - scratch;
      room *= 2;
      // The input may move, and a grown memory leaves the old view empty.
      reserve(2 * (units + room), 2 * units);
      args = words(slots, 4);
      args[0] = text === null ? 0 : scratch + consumed;
    }
  }
}
