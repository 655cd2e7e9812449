/*
 * The C interface as a C program sees it: compiled as C99 with only <namari/namari.h> from the
 * project, linked against the shared library. Every function is called once along its main path
 * and once for each way it can fail, so that the header is proven valid C and every symbol it
 * names is exported.
 */
#include <namari/namari.h>

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Runs the C functions against one fixed sentence and a few small dictionaries, and compares
   results, output bytes and errno with known values. The whole-text, stream and match tests take
   kText by three routes, and each must arrive at kConverted. A failed check is printed and counted
   here and the run goes on, so one run can report several failures; main turns the count into the
   exit status. Each test makes and frees its own objects, and this counter is the only variable
   they share. */
static int failures = 0;

static void check(int holds, const char *what, int line) {
  if (!holds) {
    fprintf(stderr, "c_interface_test:%d: %s\n", line, what);
    ++failures;
  }
}

/* A macro so that the text of the condition and the caller's line reach the message. The
   comparison with 0 yields 0 or 1 before the value is passed as an int, so a wide value cannot be
   cut down to 0 on the way. */
#define CHECK(condition) check((condition) != 0, #condition, __LINE__)

/* A call that must fail with NAMARI_ERROR and errno \p error. */
#define CHECK_FAILS(call, error)                                                                   \
  do {                                                                                             \
    errno = 0;                                                                                     \
    CHECK((call) == NAMARI_ERROR && errno == (error));                                             \
  } while (0)

/* A call that must fail with -1 and errno EINVAL. */
#define CHECK_INVALID(call)                                                                        \
  do {                                                                                             \
    errno = 0;                                                                                     \
    CHECK((call) == -1 && errno == EINVAL);                                                        \
  } while (0)

/* An enumerator that names no encoding, as a caller's stray integer would arrive. */
static const namari_encoding kNoEncoding = (namari_encoding)3;

/* わたしは、それでいいです。 */
static const char kText[] = "\xe3\x82\x8f\xe3\x81\x9f\xe3\x81\x97\xe3\x81\xaf\xe3\x80\x81"
                            "\xe3\x81\x9d\xe3\x82\x8c\xe3\x81\xa7\xe3\x81\x84\xe3\x81\x84"
                            "\xe3\x81\xa7\xe3\x81\x99\xe3\x80\x82\n";
/* うちは、ほいてええちや。 */
static const char kConverted[] = "\xe3\x81\x86\xe3\x81\xa1\xe3\x81\xaf\xe3\x80\x81"
                                 "\xe3\x81\xbb\xe3\x81\x84\xe3\x81\xa6\xe3\x81\x88\xe3\x81\x88"
                                 "\xe3\x81\xa1\xe3\x82\x84\xe3\x80\x82\n";

static void testVersion(void) {
  char expected[32];
  snprintf(expected, sizeof expected, "%d.%d.%d", NAMARI_VERSION_MAJOR, NAMARI_VERSION_MINOR,
           NAMARI_VERSION_PATCH);
  /* Holds the header's version string to its three numbers; the next check holds the linked
     library to the header, and fails when the two come from different versions. */
  CHECK(strcmp(NAMARI_VERSION, expected) == 0);
  CHECK(strcmp(namari_version(), NAMARI_VERSION) == 0);
}

static void testConvert(void) {
  /* The terminating NUL is not part of the text: 40 bytes go in (13 characters of 3 bytes and the
     LF) and 37 come out (12 characters and the LF). */
  const size_t size = sizeof kText - 1;
  const size_t length = sizeof kConverted - 1;
  char out[sizeof kConverted];

  /* With no buffer and capacity 0 the call only measures, and must give the same length as the
     call that writes. */
  CHECK(namari_convert(NAMARI_UTF8, kText, size, NULL, 0) == length);
  CHECK(namari_convert(NAMARI_UTF8, kText, size, out, sizeof out) == length);
  CHECK(memcmp(out, kConverted, length) == 0);
  /* A null text is accepted with size 0; the checks below show that a null pointer with a size or
     capacity of 1 is refused. */
  CHECK(namari_convert(NAMARI_CP932, NULL, 0, NULL, 0) == 0);

  /* CHECK_FAILS clears errno before the call, so an EINVAL left by an earlier failure cannot
     satisfy the check. */
  CHECK_FAILS(namari_convert(kNoEncoding, kText, size, out, sizeof out), EINVAL);
  CHECK_FAILS(namari_convert(NAMARI_UTF8, NULL, 1, out, sizeof out), EINVAL);
  CHECK_FAILS(namari_convert(NAMARI_UTF8, kText, size, NULL, 1), EINVAL);
}

