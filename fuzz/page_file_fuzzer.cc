// Splits random page-file text, fed in random blocks, and checks the pages
// against the plain model and against feeding it whole.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "reference_session.h"
#include "store/page_file.h"
#include "string_console.h"

namespace {

std::vector<std::string> readInBlocks(const std::string& text, std::int32_t wanted,
                                      std::size_t block) {
  webpages::WebPageList list;
  webpages::PageFileReader reader(wanted);
  for (std::size_t at = 0; at < text.size() && reader.wantsMore(); at += block) {
    reader.feed(std::string_view(text).substr(at, block), list);
  }
  reader.finish(list);
  return webpages::testing::urlsOf(list);
}

}  // namespace

// The first byte gives the pages wanted and the second the block size.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::int32_t wanted = data[0] + 1;
  const std::size_t block = data[1] + 1;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::vector<std::string> expected = webpages::testing::referencePages(text, wanted);
  if (readInBlocks(text, wanted, block) != expected) std::abort();
  if (readInBlocks(text, wanted, text.size() + 1) != expected) std::abort();
  return 0;
}
