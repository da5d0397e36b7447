// Stream buffers over file descriptors: the standard streams, the terminal
// and pipes, read with read(2) and written with write(2).
#ifndef WEBPAGES_TERMINAL_FD_STREAMS_H_
#define WEBPAGES_TERMINAL_FD_STREAMS_H_

#include <streambuf>

#include "console/input_source.h"
#include "console/output_sink.h"

namespace webpages {

// Reads a file descriptor with read(2), without a buffer of its own: each
// sgetn() is one read. A read interrupted by a signal is made again, and
// one that would block on a non-blocking descriptor waits until it is
// readable, so neither ends the input.
class FdInput : public InputSource {
 public:
  explicit FdInput(int fd) : fd_(fd) {}

 protected:
  std::streamsize xsgetn(char* bytes, std::streamsize size) override;

 private:
  int fd_;
};

// Writes a file descriptor with write(2), without a buffer of its own.
// Short writes, interrupted writes and a non-blocking descriptor that is
// full are carried on until everything is written or a write fails; sputn()
// then returns less than it was given, and error() tells why.
class FdOutput : public OutputSink {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize size) override;

 private:
  int fd_;
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_FD_STREAMS_H_