static void testMaxConvertedSize(void) {
  const size_t size = sizeof kText - 1;
  const size_t bound = namari_max_converted_size(NAMARI_UTF8, size);
  /* The bound depends on the size alone, not on the text, so it may exceed the 37 bytes this text
     needs but must not fall below them. */
  CHECK(bound != NAMARI_ERROR && bound >= sizeof kConverted - 1);
  CHECK(namari_max_converted_size(NAMARI_CP932, 0) == 0);
  CHECK_FAILS(namari_max_converted_size(kNoEncoding, size), EINVAL);
  /* Built-in pairs can lengthen UTF-8 text by up to 30/9, so the bound for SIZE_MAX bytes does not
     fit a size_t. */
  CHECK_FAILS(namari_max_converted_size(NAMARI_UTF8, SIZE_MAX), ERANGE);
}

static void testStream(void) {
  namari_stream *stream = namari_stream_new(NAMARI_UTF8);
  char out[sizeof kConverted];
  const char *in = kText;
  size_t inLeft = sizeof kText - 1;
  char *next = out;
  /* Starts without room on purpose, for the E2BIG case; the real room is set afterwards. */
  size_t outLeft = 0;

  CHECK(stream != NULL);
  /* The remaining checks need a stream, so this test ends here, while main still runs the others. */
  if (stream == NULL)
    return;
  /* No room: nothing is taken, so the call can be repeated with room. */
  CHECK_FAILS(namari_stream_convert(stream, &in, &inLeft, &next, &outLeft), E2BIG);
  CHECK(in == kText && inLeft == sizeof kText - 1 && next == out);

  outLeft = sizeof out;
  CHECK(namari_stream_convert(stream, &in, &inLeft, &next, &outLeft) == 0);
  CHECK(inLeft == 0 && in == kText + sizeof kText - 1);
  /* A null input marks the end of the text. The output is compared only after this call, since
     until then a stream may hold back units that depend on what follows. */
  CHECK(namari_stream_convert(stream, NULL, NULL, &next, &outLeft) == 0);
  CHECK((size_t)(next - out) == sizeof kConverted - 1 &&
        memcmp(out, kConverted, sizeof kConverted - 1) == 0);

  CHECK_FAILS(namari_stream_convert(NULL, &in, &inLeft, &next, &outLeft), EINVAL);
  CHECK_FAILS(namari_stream_convert(stream, &in, &inLeft, NULL, &outLeft), EINVAL);
  CHECK_FAILS(namari_stream_convert(stream, &in, &inLeft, &next, NULL), EINVAL);
  in = kText;
  CHECK_FAILS(namari_stream_convert(stream, &in, NULL, &next, &outLeft), EINVAL);
  /* A null buffer that claims one unit of room. inLeft is still 0 from the conversion above, so
     the refusal comes from the arguments and not from a lack of room. */
  next = NULL;
  outLeft = 1;
  CHECK_FAILS(namari_stream_convert(stream, &in, &inLeft, &next, &outLeft), EINVAL);

  namari_stream_reset(stream);
  namari_stream_reset(NULL);
  namari_stream_free(stream);
  namari_stream_free(NULL);

  errno = 0;
  CHECK(namari_stream_new(kNoEncoding) == NULL && errno == EINVAL);
}

