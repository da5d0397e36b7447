// Where console output goes: a device, the line editor, the pager's pipe,
// or a test's string.
#ifndef WEBPAGES_CONSOLE_OUTPUT_SINK_H_
#define WEBPAGES_CONSOLE_OUTPUT_SINK_H_

#include <streambuf>

namespace webpages {

// A stream buffer whose sputn() takes all it is given unless a write
// fails, and then returns less; error() tells why, as InputSource::error()
// does for reads, so that no caller has to read errno across the call. A
// sink overrides xsputn() and needs no buffer: a single byte goes through
// xsputn() too.
class OutputSink : public std::streambuf {
 public:
  // The errno value of the write that failed, or 0 while none has (or the
  // device gave no reason).
  int error() const { return error_; }

 protected:
  void setError(int error) { error_ = error; }

  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

 private:
  int error_ = 0;
};

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_OUTPUT_SINK_H_
