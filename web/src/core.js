// The package's functions over the WebAssembly module. The module does all the converting; these
// files only move text in and out of its memory. The entry modules (namari.js for browsers and
// bundlers, namari-node.js for Node) load the module and hand it to start(). The build makes
// lib/core.js of this file and those it imports (bundle.mjs).
import { convertBytesWith, convertWith, matchesWith } from './convert.js';
import { builtin, phraseCountWith, phrasesWith } from './dictionaries.js';
import { convertElementWith } from './element.js';
import { CP932, UTF8, attach, readString, wasm } from './memory.js';

export { check, Converter, DictionaryError } from './dictionaries.js';
export { ConverterStream } from './streams.js';

/** The library's version, e.g. "1.4.0". */
export let version = '';

/** Called once by the entry module with the instantiated module, and faster ways with UTF-16 if it has them. */
export function start(instance, fasterUtf16, fasterWriteUtf16) {
  attach(instance, fasterUtf16, fasterWriteUtf16);
  version = readString(wasm.namari_version());
  builtin.utf8 = wasm.namari_builtin(UTF8) >>> 0;
  builtin.cp932 = wasm.namari_builtin(CP932) >>> 0;
}

/**
 * The dialect version of text, with namari-utf8's rules: line ends kept, phrases never across a
 * line end, everything outside the dictionary untouched, lone surrogates included.
 */
export function convert(text) {
  return convertWith(builtin, text);
}

/** Where the phrases that convert() replaces are in text, in its own UTF-16 units. */
export function matches(text) {
  return matchesWith(builtin, text);
}

/**
 * The conversion of text in bytes, 'utf-8' or 'shift_jis' (code page 932), byte for byte as the
 * library converts it: bytes that form no character pass through unchanged.
 */
export function convertBytes(input, encoding = 'utf-8') {
  return convertBytesWith(builtin, input, encoding);
}

/** The dictionary: [phrase, dialect phrase] pairs, in code point order of the phrases. */
export function phrases(start, end) {
  return phrasesWith(builtin, start, end);
}

export function phraseCount() {
  return phraseCountWith(builtin);
}

/**
 * Converts the text of root's subtree in place, except in script, style and textarea elements,
 * contenteditable regions and under translate="no". restore() puts back every text node that
 * still holds what was written into it.
 */
export function convertElement(root) {
  return convertElementWith(builtin, root);
}
