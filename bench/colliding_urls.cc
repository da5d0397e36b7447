// Writes page-file lines built to collide in the index of a list keyed with
// a fixed key: every line's hash has the same low bits, so under that key
// all of them would crowd into a few probe runs. The program keys its index
// at random, which these lines cannot know.
//   colliding_urls COUNT BITS   (lines of 8 hexadecimal digits)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "store/siphash.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: colliding_urls COUNT BITS\n");
    return 2;
  }
  const long count = std::strtol(argv[1], nullptr, 10);
  const int bits = std::atoi(argv[2]);
  const webpages::SipKey fixed{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  char line[9];
  long written = 0;
  for (std::uint32_t i = 0; written < count && i < UINT32_MAX; ++i) {
    for (int digit = 0; digit < 8; ++digit)
      line[digit] = "0123456789abcdef"[(i >> (28 - 4 * digit)) & 15];
    if ((webpages::sipHash<1, 3>(fixed, std::string_view(line, 8)) & mask) != 0) continue;
    line[8] = '\n';
    std::fwrite(line, 1, 9, stdout);
    ++written;
  }
  return written == count ? 0 : 1;
}
