// The package's entry for Node: reads namari.wasm from beside this file.
import { readFile } from 'node:fs/promises';
import { start } from './core.js';

const { instance } = await WebAssembly.instantiate(await readFile(new URL('./namari.wasm', import.meta.url)));
start(instance);

export { convert, convertBytes, convertElement, ConverterStream, matches, phrases, version } from './core.js';
