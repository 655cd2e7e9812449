/* Converts a sentence with libnamari and prints the result. */
#include <namari/namari.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  const char *text = "わたしは、それでいいです。\n";
  size_t size = strlen(text);

  /* As with snprintf, a call with no room gives the length of the whole conversion. */
  size_t length = namari_convert(NAMARI_UTF8, text, size, NULL, 0);
  if (length == NAMARI_ERROR)
    return 1;
  char *out = malloc(length);
  if (out == NULL)
    return 1;
  namari_convert(NAMARI_UTF8, text, size, out, length);
  fwrite(out, 1, length, stdout);
  free(out);
  return 0;
}
