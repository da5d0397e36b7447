// Where console input comes from: a device, a line editor, or a test's text.
#ifndef WEBPAGES_CONSOLE_INPUT_SOURCE_H_
#define WEBPAGES_CONSOLE_INPUT_SOURCE_H_

#include <streambuf>

namespace webpages {

// What the console reads next, for a source that helps the person type it.
enum class Awaiting {
  COUNT,    // the number of pages, at the start-up prompt
  COMMAND,  // a menu command, and whatever follows it on the line
  URL,      // the URL of the command just read
};

// A stream buffer whose sgetn() gives what one read of its device gives:
// it waits for the first byte, but not for more. sgetn() returns 0 at the
// end of input and when a read fails; error() tells the two apart. The
// console reads through sgetn() alone, so a source overrides xsgetn() and
// needs no buffer: streambuf's own one-byte reads, which a source leaves at
// their defaults, are never used.
class InputSource : public std::streambuf {
 public:
  // The errno value of the read that failed, or 0 while none has.
  int error() const { return error_; }

  // What the next read is for; COUNT until the reader says otherwise.
  Awaiting awaiting() const { return awaiting_; }
  void await(Awaiting what) { awaiting_ = what; }

 protected:
  void setError(int error) { error_ = error; }

 private:
  int error_ = 0;
  Awaiting awaiting_ = Awaiting::COUNT;
};

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_INPUT_SOURCE_H_
