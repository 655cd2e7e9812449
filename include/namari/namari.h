/*
 * libnamari: rewrites Japanese text from standard written forms into a colloquial regional
 * dialect, phrase by phrase, with a built-in dictionary of 147 phrase pairs, or with dictionaries
 * of the caller's own (namari_dictionary, below).
 *
 * At each character the replacement of the longest dictionary phrase that begins there is
 * written and the phrase is skipped; everything else passes through byte for byte. The rules are
 * the same in both encodings:
 *
 * - An LF ends a line, and a CR directly before it belongs to the line end. Line ends come out as
 *   they went in, and phrases never span lines.
 * - Every other byte is text: NUL, 0x1A, a lone CR, and bytes that form no character (ill-formed
 *   UTF-8, a code page 932 lead byte at the end of a line) pass through unchanged, begin no
 *   phrase and break a phrase they stand in.
 * - The end of a line stops a phrase as any other character does: the longest phrase that fits
 *   wholly inside the line is replaced, and a shorter phrase inside an unfinished one is found.
 *
 * In NAMARI_UTF8 a character is a well-formed UTF-8 sequence. In NAMARI_CP932 a byte 0x80-0x9F or
 * 0xE0-0xFF begins a two-byte character (the second byte is never tested) and every other byte is
 * a character of its own, whatever the locale.
 *
 * Every function may be called from any number of threads at once; a stream (namari_stream,
 * namari_stream_utf16) is used by one thread at a time, and a namari_dictionary is changed by one
 * thread at a time while no other uses it. Nothing is allocated except by the functions that make
 * streams and dictionaries, nothing aborts, and nothing is read or written outside the buffers
 * given. Failures return NAMARI_ERROR or -1 and set errno.
 *
 * Valid C99 and C++; needs only <stddef.h> and <stdint.h>.
 */
#ifndef NAMARI_NAMARI_H
#define NAMARI_NAMARI_H

#include <stddef.h>
#include <stdint.h>

#define NAMARI_VERSION_MAJOR 1
#define NAMARI_VERSION_MINOR 4
#define NAMARI_VERSION_PATCH 0
#define NAMARI_VERSION "1.4.0"

/* NAMARI_API marks the library's exported functions. Define NAMARI_STATIC when linking the
 * static library on Windows (the CMake target namari::namari_static does it for you). */
#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(NAMARI_STATIC)
#define NAMARI_API
#elif defined(NAMARI_BUILDING_SHARED)
#define NAMARI_API __declspec(dllexport)
#else
#define NAMARI_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define NAMARI_API __attribute__((visibility("default")))
#else
#define NAMARI_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** The value returned by the size_t functions on failure; errno tells why. */
#define NAMARI_ERROR ((size_t)-1)

/** The library's version at run time, e.g. "1.4.0"; NAMARI_VERSION is the header's. */
NAMARI_API const char *namari_version(void);

/** The encodings of text. */
typedef enum namari_encoding {
  NAMARI_UTF8 = 1, /**< UTF-8 */
  NAMARI_CP932 = 2 /**< Shift_JIS as Windows code page 932 */
} namari_encoding;

/**
 * Converts the \p size bytes at \p text, a whole text, and writes the result to \p out.
 *
 * Works as snprintf does: returns the length of the whole conversion and writes its first
 * min(length, capacity) bytes to \p out, nothing past \p out + \p capacity and no terminator.
 * So a return value greater than \p capacity means the output was cut; call again with that much
 * room. \p out may be NULL when \p capacity is 0, to learn the length. \p text and \p out must not
 * overlap.
 *
 * Returns NAMARI_ERROR with errno EINVAL for an unknown encoding, or a NULL \p text with \p size
 * greater than 0, or a NULL \p out with \p capacity greater than 0.
 */
NAMARI_API size_t namari_convert(namari_encoding encoding, const char *text, size_t size, char *out,
                                 size_t capacity);

/**
 * A capacity that always suffices for the conversion of \p size bytes of text, as one text or
 * fed to a stream in any pieces. Returns NAMARI_ERROR with errno EINVAL for an unknown encoding,
 * or ERANGE when the figure would not fit a size_t.
 */
NAMARI_API size_t namari_max_converted_size(namari_encoding encoding, size_t size);

/** A conversion fed in pieces, in the manner of iconv(3). */
typedef struct namari_stream namari_stream;

