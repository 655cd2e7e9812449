/** The library's version, e.g. "1.4.0". */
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
  /**
   * @param converter whose pairs to convert with (the built-in pairs without one); it is kept
   *   alive by the stream, and freeing it ends the stream with an error
   * @throws {TypeError} when `converter` is given and is not a {@link Converter}
   */
  constructor(converter?: Converter);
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

/**
 * The dictionary: [phrase, dialect phrase] pairs, in code point order of the phrases; with `start`
 * and `end`, only those from `start` up to `end`, as `Array.prototype.slice` takes them, which a
 * large dictionary reads far faster than the whole.
 */
export declare function phrases(start?: number, end?: number): Array<[string, string]>;

/** How many pairs {@link phrases} gives. */
export declare function phraseCount(): number;

/** A `[phrase, replacement]` pair of a dictionary. */
export type Pair = readonly [phrase: string, replacement: string];

/**
 * A dictionary for {@link Converter}: a dictionary text in the file format of namari-utf8 `-d`
 * (one pair a line: the phrase, a TAB, the replacement; `#` lines and empty lines skipped), an
 * iterable of pairs, or an array of texts, pairs and iterables of pairs, added in order.
 */
export type DictionarySource = string | Iterable<Pair> | ReadonlyArray<string | Pair | Iterable<Pair>>;

/** The options of {@link Converter}. */
export interface ConverterOptions {
  /** Pairs added in order over the built-in ones: a later pair replaces an earlier one with the same phrase. */
  dictionary?: DictionarySource;
  /** Start from the built-in pairs (the default) or, with `false`, from none. */
  builtin?: boolean;
}

/** A finding of {@link check}. */
export interface Finding {
  /** The 1-based line it is on; 0 for the text as a whole ("the text holds no pair"). */
  line: number;
  /** What is wrong, in the library's words, e.g. "a space before the TAB belongs to the phrase". */
  reason: string;
  /**
   * `false` for an error: a line that {@link Converter} refuses, with the reason its
   * {@link DictionaryError} gives; `true` for a warning: the line loads, but most likely does not
   * do what its writer meant.
   */
  warning: boolean;
}

/**
 * Checks a dictionary text as the library's checker does and gives every finding, in line order:
 * each line that {@link Converter} refuses (not only the first), and warnings for a space or an
 * ideographic space just before or after the TAB or at the end of the line, a second TAB, a phrase
 * given again (the later line wins and names the earlier one), and a text with no pair. A file's
 * raw bytes may be given instead of a string: a file that looks like UTF-16 or Shift_JIS is then
 * told so by its first error ("the file looks like UTF-16; save it as UTF-8").
 * @param text a dictionary text, or the bytes of a UTF-8 dictionary file
 * @throws {TypeError} when `text` is neither a string nor a Uint8Array
 * @throws {RangeError} when the module's memory cannot grow to hold the text
 */
export declare function check(text: string | Uint8Array): Finding[];

/** A wrong line of a dictionary text, or a wrong pair. */
export declare class DictionaryError extends Error {
  /** The 1-based line within the text that held it, or the pair's 1-based position among the pairs. */
  readonly line: number;
  /** What is wrong with it, e.g. "no TAB between the phrase and the replacement". */
  readonly reason: string;
}

/**
 * A converter with a dictionary of its own, held in the module's memory: freed by {@link free},
 * or when the converter is garbage-collected. After `free()` every method throws.
 */
export declare class Converter {
  /**
   * @throws {DictionaryError} for a wrong line or pair; nothing of the dictionary is then kept
   * @throws {TypeError} when a dictionary, a text or a pair is not of the types above
   * @throws {RangeError} when the module's memory cannot hold the dictionary
   */
  constructor(options?: ConverterOptions);
  /** {@link convert} with this converter's pairs. */
  convert(text: string): string;
  /** {@link matches} with this converter's pairs. */
  matches(text: string): Match[];
  /**
   * {@link convertBytes} with this converter's pairs. For Shift_JIS the pairs are written in code
   * page 932 when first needed; those it cannot hold are left out (see {@link unencodable}).
   */
  convertBytes(bytes: Uint8Array, encoding?: Encoding | (string & {})): Uint8Array;
  /** {@link convertElement} with this converter's pairs. */
  convertElement(root: Element | Document | DocumentFragment): ConvertedElement;
  /**
   * The pairs in use, built-in ones included unless left out, in code point order of the phrases;
   * with `start` and `end`, only those from `start` up to `end`, as {@link phrases} takes them.
   * @throws {RangeError} when the module's memory cannot hold the dictionary's index
   */
  phrases(start?: number, end?: number): Array<[string, string]>;
  /** How many pairs {@link Converter.phrases} gives. */
  phraseCount(): number;
  /** A {@link ConverterStream} with this converter's pairs. */
  stream(): ConverterStream;
  /**
   * The converter's own pairs that text in `encoding` cannot hold, left out when converting bytes
   * in it: for 'shift_jis', those with a character that code page 932 lacks; for 'utf-8', none.
   */
  unencodable(encoding?: Encoding | (string & {})): Array<[string, string]>;
  /** Frees the dictionary at once, and the streams still open; later calls throw. */
  free(): void;
}
