#include "store/siphash.h"

#include "posix/random_bytes.h"

namespace webpages {

SipKey randomSipKey() {
  char bytes[16] = {};
  // Any key is correct; the fixed one is only not secret.
  if (!fillRandom(bytes, sizeof bytes)) return SipKey{0, 0};
  return SipKey{siphash_internal::littleEndian(bytes, 8),
                siphash_internal::littleEndian(bytes + 8, 8)};
}

}  // namespace webpages
