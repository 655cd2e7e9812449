// The package's entry for Node: reads namari.wasm from beside this file.
import { readFile } from 'node:fs/promises';
import { start } from './core.js';

const { instance } = await WebAssembly.instantiate(await readFile(new URL('./namari.wasm', import.meta.url)));
// Buffer makes a string of UTF-16 bytes with a plain copy, TextDecoder far more slowly.
start(instance, (buffer, start, units) => Buffer.from(buffer, start, 2 * units).toString('utf16le'));

export { convert, convertBytes, convertElement, Converter, ConverterStream, DictionaryError, matches, phraseCount, phrases, version } from './core.js';
