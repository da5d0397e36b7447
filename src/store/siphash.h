// SipHash, a keyed pseudorandom function for hash tables: without the key,
// nobody can choose inputs whose hashes collide more often than chance.
#ifndef WEBPAGES_STORE_SIPHASH_H_
#define WEBPAGES_STORE_SIPHASH_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace webpages {

// The 128-bit key, as the two little-endian halves of its 16 bytes.
struct SipKey {
  std::uint64_t k0;
  std::uint64_t k1;
};

// A key from the kernel's random source (fillRandom()), or a fixed key
// when it gives none. Nothing the program writes depends on the key, so a
// fixed one costs only the defence against chosen collisions.
SipKey randomSipKey();

namespace siphash_internal {

inline std::uint64_t rotate(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

struct State {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = rotate(v1, 13);
    v1 ^= v0;
    v0 = rotate(v0, 32);
    v2 += v3;
    v3 = rotate(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotate(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotate(v1, 17);
    v1 ^= v2;
    v2 = rotate(v2, 32);
  }
};

// The little-endian value of `size` bytes (at most 8) at `bytes`.
inline std::uint64_t littleEndian(const char* bytes, std::size_t size) {
  std::uint64_t word = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(&word, bytes, size);
#else
  for (std::size_t i = size; i-- > 0;) word = (word << 8) | static_cast<unsigned char>(bytes[i]);
#endif
  return word;
}

// The block that ends the message: its last size % 8 bytes, and its size
// in the top byte.
inline std::uint64_t lastBlock(std::string_view bytes) {
  const std::size_t left = bytes.size() % 8;
  const char* const tail = bytes.data() + bytes.size() - left;
  std::uint64_t last = 0;
  if (left != 0) {
    // From the 8 bytes that end the text when there are that many: one
    // load instead of a copy of variable length.
    last = bytes.size() >= 8 ? littleEndian(tail + left - 8, 8) >> (64 - 8 * left)
                             : littleEndian(tail, left);
  }
  return (static_cast<std::uint64_t>(bytes.size()) << 56) | last;
}

// The initial state under `key`.
inline State startState(const SipKey& key) {
  return State{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
               key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
}

}  // namespace siphash_internal

// SipHash-c-d of `bytes` under `key`: `COMPRESSION_ROUNDS` rounds per 8-byte block
// and `FINALIZATION_ROUNDS` rounds at the end. SipHash-1-3 is the variant hash
// tables use; SipHash-2-4 is the original.
template <int COMPRESSION_ROUNDS, int FINALIZATION_ROUNDS>
std::uint64_t sipHash(const SipKey& key, std::string_view bytes) {
  using siphash_internal::littleEndian;
  siphash_internal::State s = siphash_internal::startState(key);
  const auto compress = [&s](std::uint64_t m) {
    s.v3 ^= m;
    for (int i = 0; i < COMPRESSION_ROUNDS; ++i) s.round();
    s.v0 ^= m;
  };
  const char* p = bytes.data();
  const std::size_t blocks = bytes.size() / 8;
  for (std::size_t i = 0; i < blocks; ++i, p += 8) compress(littleEndian(p, 8));
  compress(siphash_internal::lastBlock(bytes));
  s.v2 ^= 0xff;
  for (int i = 0; i < FINALIZATION_ROUNDS; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// sipHash<1, 3>(key, texts[i]) for each of the `count` texts, into
// hashes[i]. Where the processor has AVX-512, eight texts are hashed at
// once, each in a lane of its own, which takes under half the time of
// hashing them one by one.
void sipHash13All(const SipKey& key, const std::string_view* texts, std::size_t count,
                  std::uint64_t* hashes);

}  // namespace webpages

#endif  // WEBPAGES_STORE_SIPHASH_H_
