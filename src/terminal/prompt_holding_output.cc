/*
 * Passes finished lines on to the terminal and keeps the unfinished last one in held_, which goes
 * out ahead of the text that later ends it.
 */
#include "terminal/prompt_holding_output.h"

#include <cstddef>

namespace webpages {

namespace {

// A longer line than any prompt; what lies before it is written at once.
constexpr std::size_t LONGEST_PROMPT = 4096;

}  // namespace

bool PromptHoldingOutput::writeThrough(std::string_view text) {
  const auto size = static_cast<std::streamsize>(text.size());
  // The qualified call bypasses this class's own xsputn(), which would hold the text back again.
  return FdOutput::xsputn(text.data(), size) == size;
}

bool PromptHoldingOutput::release() {
  const bool written = writeThrough(held_);
  // Cleared even after a failed write, so a later release() does not repeat it.
  held_.clear();
  return written;
}

std::streamsize PromptHoldingOutput::xsputn(const char* bytes, std::streamsize size) {
  const std::string_view text(bytes, static_cast<std::size_t>(size));
  if (text.empty()) return 0;
  wrote_ = true;
  const std::size_t end = text.rfind('\n');
  if (end != std::string_view::npos) {
    if (!release() || !writeThrough(text.substr(0, end + 1))) return 0;
    held_.assign(text.substr(end + 1));
  } else {
    held_.append(text);
  }
  if (held_.size() > LONGEST_PROMPT) {
    // With 5000 bytes held, the oldest 904 go out and the last 4096 stay.
    const std::size_t excess = held_.size() - LONGEST_PROMPT;
    if (!writeThrough(std::string_view(held_).substr(0, excess))) return 0;
    held_.erase(0, excess);
  }
  return size;
}

}  // namespace webpages
