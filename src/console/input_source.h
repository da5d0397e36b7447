// Where console input comes from: a device, a line editor, or a test's text.
#ifndef WEBPAGES_CONSOLE_INPUT_SOURCE_H_
#define WEBPAGES_CONSOLE_INPUT_SOURCE_H_

#include <csignal>
#include <streambuf>

namespace webpages {

// What the console reads next, for a source that helps the person type it.
enum class Awaiting {
  COUNT,    // the number of pages, at the start-up prompt
  COMMAND,  // a menu command, and whatever follows it on the line
  URL,      // the URL of the command just read
};

// How a person cut a read short: Ctrl-C at a terminal.
enum class Interrupt {
  NONE,
  ON_EMPTY_LINE,  // before anything was typed on the line
  ON_TYPED_LINE,  // the line typed so far is dropped
};

// A stream buffer whose sgetn() gives what one read of its device gives:
// it waits for the first byte, but not for more. sgetn() returns 0 at the
// end of input and when a read fails; error() tells the two apart. The
// console reads through sgetn() alone, so a source overrides xsgetn() and
// needs no buffer: streambuf's own one-byte reads, which a source leaves at
// their defaults, are never used. A source that lets a person cut a read
// short returns 0 for it too, and takeInterrupt() tells.
class InputSource : public std::streambuf {
 public:
  // The errno value of the read that failed, or 0 while none has.
  int error() const { return error_; }

  // What the next read is for; COUNT until the reader says otherwise. A
  // signal handler may ask, as the Ctrl-C rule depends on it.
  Awaiting awaiting() const { return static_cast<Awaiting>(awaiting_); }
  void await(Awaiting what) { awaiting_ = static_cast<std::sig_atomic_t>(what); }

  // How the last read that gave nothing was cut short, forgotten once
  // told; NONE when that read met the end of input or failed.
  Interrupt takeInterrupt() {
    const Interrupt how = interrupt_;
    interrupt_ = Interrupt::NONE;
    return how;
  }

 protected:
  void setError(int error) { error_ = error; }
  void setInterrupt(Interrupt how) { interrupt_ = how; }

 private:
  int error_ = 0;
  volatile std::sig_atomic_t awaiting_ = static_cast<std::sig_atomic_t>(Awaiting::COUNT);
  Interrupt interrupt_ = Interrupt::NONE;
};

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_INPUT_SOURCE_H_