/**
 * The most bytes that wait in a stream between calls. So room for
 * namari_max_converted_size(encoding, in_left + NAMARI_STREAM_MAX_HELD) bytes always lets a call
 * take all of its input, and namari_max_converted_size(encoding, NAMARI_STREAM_MAX_HELD) always
 * lets the call that ends the text write all that waits.
 */
#define NAMARI_STREAM_MAX_HELD 32

/** A new stream, at the start of a text. NULL with errno ENOMEM or EINVAL on failure. */
NAMARI_API namari_stream *namari_stream_new(namari_encoding encoding);

/**
 * Converts what it can of the \p *in_left bytes at \p *in into the \p *out_left bytes of room at
 * \p *out, and advances \p *in, \p *out and both counts past what it took and wrote.
 *
 * Returns 0 when it took all of the input. A line is never held whole: all of it is written
 * except its last few bytes, whose conversion depends on what follows. They wait in the stream
 * (at most a few dozen bytes, whatever the line lengths).
 *
 * When the room runs out first, returns NAMARI_ERROR with errno E2BIG and \p *in at the first byte
 * not taken: call again with more room. A converted replacement is never cut: it is written whole
 * or not at all.
 *
 * \p in NULL, or \p *in NULL, ends the text: what waits is converted as the end of its line and
 * written (E2BIG may happen here too: call again the same way), and the stream is then ready for a
 * new text. Returns NAMARI_ERROR with errno EINVAL when \p stream, \p out or \p out_left is NULL,
 * \p *out is NULL with room, or \p in_left is NULL with input.
 *
 * Fed in pieces of any sizes with room of any sizes, a text gives exactly the bytes that one
 * namari_convert of the whole text gives.
 */
NAMARI_API size_t namari_stream_convert(namari_stream *stream, const char **in, size_t *in_left,
                                        char **out, size_t *out_left);

/** Drops what waits in \p stream and makes it ready for a new text. NULL is allowed. */
NAMARI_API void namari_stream_reset(namari_stream *stream);

/** Frees \p stream and what waits in it. NULL is allowed. */
NAMARI_API void namari_stream_free(namari_stream *stream);

/** A phrase that the conversion replaces. */
typedef struct namari_match {
  size_t offset;             /**< where the phrase begins in the text, in bytes */
  size_t length;             /**< its length in bytes */
  const char *replacement;   /**< what it becomes: static storage, also NUL-terminated */
  size_t replacement_length; /**< in bytes */
} namari_match;

/**
 * Finds the first phrase that the conversion of the \p size bytes at \p text replaces at or after
 * \p from, which is 0 or the end of a match found before (offset + length). Returns 1 and fills
 * \p match, or 0 when no phrase is left.
 *
 * Replacing every match, in order, in the text gives exactly what namari_convert gives.
 *
 * Returns -1 with errno EINVAL for an unknown encoding, a NULL \p match, a NULL \p text with
 * \p size greater than 0, or \p from past \p size.
 */
NAMARI_API int namari_next_match(namari_encoding encoding, const char *text, size_t size,
                                 size_t from, namari_match *match);

/** A pair of the dictionary. The strings are static storage; both are also NUL-terminated. */
typedef struct namari_phrase {
  const char *from;   /**< the phrase as written */
  size_t from_length; /**< in bytes */
  const char *to;     /**< the dialect phrase */
  size_t to_length;   /**< in bytes */
} namari_phrase;

/** The number of phrase pairs in the dictionary. */
NAMARI_API size_t namari_phrase_count(void);

/**
 * Fills \p phrase with the pair at \p index (0 to namari_phrase_count() - 1), in the dictionary's
 * order for \p encoding: by character value, which differs between the encodings. Returns 0, or -1
 * with errno EINVAL past the end, for an unknown encoding or a NULL \p phrase.
 */
NAMARI_API int namari_phrase_at(namari_encoding encoding, size_t index, namari_phrase *phrase);

