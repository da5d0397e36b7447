// webpages: keeps a list of web page addresses for one run, seeded from the
// file URLs and driven by one-letter commands on standard input.
#include <array>
#include <iostream>

#include "console/console_input.h"
#include "console/console_output.h"
#include "console/session.h"
#include "store/page_file.h"
#include "store/web_page_list.h"

int main() {
  // Unsynchronised streams buffer on their own, in blocks of these sizes;
  // the console types decide when output is flushed. The buffers are static
  // because the standard streams flush once more after main returns.
  std::ios::sync_with_stdio(false);
  constexpr std::size_t kStreamBufferSize = std::size_t{64} * 1024;
  static std::array<char, kStreamBufferSize> input_buffer;
  static std::array<char, kStreamBufferSize> output_buffer;
  std::cin.rdbuf()->pubsetbuf(input_buffer.data(), input_buffer.size());
  std::cout.rdbuf()->pubsetbuf(output_buffer.data(), output_buffer.size());

  webpages::ConsoleOutput out(*std::cout.rdbuf());
  webpages::ConsoleInput in(*std::cin.rdbuf(), out);
  webpages::WebPageList list;
  return webpages::runSession(
      in, out, list, [&list](std::int32_t count) { webpages::load(list, count, std::cerr); },
      std::cerr);
}
