// Runs whole sessions in-process on random bytes and checks every byte of
// output against the plain model of the program.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "reference_session.h"
#include "string_console.h"

// The first two bytes give the length of the page file's text, which comes
// next; the rest is standard input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t file_length = (data[0] | (data[1] << 8)) % (bytes.size() + 1);
  const std::string page_file = bytes.substr(0, file_length);
  const std::string input = bytes.substr(file_length);

  const std::string model = webpages::testing::referenceSession(input, page_file);
  // Given whole, the input's runs of queries are answered together; given
  // in small chunks, most commands are read one by one, across the chunks.
  const std::size_t chunk = 1 + data[0] % 16;
  for (const std::size_t given : {webpages::testing::ChunkedStringBuf::WHOLE, chunk}) {
    const webpages::testing::SessionResult real =
        webpages::testing::runSessionOn(input, page_file, 1 << 16, given);
    if (real.status != 0 || real.out != model) {
      std::fprintf(stderr, "session disagrees with the model (status %d, chunk %zu)\n", real.status,
                   given);
      std::abort();
    }
  }
  return 0;
}