/* ---- Dictionaries of the caller's own (since 1.2) ---------------------------------------------
 *
 * A dictionary holds phrase pairs in one encoding. When a phrase is added again, the later pair
 * replaces the earlier one; so a pair can override a built-in one, and a pair whose replacement is
 * its phrase keeps that phrase as it is, shorter phrases inside it included. A phrase is one or
 * more whole characters of the encoding without CR, LF or NUL (it may begin with ASCII); a
 * replacement is any whole characters, or empty, which removes the phrase's text from the output.
 *
 * The dictionary text format (namari-dictionary(5)): one pair a line, the phrase, one TAB, and the
 * replacement, which is everything after the first TAB up to the line end. Lines end with LF or
 * CR LF, and the last may lack its LF. Empty lines and lines whose first byte is '#' are skipped,
 * and so is a UTF-8 byte order mark at the start of a NAMARI_UTF8 text.
 *
 * Threads: any number of threads may convert with one dictionary at once. A dictionary must not
 * be changed (added to, loaded into, freed) while it is in use: while a conversion with it runs in
 * another thread, or while a stream made from it has not been freed. A stream points at its
 * dictionary, which must outlive it. The strings that the _with functions hand out point into the
 * dictionary and stay valid until it is next changed or freed.
 *
 * Adding or loading n pairs costs O(n log n) in all. The dictionary prepares its index when it is
 * first used after a change; nothing is allocated per conversion. */

/** Pairs added one by one, and its index. */
typedef struct namari_dictionary namari_dictionary;

/** A flag of namari_dictionary_new: start from the built-in pairs. */
#define NAMARI_DICTIONARY_BUILTIN 1u

/**
 * A new dictionary for text in \p encoding: empty, or with \p flags NAMARI_DICTIONARY_BUILTIN the
 * built-in pairs. NULL with errno EINVAL (an unknown encoding or flag) or ENOMEM.
 */
NAMARI_API namari_dictionary *namari_dictionary_new(namari_encoding encoding, unsigned flags);

/**
 * Adds a pair: the \p phrase_length bytes at \p phrase become the \p replacement_length bytes at
 * \p replacement. Returns 0, or -1 with errno EINVAL (a NULL \p dictionary; an empty phrase; a
 * phrase with CR, LF or NUL; a phrase or replacement that is not whole characters of the
 * dictionary's encoding; a NULL pointer with a length) or ENOMEM.
 */
NAMARI_API int namari_dictionary_add(namari_dictionary *dictionary, const char *phrase,
                                     size_t phrase_length, const char *replacement,
                                     size_t replacement_length);

/** Where a dictionary text went wrong. */
typedef struct namari_load_error {
  size_t line;        /**< 1-based number of the wrong line; 0 when no line is to blame */
  const char *reason; /**< what is wrong with it: a short static English text */
} namari_load_error;

/**
 * Adds every pair of the \p size bytes at \p text, a dictionary text in the dictionary's encoding,
 * in order. Returns the number of pairs read, or NAMARI_ERROR with errno EINVAL (a wrong line; a
 * NULL \p dictionary; a NULL \p text with a size) or ENOMEM; the dictionary is then unchanged, and
 * \p error, when not NULL, tells the line and the reason.
 *
 * A line is wrong when it has no TAB, when its phrase is empty or holds a CR or NUL, or when its
 * phrase or replacement is not whole characters of the encoding (ill-formed UTF-8; in code page 932
 * a lead byte with no byte after it).
 */
NAMARI_API size_t namari_dictionary_load(namari_dictionary *dictionary, const char *text,
                                         size_t size, namari_load_error *error);

/**
 * Adds every pair of the dictionary file at \p path, a UTF-8 file name (on Windows too, where it is
 * opened by its wide name), as namari_dictionary_load adds those of a text: all or none. When the
 * file cannot be read, returns NAMARI_ERROR with the errno of the failure (ENOENT, EACCES, EISDIR,
 * ...) and, when \p error is not NULL, line 0 and the reason "the file cannot be read". Since 1.3.
 */
NAMARI_API size_t namari_dictionary_load_file(namari_dictionary *dictionary, const char *path,
                                              namari_load_error *error);

/**
 * Why the pair of the \p phrase_length bytes at \p phrase and the \p replacement_length bytes at
 * \p replacement cannot be added to a dictionary of \p encoding, as a short static English text
 * ("the phrase holds an LF"), or NULL when it can. Since 1.3.
 */
NAMARI_API const char *namari_pair_error(namari_encoding encoding, const char *phrase,
                                         size_t phrase_length, const char *replacement,
                                         size_t replacement_length);

/** Frees \p dictionary. NULL is allowed. */
NAMARI_API void namari_dictionary_free(namari_dictionary *dictionary);

/** The built-in pairs of \p encoding as a dictionary that is never freed or changed. NULL with
 * errno EINVAL for an unknown encoding. */
NAMARI_API const namari_dictionary *namari_builtin(namari_encoding encoding);

