#include "console/console_input.h"

#include <string>

namespace webpages {

int ConsoleInput::peek() {
  if (ended_) return kEnd;
  if (in_->in_avail() <= 0) out_->flush();
  const int c = in_->sgetc();
  if (c == std::char_traits<char>::eof()) {
    ended_ = true;
    return kEnd;
  }
  return c;
}

int ConsoleInput::get() {
  const int c = peek();
  if (c != kEnd) in_->sbumpc();
  return c;
}

int ConsoleInput::skipWhiteSpace() {
  int c = peek();
  while (c != kEnd && isWhiteSpace(c)) {
    in_->sbumpc();
    c = peek();
  }
  return c;
}

int ConsoleInput::readCommand() {
  const int c = skipWhiteSpace();
  if (c != kEnd) in_->sbumpc();
  return c;
}

std::optional<std::size_t> ConsoleInput::readWord(char* buffer, std::size_t capacity) {
  int c = skipWhiteSpace();
  if (c == kEnd) return std::nullopt;
  std::size_t length = 0;
  do {
    if (length < capacity) buffer[length] = static_cast<char>(c);
    ++length;
    in_->sbumpc();
    c = peek();
  } while (c != kEnd && !isWhiteSpace(c));
  return length;
}

bool ConsoleInput::skipLine() {
  for (int c = get(); c != kEnd; c = get()) {
    if (c == '\n') return true;
  }
  return false;
}

}  // namespace webpages
