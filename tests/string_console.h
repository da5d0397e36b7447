// In-memory consoles and the program's texts, for driving the console code
// in tests.
#ifndef WEBPAGES_TESTS_STRING_CONSOLE_H_
#define WEBPAGES_TESTS_STRING_CONSOLE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console_input.h"
#include "console/console_output.h"
#include "console/input_source.h"
#include "console/menu.h"
#include "console/output_sink.h"
#include "store/web_page_list.h"
#include "store_helpers.h"

namespace webpages::testing {

// The program's texts, written out here independently of the code.
inline const std::string MENU_PROMPT =
    "\n Enter your choice: (i)nsert, (d)elete, (m)ember, (w)here, (s)ort, (p)rint all pages , "
    "(q)uit:  ";
inline const std::string URL_PROMPT_TEXT = "Please enter a URL:    ";
inline const std::string SEEN = "\n Yes, it has been seen.\n";
inline const std::string NOT_SEEN = "\n No, it has not been seen.\n";
inline const std::string NOT_IN_LIST = "\n Sorry, that web page is not in the list.\n";
inline const std::string UNKNOWN_COMMAND =
    "\n INPUT ERROR:  PLEASE CHOOSE ONE OF THE AVAILABLE COMMANDS! \n";
inline const std::string URL_TOO_LONG =
    "\n INPUT ERROR:  A URL CAN HAVE AT MOST 999 CHARACTERS! \n";
inline const std::string LIST_FULL = "\n Sorry, the list is full: it holds at most 100000 pages.\n";
inline const std::string NO_MEMORY = "\n Sorry, there is no memory left for this page.\n";
inline const std::string HOW_TO_LEAVE = "\n To leave, type q or press Ctrl-D.\n";
inline const std::string COUNT_PROMPT =
    "\n How many web pages do you want to initialize?  (max:  100000 )  ";
// Standard error at a terminal, after an answer to the count prompt that
// is not taken.
inline const std::string COUNT_WANTED =
    "webpages: the number of pages must be a whole number from 1 to 100000\n";

// What w answers for a page found at `position`.
std::string positionAnswer(std::int32_t position);

// What p writes after the URLs of a list of `pages` pages.
std::string totalLine(std::size_t pages);

// What p writes for a list holding `urls`, in order.
std::string listing(const std::vector<std::string>& urls);

// A menu pass: the prompt, then for commands that take a URL the URL prompt,
// then the line end.
std::string pass(bool takes_url);

// A terminal for the menu: a Ctrl-C when it is asked for the n-th time, a
// window of a given size, and a pager that keeps what it was given, and
// may not start, or fail. It allocates nothing once its pipe's text has
// room reserved.
class TestSeam final : public TerminalSeam {
 public:
  int interrupt_at = 0;                            // the question to which interrupted() says yes
  Interrupt interrupt = Interrupt::ON_TYPED_LINE;  // what it says then
  std::optional<Window> window;
  bool starts = true;  // the pager starts
  bool shows = true;   // the pager shows what it got
  int asked = 0;
  int started = 0;
  // What the pager read: the first `takes` bytes; its writes fail after.
  class Pipe final : public OutputSink {
   public:
    std::size_t takes = SIZE_MAX;
    std::string text;

   protected:
    std::streamsize xsputn(const char* bytes, std::streamsize size) override {
      const std::size_t taken = std::min(static_cast<std::size_t>(size), takes - text.size());
      text.append(bytes, taken);
      return static_cast<std::streamsize>(taken);
    }
  } paged;

  Interrupt interrupted() override { return ++asked == interrupt_at ? interrupt : Interrupt::NONE; }
  std::optional<Window> pagerWindow() override { return window; }
  OutputSink* startPager() override {
    if (running_) std::abort();  // a second pager while one runs
    ++started;
    running_ = starts;
    return starts ? &paged : nullptr;
  }
  bool endPager() override {
    if (!running_) std::abort();  // no pager to end
    running_ = false;
    return shows;
  }

 private:
  bool running_ = false;
};

// Gives `text` `chunk` bytes at a time, as a pipe gives what has been
// written into it so far: a reader that has taken a chunk has to wait for
// the next one. After the text, reads fail with `error`, or the input ends
// when it is 0.
class ChunkedStringBuf : public InputSource {
 public:
  static constexpr std::size_t WHOLE = SIZE_MAX;
  // REQUIRES: chunk > 0
  ChunkedStringBuf(std::string text, std::size_t chunk, int error = 0)
      : text_(std::move(text)), chunk_(chunk), error_at_end_(error) {}

 protected:
  std::streamsize xsgetn(char* bytes, std::streamsize size) override {
    if (next_ == text_.size()) {
      setError(error_at_end_);
      return 0;
    }
    const std::size_t given =
        std::min({chunk_, text_.size() - next_, static_cast<std::size_t>(size)});
    text_.copy(bytes, given, next_);
    next_ += given;
    return static_cast<std::streamsize>(given);
  }

 private:
  std::string text_;
  std::size_t chunk_;
  int error_at_end_;
  std::size_t next_ = 0;  // the first byte not yet given
};

// Collects what it is given in a string, whose room is made beforehand, so
// that writing allocates nothing until `reserve` is used up.
class StringSink : public OutputSink {
 public:
  explicit StringSink(std::size_t reserve = 0) { text.reserve(reserve); }
  std::string text;
  const std::string& str() const { return text; }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text.append(s, static_cast<std::size_t>(n));
    return n;
  }
};

// Console input and output over strings.
class StringConsole {
 public:
  explicit StringConsole(const std::string& input, std::size_t chunk = ChunkedStringBuf::WHOLE,
                         int error = 0)
      : input_(input, chunk, error), output_(out_buffer_), console_input_(input_, output_) {}

  ConsoleInput& in() { return console_input_; }
  ConsoleOutput& out() { return output_; }
  // Everything written so far, flushed.
  std::string written() {
    output_.flush();
    return out_buffer_.str();
  }
  // What is left of the input, unread.
  std::string unread() {
    std::string rest;
    for (int c = console_input_.get(); c != ConsoleInput::END; c = console_input_.get()) {
      rest.push_back(static_cast<char>(c));
    }
    return rest;
  }

 private:
  ChunkedStringBuf input_;
  StringSink out_buffer_;
  ConsoleOutput output_;
  ConsoleInput console_input_;
};

struct SessionResult {
  std::string out;
  int status = 0;
  bool seed_out_of_memory = false;  // seeding stopped when memory ran out
};

// Runs a session as main() does, seeding `list` from the page file's text
// `page_file` instead of a file: the count prompt, the seeding, the menu.
// Returns the exit status; sets `*seed_out_of_memory`, when given, to
// whether seeding stopped when memory ran out.
int runSession(ConsoleInput& in, ConsoleOutput& out, WebPageList& list,
               const std::string& page_file, std::ostream& err, bool* seed_out_of_memory = nullptr);

// Runs a whole session in-process: standard input `input`, given `chunk`
// bytes at a time, and the page file's text `page_file`. Room for
// `output_room` bytes of output is made first.
SessionResult runSessionOn(const std::string& input, const std::string& page_file,
                           std::size_t output_room = 1 << 16,
                           std::size_t chunk = ChunkedStringBuf::WHOLE);

// Runs the menu on `input`, given `chunk` bytes at a time, over `list` and
// returns what it wrote.
std::string runMenuOn(const std::string& input, WebPageList& list,
                      std::size_t chunk = ChunkedStringBuf::WHOLE);

}  // namespace webpages::testing

#endif  // WEBPAGES_TESTS_STRING_CONSOLE_H_
