/* Converts standard input with the built-in pairs and those of a dictionary file. */
#include <namari/namari.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

/* The whole file named by path, in malloc'd memory, or NULL. */
static char *readFile(const char *path, size_t *size) {
  FILE *file = fopen(path, "rb");
  char *bytes = NULL;
  size_t used = 0, room = 0, got = 0;
  if (file == NULL)
    return NULL;
  do {
    if (used == room) {
      char *grown = realloc(bytes, room = room * 2 + 4096);
      if (grown == NULL)
        break;
      bytes = grown;
    }
    got = fread(bytes + used, 1, room - used, file);
    used += got;
  } while (got > 0);
  fclose(file);
  *size = used;
  return bytes;
}

int main(int argc, char **argv) {
  size_t size = 0;
  char *pairs = argc == 2 ? readFile(argv[1], &size) : NULL;
  if (pairs == NULL) {
    fprintf(stderr, "usage: dictionary FILE < text\n");
    return 2;
  }
  namari_dictionary *mine = namari_dictionary_new(NAMARI_UTF8, NAMARI_DICTIONARY_BUILTIN);
  namari_load_error error;
  if (mine == NULL || namari_dictionary_load(mine, pairs, size, &error) == NAMARI_ERROR) {
    fprintf(stderr, "%s:%zu: %s\n", argv[1], error.line, error.reason);
    return 2;
  }
  free(pairs);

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
