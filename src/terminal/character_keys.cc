#include "terminal/character_keys.h"

// readline's headers need stdio's FILE declared first.
#include <cstdio>
// clang-format off
#include <readline/readline.h>
// clang-format on

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <string_view>

namespace webpages {

namespace {

// The one set of keys, for readline's commands.
const CharacterKeys* active_keys = nullptr;

// readline's rl_insert_mode in overwrite mode.
constexpr int OVERWRITE_MODE = 0;

std::string_view typedLine() {
  return std::string_view(rl_line_buffer, static_cast<std::size_t>(std::max(rl_end, 0)));
}

// The offset in the line `count` characters of `charset` before `offset`,
// or 0.
int charactersBefore(int offset, int count, Charset charset) {
  if (count <= 0) return offset;
  return static_cast<int>(characterStartBefore(typedLine(), static_cast<std::size_t>(offset),
                                               charset, static_cast<std::size_t>(count)));
}

// The offset in the line `count` characters of `charset` after `offset`,
// or its end.
int charactersAfter(int offset, int count, Charset charset) {
  if (count <= 0) return offset;
  return static_cast<int>(characterEndAfter(typedLine(), static_cast<std::size_t>(offset), charset,
                                            static_cast<std::size_t>(count)));
}

// Whether the vi command mode reads the keys, where the cursor stands on
// a character, never after the last.
bool viCommandMode() { return rl_get_keymap() == vi_movement_keymap; }

}  // namespace

CharacterKeys::CharacterKeys(Charset charset) : charset_(charset) {
  assert(active_keys == nullptr);
  active_keys = this;
  bind();
  // readline binds the terminal's erase, kill and word-erase characters
  // anew each time it takes the terminal, DEL (erase) to its own
  // backward-delete-char among them: the keys are bound again after it.
  rl_pre_input_hook = &CharacterKeys::bind;
}

CharacterKeys::~CharacterKeys() {
  rl_pre_input_hook = nullptr;
  active_keys = nullptr;
}

int CharacterKeys::bind() {
  const struct {
    rl_command_func_t* readline_command;
    rl_command_func_t* own;
  } commands[] = {
      {&rl_backward_char, &CharacterKeys::backwardChar},
      {&rl_forward_char, &CharacterKeys::forwardChar},
      {&rl_rubout, &CharacterKeys::backwardDeleteChar},
      {&rl_delete, &CharacterKeys::deleteChar},
      {&rl_vi_delete, &CharacterKeys::viDelete},
      {&rl_vi_rubout, &CharacterKeys::viRubout},
  };
  for (Keymap keymap : {emacs_standard_keymap, vi_insertion_keymap, vi_movement_keymap}) {
    for (const auto& command : commands) {
      char** const sequences = rl_invoking_keyseqs_in_map(command.readline_command, keymap);
      if (sequences == nullptr) continue;
      for (char** sequence = sequences; *sequence != nullptr; ++sequence) {
        rl_bind_keyseq_in_map(*sequence, command.own, keymap);
        std::free(*sequence);
      }
      std::free(static_cast<void*>(sequences));
    }
  }
  return 0;
}

int CharacterKeys::backwardChar(int count, int key) {
  if (count < 0) return forwardChar(-count, key);
  // At the start, readline's own rings the bell.
  if (rl_point == 0) return rl_backward_char(count, key);
  rl_point = charactersBefore(rl_point, count, active_keys->charset_);
  return 0;
}

int CharacterKeys::forwardChar(int count, int key) {
  if (count < 0) return backwardChar(-count, key);
  if (rl_point >= rl_end) return rl_forward_char(count, key);
  int to = charactersAfter(rl_point, count, active_keys->charset_);
  if (viCommandMode() && to >= rl_end) to = charactersBefore(rl_end, 1, active_keys->charset_);
  rl_point = std::max(rl_point, to);
  return 0;
}

int CharacterKeys::backwardDeleteChar(int count, int key) {
  if (count < 0) return deleteChar(-count, key);
  // Overwrite mode puts back what was overwritten: readline's own.
  if (rl_point == 0 || rl_insert_mode == OVERWRITE_MODE) return rl_rubout(count, key);
  const int from = charactersBefore(rl_point, count, active_keys->charset_);
  // As readline does: more than one character, or any given a count, go
  // to the kill ring.
  if (count > 1 || rl_explicit_arg != 0) {
    rl_kill_text(from, rl_point);
  } else {
    rl_delete_text(from, rl_point);
  }
  rl_point = from;
  return 0;
}

int CharacterKeys::deleteChar(int count, int key) {
  if (count < 0) return backwardDeleteChar(-count, key);
  // At the end readline's own rings the bell, or, on an empty line, ends
  // the input as its key (Ctrl-D) does.
  if (rl_point >= rl_end) return rl_delete(count, key);
  const int point = rl_point;
  const int to = charactersAfter(rl_point, count, active_keys->charset_);
  if (count > 1 || rl_explicit_arg != 0) {
    rl_kill_text(point, to);
  } else {
    rl_delete_text(point, to);
  }
  rl_point = point;
  return 0;
}

int CharacterKeys::viDelete(int count, int key) {
  if (count < 0) return viRubout(-count, key);
  if (rl_end == 0) return rl_vi_delete(count, key);
  const int point = rl_point;
  rl_kill_text(point, charactersAfter(point, count, active_keys->charset_));
  rl_point = std::min(point, rl_end);
  // The cursor stands on a character in command mode.
  if (rl_point > 0 && rl_point == rl_end)
    rl_point = charactersBefore(rl_end, 1, active_keys->charset_);
  return 0;
}

int CharacterKeys::viRubout(int count, int key) {
  if (count < 0) return viDelete(-count, key);
  if (rl_point == 0) return rl_vi_rubout(count, key);
  const int from = charactersBefore(rl_point, count, active_keys->charset_);
  rl_kill_text(from, rl_point);
  rl_point = from;
  return 0;
}

}  // namespace webpages