static void testNextMatch(void) {
  const size_t size = sizeof kText - 1;
  namari_match match;
  size_t from = 0;
  int found = 0;
  char rebuilt[sizeof kConverted];
  size_t length = 0;

  /* Rebuilds the conversion from the matches: わたし at 0, それで at 15 and いいです。 at 24, with the bytes
     between them copied as they are. The result takes 37 of the 38 bytes of rebuilt. */
  while (namari_next_match(NAMARI_UTF8, kText, size, from, &match) == 1) {
    memcpy(rebuilt + length, kText + from, match.offset - from);
    length += match.offset - from;
    memcpy(rebuilt + length, match.replacement, match.replacement_length);
    length += match.replacement_length;
    /* The next search must begin at the end of the phrase just found; an offset inside it is not a
       place where a lookup begins. */
    from = match.offset + match.length;
    ++found;
  }
  /* What follows the last match belongs to the output too: here from is 39 and only the LF is
     left. */
  memcpy(rebuilt + length, kText + from, size - from);
  length += size - from;
  CHECK(found == 3); /* わたし, それで, いいです。 */
  CHECK(length == sizeof kConverted - 1 && memcmp(rebuilt, kConverted, length) == 0);
  /* A search from the very end is valid and finds nothing, whereas size + 1 below is an error. */
  CHECK(namari_next_match(NAMARI_UTF8, kText, size, size, &match) == 0);
  CHECK(namari_next_match(NAMARI_UTF8, NULL, 0, 0, &match) == 0);

  CHECK_INVALID(namari_next_match(kNoEncoding, kText, size, 0, &match));
  CHECK_INVALID(namari_next_match(NAMARI_UTF8, kText, size, 0, NULL));
  CHECK_INVALID(namari_next_match(NAMARI_UTF8, NULL, 1, 0, &match));
  CHECK_INVALID(namari_next_match(NAMARI_UTF8, kText, size, size + 1, &match));
}

static void testPhrases(void) {
  const size_t count = namari_phrase_count();
  namari_phrase phrase;

  CHECK(count == 147);
  CHECK(namari_phrase_at(NAMARI_CP932, 0, &phrase) == 0);
  /* The strings carry a NUL after their stated length, so C callers may use them as ordinary
     strings. */
  CHECK(phrase.from_length > 0 && phrase.from[phrase.from_length] == '\0');
  CHECK(namari_phrase_at(NAMARI_UTF8, count - 1, &phrase) == 0);
  CHECK(phrase.to_length > 0 && phrase.to[phrase.to_length] == '\0');

  /* Indexes run from 0 to count - 1, so count itself, 147, is the first one refused. */
  CHECK_INVALID(namari_phrase_at(NAMARI_UTF8, count, &phrase));
  CHECK_INVALID(namari_phrase_at(kNoEncoding, 0, &phrase));
  CHECK_INVALID(namari_phrase_at(NAMARI_UTF8, 0, NULL));
}

