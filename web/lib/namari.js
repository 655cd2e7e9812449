// The package's entry for browsers and bundlers: fetches namari.wasm from beside this file.
import { start } from './core.js';

const url = new URL('./namari.wasm', import.meta.url);

async function instantiate() {
  if (typeof WebAssembly.instantiateStreaming === 'function') {
    try {
      return (await WebAssembly.instantiateStreaming(fetch(url))).instance;
    } catch {
      // Most often served without the type application/wasm; compiled from the bytes below.
    }
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`namari: cannot load ${url}: HTTP ${response.status}`);
  return (await WebAssembly.instantiate(await response.arrayBuffer())).instance;
}

start(await instantiate());

export { check, convert, convertBytes, convertElement, Converter, ConverterStream, DictionaryError, matches, phraseCount, phrases, version } from './core.js';
