// The line editor's output: text written to the terminal but for the
// prompt, which readline draws.
#ifndef WEBPAGES_TERMINAL_PROMPT_HOLDING_OUTPUT_H_
#define WEBPAGES_TERMINAL_PROMPT_HOLDING_OUTPUT_H_

#include <streambuf>
#include <string>
#include <string_view>

#include "terminal/fd_streams.h"

namespace webpages {

// Writes to the terminal, holding back the text after the last line end.
class PromptHoldingOutput : public FdOutput {
 public:
  explicit PromptHoldingOutput(int terminal) : FdOutput(terminal) {}
  // The text held back, and whether anything was written since the last
  // read.
  const std::string& held() const { return held_; }
  bool wroteSinceRead() const { return wrote_; }
  // Forgets the held text, which readline has drawn; the user's Enter
  // has ended the line on screen.
  void startLine() {
    held_.clear();
    wrote_ = false;
  }
  // Writes the held text out. Returns false if the write failed.
  bool release();
  // Writes `text` at once, past the held text: readline's drawing.
  // Returns false if the write failed.
  bool writeThrough(std::string_view text);

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize size) override;

 private:
  std::string held_;
  bool wrote_ = false;
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_PROMPT_HOLDING_OUTPUT_H_
