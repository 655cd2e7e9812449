/* Converts standard input with the built-in pairs and those of a dictionary file. */
#include <namari/namari.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: dictionary FILE < text\n");
    return 2;
  }
  namari_dictionary *mine = namari_dictionary_new(NAMARI_UTF8, NAMARI_DICTIONARY_BUILTIN);
  if (mine == NULL) {
    fprintf(stderr, "dictionary: %s\n", strerror(errno));
    return 1;
  }
  namari_load_error error;
  if (namari_dictionary_load_file(mine, argv[1], &error) == NAMARI_ERROR) {
    if (error.line > 0) /* a wrong line: nothing of the file was added */
      fprintf(stderr, "dictionary: %s:%zu: %s\n", argv[1], error.line, error.reason);
    else /* the file cannot be read, or memory ran out */
      fprintf(stderr, "dictionary: %s: %s\n", argv[1], strerror(errno));
    return 2;
  }

  /* A stream, with room for any block and what waits before it. */
  namari_stream *stream = namari_stream_new_with(mine);
  static char in[4096];
  size_t room = namari_max_converted_size_with(mine, sizeof in + namari_stream_max_held_with(mine));
  char *out = malloc(room);
  if (stream == NULL || out == NULL)
    return 1;
  size_t got;
  do {
    got = fread(in, 1, sizeof in, stdin);
    const char *next = got > 0 ? in : NULL; /* NULL ends the text */
    size_t left = got;
    char *end = out;
    size_t room_left = room;
    namari_stream_convert(stream, &next, &left, &end, &room_left);
    fwrite(out, 1, (size_t)(end - out), stdout);
  } while (got > 0);
  namari_stream_free(stream);
  namari_dictionary_free(mine);
  free(out);
  return 0;
}