/* A dictionary of one's own, from C: loaded, added to, converted with, listed and freed. */
static void testDictionary(void) {
  /* ほな TAB ほんなら, then a wrong second line */
  static const char kPairs[] = "\xe3\x81\xbb\xe3\x81\xaa\t\xe3\x81\xbb\xe3\x82\x93\xe3\x81\xaa"
                               "\xe3\x82\x89\n";
  static const char kWrong[] = "# fine\nno tab\n";
  namari_dictionary *dictionary = namari_dictionary_new(NAMARI_UTF8, NAMARI_DICTIONARY_BUILTIN);
  namari_load_error error;
  namari_stream *stream;
  namari_phrase phrase;
  char out[64];
  size_t length;

  CHECK(dictionary != NULL);
  CHECK(namari_dictionary_load(dictionary, kPairs, sizeof kPairs - 1, &error) == 1);
  CHECK(namari_dictionary_load(dictionary, kWrong, sizeof kWrong - 1, &error) == NAMARI_ERROR &&
        errno == EINVAL && error.line == 2 && error.reason != NULL);
  /* An empty replacement is allowed and deletes the phrase from the text. */
  CHECK(namari_dictionary_add(dictionary, "ab", 2, "", 0) == 0);
  /* Refused because a phrase never spans lines, so a key with an LF could not match. */
  CHECK(namari_dictionary_add(dictionary, "a\nb", 3, "x", 1) == -1 && errno == EINVAL);
  /* ほなab -> ほんなら */
  length = namari_convert_with(dictionary,
                               "\xe3\x81\xbb\xe3\x81\xaa"
                               "ab",
                               8, out, sizeof out);
  /* ほな grows from 6 bytes to 12 and "ab" vanishes, which gives 12. The input above is two literals
     because "ab" directly after \xaa would be read as more hex digits of that escape. */
  CHECK(length == 12 && memcmp(out, "\xe3\x81\xbb\xe3\x82\x93\xe3\x81\xaa\xe3\x82\x89", 12) == 0);
  /* 147 built-in pairs, one loaded and one added; the refused load and the refused add left
     nothing behind. */
  CHECK(namari_phrase_count_with(dictionary) == 149);
  /* Phrases are listed in key order, and ASCII comes before kana, so "ab" with its 2 bytes is
     first. */
  CHECK(namari_phrase_at_with(dictionary, 0, &phrase) == 0 && phrase.from_length == 2);
  CHECK(namari_stream_max_held_with(dictionary) >= NAMARI_STREAM_MAX_HELD);
  CHECK(namari_max_converted_size_with(dictionary, 10) >= 10);
  CHECK(namari_dictionary_encoding(dictionary) == NAMARI_UTF8);
  stream = namari_stream_new_with(dictionary);
  CHECK(stream != NULL);
  /* The stream goes before its dictionary, which has to outlive it. */
  namari_stream_free(stream);
  namari_dictionary_free(dictionary);

  CHECK(namari_builtin(NAMARI_CP932) != NULL);
  /* Still 147: pairs added to a caller's own dictionary do not reach the built-in one. */
  CHECK(namari_phrase_count_with(namari_builtin(NAMARI_UTF8)) == 147);
  CHECK(namari_builtin(kNoEncoding) == NULL && errno == EINVAL);
  CHECK(namari_dictionary_new(NAMARI_UTF8, 4) == NULL && errno == EINVAL);
  namari_dictionary_free(NULL);
}

/* The checker and the reasons of refused pairs, from C; the file loader's refusals. */
static void testCheck(void) {
  static const char kDictionary[] = "a \tb\nno tab\na\tc\n";
  namari_findings *findings = namari_check(NAMARI_UTF8, kDictionary, sizeof kDictionary - 1);
  namari_finding finding;
  namari_dictionary *dictionary = namari_dictionary_new(NAMARI_UTF8, 0);
  namari_load_error error;

  CHECK(findings != NULL && namari_findings_count(findings) == 2);
  CHECK(namari_finding_at(findings, 0, &finding) == 0 && finding.line == 1 && finding.warning);
  CHECK(namari_finding_at(findings, 1, &finding) == 0 && finding.line == 2 && !finding.warning &&
        strcmp(finding.reason, "no TAB between the phrase and the replacement") == 0);
  CHECK_INVALID(namari_finding_at(findings, 2, &finding));
  namari_findings_free(findings);
  CHECK(namari_check(kNoEncoding, kDictionary, 1) == NULL && errno == EINVAL);

  /* Null means that the pair is acceptable; otherwise the result is the reason as text. */
  CHECK(namari_pair_error(NAMARI_UTF8, "a", 1, "b", 1) == NULL);
  CHECK(strcmp(namari_pair_error(NAMARI_UTF8, "", 0, "b", 1), "the phrase is empty") == 0);

  CHECK(dictionary != NULL);
  CHECK(namari_dictionary_load_file(dictionary, "/nonexistent/namari.tsv", &error) ==
            NAMARI_ERROR &&
        errno == ENOENT && error.line == 0 && error.reason != NULL);
  namari_dictionary_free(dictionary);
}

int main(void) {
  testVersion();
  testDictionary();
  testCheck();
  testConvert();
  testMaxConvertedSize();
  testStream();
  testNextMatch();
  testPhrases();
  if (failures != 0) {
    fprintf(stderr, "c_interface_test: %d checks failed\n", failures);
    return 1;
  }
  printf("c_interface_test: every check passed\n");
  return 0;
}