/** The encoding of \p dictionary's pairs; 0 with errno EINVAL for NULL. */
NAMARI_API namari_encoding namari_dictionary_encoding(const namari_dictionary *dictionary);

/* The conversion functions with a dictionary's pairs: each does exactly what its counterpart above
 * does, in the dictionary's encoding. Where the counterpart says "static storage", read "in the
 * dictionary". Each may also fail with ENOMEM when the dictionary's index cannot be made, and with
 * EINVAL for a NULL dictionary. */

NAMARI_API size_t namari_convert_with(const namari_dictionary *dictionary, const char *text,
                                      size_t size, char *out, size_t capacity);

NAMARI_API size_t namari_max_converted_size_with(const namari_dictionary *dictionary, size_t size);

/** A stream with \p dictionary's pairs, which must outlive it and not change while it lives. */
NAMARI_API namari_stream *namari_stream_new_with(const namari_dictionary *dictionary);

/**
 * The most bytes that wait in a stream of \p dictionary between calls, with the guarantees that
 * NAMARI_STREAM_MAX_HELD gives for the built-in pairs: room for
 * namari_max_converted_size_with(dictionary, in_left + this) bytes lets a call take all of its
 * input. Never less than NAMARI_STREAM_MAX_HELD. NAMARI_ERROR with errno EINVAL for NULL.
 */
NAMARI_API size_t namari_stream_max_held_with(const namari_dictionary *dictionary);

NAMARI_API int namari_next_match_with(const namari_dictionary *dictionary, const char *text,
                                      size_t size, size_t from, namari_match *match);

/** The number of pairs in \p dictionary, or NAMARI_ERROR with errno EINVAL or ENOMEM. */
NAMARI_API size_t namari_phrase_count_with(const namari_dictionary *dictionary);

/** The pair at \p index, in the dictionary's order: by code point in UTF-8, by character value in
 * code page 932, whatever the order the pairs were added in. */
NAMARI_API int namari_phrase_at_with(const namari_dictionary *dictionary, size_t index,
                                     namari_phrase *phrase);

/* ---- UTF-16 text (since 1.4) -------------------------------------------------------------------
 *
 * Text as Windows, Java, .NET, Qt and JavaScript hold their strings: 16-bit units in the machine's
 * byte order, counted in units, converted with any dictionary made for NAMARI_UTF8, the built-in
 * one (namari_builtin(NAMARI_UTF8)) included. The result is exactly the UTF-8 conversion of the
 * same text, unit for unit: a surrogate pair is the character it stands for, and a lone surrogate
 * passes through unchanged and breaks a phrase it stands in, as an ill-formed byte does in UTF-8.
 * Line ends (LF, CR LF) stop phrases as they do in UTF-8.
 *
 * Each function fails with EINVAL for a NULL dictionary or one made for NAMARI_CP932, and with
 * ENOMEM when what it needs of the dictionary cannot be made after a change: its index (as for
 * UTF-8 text), and for namari_next_match_utf16_with and namari_max_converted_size_utf16_with its
 * replacements in UTF-16, made beside the index the first time either is called. */

/** A UTF-16 code unit: the type under C11's and C++'s char16_t, whose strings are passed to these
 * functions as they are in C and with a cast in C++ (reinterpret_cast<const namari_utf16 *>). */
typedef uint_least16_t namari_utf16;

/** namari_convert_with for the \p units units at \p text, written to the \p capacity units at
 * \p out: returns the length of the whole conversion in units, and writes its first
 * min(length, capacity) units, nothing past \p out + \p capacity and no terminator. */
NAMARI_API size_t namari_convert_utf16_with(const namari_dictionary *dictionary,
                                            const namari_utf16 *text, size_t units,
                                            namari_utf16 *out, size_t capacity);

/** A capacity in units that always suffices for the conversion of \p units units of UTF-16 text;
 * NAMARI_ERROR with errno ERANGE when the figure would not fit a size_t. */
NAMARI_API size_t namari_max_converted_size_utf16_with(const namari_dictionary *dictionary,
                                                       size_t units);

/** A phrase that the conversion of UTF-16 text replaces, in units. */
typedef struct namari_match_utf16 {
  size_t offset;                   /**< where the phrase begins in the text */
  size_t length;                   /**< its length */
  const namari_utf16 *replacement; /**< what it becomes: static storage or the dictionary's */
  size_t replacement_length;       /**< its length */
} namari_match_utf16;

