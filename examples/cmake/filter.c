/* Converts UTF-8 text from standard input to standard output with a namari_stream, a block at a
 * time, as namari-utf8 does: no line is ever held whole, however long. */
#include <namari/namari.h>

#include <errno.h>
#include <stdio.h>

int main(void) {
  namari_stream *stream = namari_stream_new(NAMARI_UTF8);
  if (stream == NULL) {
    perror("filter");
    return 1;
  }
  static char in[4096];
  /* Room for any block: the loop below would also serve less. */
  static char out[16384];
  size_t got = 0;
  int status = 0;
  do {
    got = fread(in, 1, sizeof in, stdin);
    const char *next = got > 0 ? in : NULL; /* NULL ends the text */
    size_t left = got;
    size_t result = 0;
    do {
      char *room = out;
      size_t roomLeft = sizeof out;
      result = namari_stream_convert(stream, &next, &left, &room, &roomLeft);
      fwrite(out, 1, (size_t)(room - out), stdout);
    } while (result == NAMARI_ERROR && errno == E2BIG);
    if (result == NAMARI_ERROR) {
      perror("filter");
      status = 1;
      break;
    }
  } while (got > 0);
  if (ferror(stdin) || fflush(stdout) != 0) {
    perror("filter");
    status = 1;
  }
  namari_stream_free(stream);
  return status;
}
