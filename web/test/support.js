// What the tests share: a seeded random source and a stream run over chunks.
import { ConverterStream } from 'namari';

/** A random source in [0, 1) that gives the same numbers for the same seed (mulberry32). */
export function seededRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
}

/** text cut into pieces at random UTF-16 positions, none longer than `longest`, some empty. */
export function randomChunks(text, random, longest) {
  const chunks = [];
  for (let at = 0; at < text.length; ) {
    const length = Math.floor(random() * (longest + 1));
    chunks.push(text.slice(at, at + length));
    at += length;
  }
  return chunks;
}

/** What a ConverterStream (or the stream that makeStream gives) gives for the chunks, joined. */
export async function throughStream(chunks, makeStream = () => new ConverterStream()) {
  const source = new ReadableStream({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(chunk);
      controller.close();
    },
  });
  let output = '';
  for await (const piece of source.pipeThrough(makeStream())) output += piece;
  return output;
}
