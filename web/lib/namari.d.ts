/** The library's version, e.g. "1.1.0". */
export declare const version: string;

/**
 * The dialect version of `text`, with namari-utf8's rules: line ends kept, phrases never span
 * lines, characters outside the dictionary and lone surrogates untouched.
 * @throws {TypeError} when `text` is not a string
 * @throws {RangeError} when the module's memory cannot grow to hold the text
 */
export declare function convert(text: string): string;

/** A phrase that {@link convert} replaces. */
export interface Match {
  /** Where the phrase begins, in UTF-16 units of the string: `text.slice(index, index + length) === original`. */
  index: number;
  /** Its length in UTF-16 units. */
  length: number;
  /** The phrase as it stands in the text. */
  original: string;
  /** What {@link convert} writes in its place. */
  replacement: string;
}

/**
 * The phrases that {@link convert} replaces, in order. Replacing each in the text gives what
 * `convert(text)` gives.
 * @throws {TypeError} when `text` is not a string
 */
export declare function matches(text: string): Match[];

/** The encodings of {@link convertBytes}: UTF-8, or Shift_JIS as Windows code page 932. */
export type Encoding = 'utf-8' | 'shift_jis';

/**
 * The conversion of text in bytes, byte for byte as the library converts it: bytes that form no
 * character pass through unchanged. `encoding` also takes the other labels that TextDecoder knows
 * for the two encodings ('utf8', 'sjis', 'windows-31j', ...); the default is 'utf-8'.
 * @returns a new array, not shared with the module
 * @throws {TypeError} when `bytes` is not a Uint8Array or `encoding` is unknown
 * @throws {RangeError} when the module's memory cannot grow to hold the text
 */
export declare function convertBytes(bytes: Uint8Array, encoding?: Encoding | (string & {})): Uint8Array;

/**
 * A Web Streams transform that converts text arriving in chunks cut anywhere, even inside a
 * surrogate pair, into what {@link convert} gives for the whole text.
 */
export declare class ConverterStream extends TransformStream<string, string> {
  constructor();
}

/** What {@link convertElement} changed. */
export interface ConvertedElement {
  /** Puts back every text node that still holds what was written into it. */
  restore(): void;
}

/**
 * Converts the text of a DOM subtree in place, leaving alone script, style and textarea elements,
 * contenteditable regions and anything under translate="no".
 * @throws {TypeError} when `root` is not an element, document or document fragment
 */
export declare function convertElement(root: Element | Document | DocumentFragment): ConvertedElement;

/** The dictionary: [phrase, dialect phrase] pairs, in code point order of the phrases. */
export declare function phrases(): Array<[string, string]>;
