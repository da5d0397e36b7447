// The keys that move over and delete one character of the line being
// typed, as the program reads characters (characterStartBefore() and
// characterEndAfter()): a character drawn as \ooo is one to the keys too,
// and never goes with a letter. readline, left to itself, moves over a
// character of no columns together with the one before it, and has no
// hook for where characters begin.
#ifndef WEBPAGES_TERMINAL_CHARACTER_KEYS_H_
#define WEBPAGES_TERMINAL_CHARACTER_KEYS_H_

#include "console/visible_text.h"

namespace webpages {

// Binds commands of the program's own to every key sequence that, in the
// emacs and vi key maps as they stand once the inputrc has been read,
// runs backward-char, forward-char, backward-delete-char, delete-char,
// vi-delete or vi-rubout; they do what those do, a character at a time.
// The terminal's erase character, which readline binds to its own command
// each time it takes the terminal, is bound again before each line is read.
// Only one may exist at a time: readline's commands reach it through a
// pointer of this file's own.
class CharacterKeys {
 public:
  // For a terminal whose locale has `charset`. REQUIRES: readline has read
  // the inputrc (rl_initialize()).
  explicit CharacterKeys(Charset charset);
  ~CharacterKeys();
  CharacterKeys(const CharacterKeys&) = delete;
  CharacterKeys& operator=(const CharacterKeys&) = delete;

 private:
  // Binds the keys that run readline's commands to this file's. Returns 0,
  // as readline's hooks do.
  static int bind();
  static int backwardChar(int count, int key);
  static int forwardChar(int count, int key);
  static int backwardDeleteChar(int count, int key);
  static int deleteChar(int count, int key);
  static int viDelete(int count, int key);
  static int viRubout(int count, int key);

  Charset charset_;
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_CHARACTER_KEYS_H_
