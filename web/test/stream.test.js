// ConverterStream against convert: the same text in any chunks gives the same output.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { ConverterStream, convert } from 'namari';
import { randomChunks, seededRandom, throughStream } from './support.js';

// Phrases across chunk and line ends, surrogate pairs, lone surrogates of both kinds, CR LF.
const text = [
  'わたしは、それでいいです。',
  '以前から下さい。😀わた😀し\r',
  '\ud83dです\ude00で\ud800す\udbff',
  'ったしったしったし𠮷です\r\n',
  'それはわたく',
  '\ufeffあほ\0ばか\x1aで\rす',
].join('\n');

describe('ConverterStream', () => {
  it('gives what convert gives, cut in two at every position', async () => {
    const expected = convert(text);
    for (let cut = 0; cut <= text.length; ++cut) {
      assert.equal(await throughStream([text.slice(0, cut), text.slice(cut)]), expected, `cut at ${cut}`);
    }
  });

  it('gives what convert gives, in random chunks of every size', async () => {
    const random = seededRandom(13);
    const expected = convert(text);
    for (const longest of [1, 2, 3, 7, 40, 200]) {
      for (let run = 0; run < 20; ++run) {
        const chunks = randomChunks(text, random, longest);
        assert.equal(await throughStream(chunks), expected, JSON.stringify(chunks));
      }
    }
  });

  it('joins a surrogate pair cut between chunks, and ends a pair left open', async () => {
    assert.equal(await throughStream(['で', 'す\ud83d', '\ude00です']), 'じゃ😀じゃ');
    assert.equal(await throughStream(['です\ud83d', '', '\ud83d']), 'じゃ\ud83d\ud83d');
    assert.equal(await throughStream(['\ud83d']), '\ud83d');
    assert.equal(await throughStream([]), '');
  });

  it('never cuts a surrogate pair between the pieces it passes on', async () => {
    // A call may stop between the halves of a character past U+FFFF; its high half waits.
    const long = ('😀𠮷わたし'.repeat(20) + '\r\n').repeat(2);
    for (let size = 1; size < 48; ++size) {
      const chunks = [];
      for (let at = 0; at < long.length; at += size) chunks.push(long.slice(at, at + size));
      const pieces = [];
      const keep = (piece, controller) => {
        pieces.push(piece);
        controller.enqueue(piece);
      };
      await throughStream(chunks, () => {
        const stream = new ConverterStream();
        return { writable: stream.writable, readable: stream.readable.pipeThrough(new TransformStream({ transform: keep })) };
      });
      assert.equal(pieces.join(''), convert(long), `chunks of ${size}`);
      assert.ok(pieces.every((piece) => piece.length > 0 && piece.isWellFormed?.() !== false), `chunks of ${size}`);
    }
  });

  it('takes chunks far longer than its buffers, and a chunk of a phrase that grows most', async () => {
    const long = 'わたしは、それでいいです。\n'.repeat(20_000) + 'ったし'.repeat(30_000);
    assert.equal(await throughStream([long.slice(0, 7), long.slice(7)]), convert(long));
  });

  it('errors with TypeError on a chunk that is not a string', async () => {
    await assert.rejects(throughStream(['です', 42]), TypeError);
    await assert.rejects(throughStream([new TextEncoder().encode('です')]), TypeError);
  });

  it('is a TransformStream', () => {
    const stream = new ConverterStream();
    assert.ok(stream instanceof TransformStream);
    assert.ok(stream.readable instanceof ReadableStream && stream.writable instanceof WritableStream);
  });
});
