// Where console input comes from: a device, a line editor, or a test's text.
#ifndef WEBPAGES_CONSOLE_INPUT_SOURCE_H_
#define WEBPAGES_CONSOLE_INPUT_SOURCE_H_

#include <streambuf>

namespace webpages {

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

 protected:
  void setError(int error) { error_ = error; }

 private:
  int error_ = 0;
};

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_INPUT_SOURCE_H_