/** namari_next_match_with for UTF-16 text: \p from and the match count units. */
NAMARI_API int namari_next_match_utf16_with(const namari_dictionary *dictionary,
                                            const namari_utf16 *text, size_t units, size_t from,
                                            namari_match_utf16 *match);

/** A conversion of UTF-16 text fed in pieces: namari_stream in units, a type of its own. */
typedef struct namari_stream_utf16 namari_stream_utf16;

/** A stream of UTF-16 text with \p dictionary's pairs, which must outlive it and not change while
 * it lives. NULL with errno EINVAL or ENOMEM. */
NAMARI_API namari_stream_utf16 *namari_stream_new_utf16_with(const namari_dictionary *dictionary);

/**
 * namari_stream_convert for UTF-16 text: \p *in_left and \p *out_left count units, and what waits
 * between calls (at most namari_stream_max_held_utf16_with units) includes a high surrogate at the
 * end of a piece, which waits for the unit after it. Fed in pieces of any sizes with room of any
 * sizes, a text gives exactly the units that one namari_convert_utf16_with of the whole text gives.
 * Also EINVAL when \p *in_left units would not fit in memory.
 */
NAMARI_API size_t namari_stream_convert_utf16(namari_stream_utf16 *stream, const namari_utf16 **in,
                                              size_t *in_left, namari_utf16 **out,
                                              size_t *out_left);

/** namari_stream_reset for a UTF-16 stream. NULL is allowed. */
NAMARI_API void namari_stream_reset_utf16(namari_stream_utf16 *stream);

/** namari_stream_free for a UTF-16 stream. NULL is allowed. */
NAMARI_API void namari_stream_free_utf16(namari_stream_utf16 *stream);

/** namari_stream_max_held_with for a UTF-16 stream, in units: room for
 * namari_max_converted_size_utf16_with(dictionary, in_left + this) units lets a call take all of
 * its input. Never less than NAMARI_STREAM_MAX_HELD. */
NAMARI_API size_t namari_stream_max_held_utf16_with(const namari_dictionary *dictionary);

/* ---- Checking a dictionary text (since 1.3) ----------------------------------------------------
 *
 * namari_check reads a dictionary text as namari_dictionary_load does, but goes on past a wrong
 * line and reports every finding, in line order:
 *
 * - errors: exactly the lines that loading refuses, each with the reason loading gives. When the
 *   text looks like UTF-16 (a byte order mark, or NUL bytes beside its TAB and LF bytes) or, in
 *   NAMARI_UTF8, like Shift_JIS (no line with bytes past ASCII is UTF-8, and they all read as code
 *   page 932), the first error says so instead ("the file looks like UTF-16; save it as UTF-8"),
 *   as a failed load does;
 * - warnings, for text that loads but most likely does not do what its writer meant: a space or an
 *   ideographic space just before or after the TAB or at the end of the line (it belongs to the
 *   phrase or the replacement), a TAB in the replacement, a phrase given again on a later line
 *   (the later one wins; the warning names the earlier line), and a text that holds no pair
 *   (line 0). */

/** One finding of namari_check. */
typedef struct namari_finding {
  size_t line;        /**< the 1-based line; 0 for the text as a whole */
  const char *reason; /**< what is wrong: a short English text, held by the findings */
  int warning;        /**< 1 for a warning, 0 for an error (a line that loading refuses) */
} namari_finding;

/** The findings of one check, in line order. */
typedef struct namari_findings namari_findings;

/**
 * Checks the \p size bytes at \p text, a dictionary text in \p encoding. Returns its findings
 * (none for a good text), or NULL with errno EINVAL (an unknown encoding; a NULL \p text with a
 * size) or ENOMEM.
 */
NAMARI_API namari_findings *namari_check(namari_encoding encoding, const char *text, size_t size);

/** The number of findings; 0 for NULL. */
NAMARI_API size_t namari_findings_count(const namari_findings *findings);

/**
 * Fills \p finding with the finding at \p index (0 to namari_findings_count() - 1), whose reason
 * stays valid until \p findings is freed. Returns 0, or -1 with errno EINVAL past the end or for
 * a NULL argument.
 */
NAMARI_API int namari_finding_at(const namari_findings *findings, size_t index,
                                 namari_finding *finding);

/** Frees \p findings. NULL is allowed. */
NAMARI_API void namari_findings_free(namari_findings *findings);

#ifdef __cplusplus
}
#endif

#endif /* NAMARI_NAMARI_H */
