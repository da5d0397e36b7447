// Line editing at a terminal, with GNU readline: editing keys, history kept
// in memory for the run, and Tab completion of the URLs the list holds.
#ifndef WEBPAGES_CONSOLE_LINE_EDITOR_H_
#define WEBPAGES_CONSOLE_LINE_EDITOR_H_

#include <cstddef>
#include <streambuf>
#include <string>

#include "console/fd_streams.h"
#include "console/input_source.h"
#include "store/web_page_list.h"

namespace webpages {

// Reads the terminal a line at a time through readline and gives each line,
// with its line end, as input. Output goes through output(), which notes
// the text written since the last line end: that text, the prompt on
// screen, becomes readline's prompt, so that a redraw repaints it. When
// nothing has been written since the last line was read (Enter alone), the
// same prompt is shown again.
//
// Only one LineEditor may exist at a time: readline's callbacks reach it
// through a pointer of this file's own, as readline passes them no object.
class LineEditor : public InputSource {
 public:
  // Completes URLs from `list`, which must outlive this object. Its
  // output() writes to the terminal at file descriptor `terminal`.
  LineEditor(const WebPageList& list, int terminal);
  ~LineEditor() override;
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // The stream buffer that the program's output must go through.
  std::streambuf& output() { return output_; }

 protected:
  std::streamsize xsgetn(char* bytes, std::streamsize size) override;
  int_type underflow() override { return traits_type::eof(); }

 private:
  // Writes to the terminal, noting the text after the last line end.
  class PromptNotingOutput : public FdOutput {
   public:
    explicit PromptNotingOutput(int terminal) : FdOutput(terminal) {}
    // The text written since the last line end or the last read, and
    // whether anything was.
    const std::string& line() const { return line_; }
    bool wroteSinceRead() const { return wrote_; }
    // The user's Enter has ended the line on screen.
    void startLine() {
      line_.clear();
      wrote_ = false;
    }

   protected:
    std::streamsize xsputn(const char* bytes, std::streamsize size) override;

   private:
    std::string line_;
    bool wrote_ = false;
  };

  // Reads the next line into line_. Returns false at the end of input or
  // after a failed read.
  bool readLine();

  static char** complete(const char* text, int start, int end);
  static int getKey(FILE* stream);

  const WebPageList* list_;
  PromptNotingOutput output_;
  std::string prompt_;
  std::string line_;      // the last line read, with its line end
  std::size_t next_ = 0;  // the first byte of line_ not yet given
  int key_error_ = 0;     // the errno value of a failed read of a key
};

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_LINE_EDITOR_H_
