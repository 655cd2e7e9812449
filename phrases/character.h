// One character of text as the converter sees it, whatever the encoding.
#ifndef NAMARI_PHRASES_CHARACTER_H
#define NAMARI_PHRASES_CHARACTER_H

namespace namari {

/// A character's value and its width in bytes. Values are compared as unsigned numbers, and their
/// order is the dictionary's key order. Value 0 is the end of the text.
struct Character {
  unsigned value;
  unsigned width;
};

} // namespace namari

#endif // NAMARI_PHRASES_CHARACTER_H
