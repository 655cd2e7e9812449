// The package's entry for Node: reads namari.wasm from beside this file.
import { readFile } from 'node:fs/promises';
import { start } from './core.js';

const { instance } = await WebAssembly.instantiate(await readFile(new URL('./namari.wasm', import.meta.url)));
// Buffer makes a string of UTF-16 bytes, and the bytes of a string, with a plain copy; TextDecoder
// and a loop of charCodeAt are far slower.
start(
  instance,
  (buffer, start, units) => Buffer.from(buffer, start, 2 * units).toString('utf16le'),
  (buffer, start, text) => Buffer.from(buffer, start, 2 * text.length).write(text, 'utf16le'),
);

export { check, convert, convertBytes, convertElement, Converter, ConverterStream, DictionaryError, matches, phraseCount, phrases, version } from './core.js';
