#include "store/siphash.h"

#include <algorithm>

#include "posix/random_bytes.h"
#include "posix/speed_trick.h"

// The eight-lane hashing needs AVX-512 and GCC's or Clang's way of asking
// for it in one function only; every other build hashes one text at a time.
#if defined(__x86_64__) && defined(__GNUC__)
#define WEBPAGES_WIDE_SIPHASH 1
#include <cpuid.h>
#include <immintrin.h>
#else
#define WEBPAGES_WIDE_SIPHASH 0
#endif

namespace webpages {

SipKey randomSipKey() {
  char bytes[16] = {};
  // Any key is correct; the fixed one is only not secret.
  if (!fillRandom(bytes, sizeof bytes)) return SipKey{0, 0};
  return SipKey{siphash_internal::littleEndian(bytes, 8),
                siphash_internal::littleEndian(bytes + 8, 8)};
}

namespace {

#if WEBPAGES_WIDE_SIPHASH
constexpr std::size_t LANES = 8;

// The four words of SipHash's state, a lane for each text.
struct WideState {
  __m512i v0, v1, v2, v3;
};

// State::round() in the lanes of `lanes`; the others keep their words.
__attribute__((target("avx512f"))) inline void wideRound(WideState& s, __mmask8 lanes) {
  s.v0 = _mm512_mask_add_epi64(s.v0, lanes, s.v0, s.v1);
  s.v1 = _mm512_mask_rol_epi64(s.v1, lanes, s.v1, 13);
  s.v1 = _mm512_mask_xor_epi64(s.v1, lanes, s.v1, s.v0);
  s.v0 = _mm512_mask_rol_epi64(s.v0, lanes, s.v0, 32);
  s.v2 = _mm512_mask_add_epi64(s.v2, lanes, s.v2, s.v3);
  s.v3 = _mm512_mask_rol_epi64(s.v3, lanes, s.v3, 16);
  s.v3 = _mm512_mask_xor_epi64(s.v3, lanes, s.v3, s.v2);
  s.v0 = _mm512_mask_add_epi64(s.v0, lanes, s.v0, s.v3);
  s.v3 = _mm512_mask_rol_epi64(s.v3, lanes, s.v3, 21);
  s.v3 = _mm512_mask_xor_epi64(s.v3, lanes, s.v3, s.v0);
  s.v2 = _mm512_mask_add_epi64(s.v2, lanes, s.v2, s.v1);
  s.v1 = _mm512_mask_rol_epi64(s.v1, lanes, s.v1, 17);
  s.v1 = _mm512_mask_xor_epi64(s.v1, lanes, s.v1, s.v2);
  s.v2 = _mm512_mask_rol_epi64(s.v2, lanes, s.v2, 32);
}

// One compression of the block `m` in the lanes of `lanes`.
__attribute__((target("avx512f"))) inline void wideCompress(WideState& s, __m512i m,
                                                            __mmask8 lanes) {
  s.v3 = _mm512_mask_xor_epi64(s.v3, lanes, s.v3, m);
  wideRound(s, lanes);
  s.v0 = _mm512_mask_xor_epi64(s.v0, lanes, s.v0, m);
}

// sipHash<1, 3> of `count` texts at once, a lane each. A lane whose text has
// fewer whole blocks than another's waits, its words unchanged, while the
// longer ones take theirs; then every lane takes its last block.
// REQUIRES: count <= LANES
__attribute__((target("avx512f"))) void hashEight(const SipKey& key, const std::string_view* texts,
                                                  std::size_t count, std::uint64_t* hashes) {
  alignas(64) std::uint64_t addresses[LANES] = {};
  alignas(64) std::uint64_t blocks[LANES] = {};
  alignas(64) std::uint64_t last[LANES] = {};
  std::uint64_t most_blocks = 0;
  for (std::size_t i = 0; i < count; ++i) {
    addresses[i] = reinterpret_cast<std::uintptr_t>(texts[i].data());
    blocks[i] = texts[i].size() / 8;
    last[i] = siphash_internal::lastBlock(texts[i]);
    most_blocks = std::max(most_blocks, blocks[i]);
  }
  const siphash_internal::State start = siphash_internal::startState(key);
  WideState s{_mm512_set1_epi64(static_cast<long long>(start.v0)),
              _mm512_set1_epi64(static_cast<long long>(start.v1)),
              _mm512_set1_epi64(static_cast<long long>(start.v2)),
              _mm512_set1_epi64(static_cast<long long>(start.v3))};
  __m512i address = _mm512_load_si512(addresses);
  const __m512i block_counts = _mm512_load_si512(blocks);
  for (std::uint64_t b = 0; b < most_blocks; ++b) {
    // The lanes whose texts have a whole block b; only their bytes are read.
    const __mmask8 lanes =
        _mm512_cmpgt_epu64_mask(block_counts, _mm512_set1_epi64(static_cast<long long>(b)));
    const __m512i m =
        _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), lanes, address, nullptr, 1);
    wideCompress(s, m, lanes);
    address = _mm512_add_epi64(address, _mm512_set1_epi64(8));
  }
  constexpr __mmask8 ALL = 0xff;
  wideCompress(s, _mm512_load_si512(last), ALL);
  s.v2 = _mm512_xor_si512(s.v2, _mm512_set1_epi64(0xff));
  for (int i = 0; i < 3; ++i) wideRound(s, ALL);
  alignas(64) std::uint64_t out[LANES];
  _mm512_store_si512(out,
                     _mm512_xor_si512(_mm512_xor_si512(s.v0, s.v1), _mm512_xor_si512(s.v2, s.v3)));
  std::copy(out, out + count, hashes);
}

// Whether the processor has AVX-512 and the kernel keeps its registers.
// Asked here, when first needed, rather than by the compiler's own check,
// which asks at every start: in a virtual machine each question costs a
// trip to the host, which a run that never hashes should not pay.
bool avx512Usable() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_OSXSAVE) == 0) return false;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0 || (ebx & bit_AVX512F) == 0) {
    return false;
  }
  // XCR0: the SSE, AVX, mask and both halves of the upper ZMM state.
  unsigned low = 0;
  unsigned high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  constexpr unsigned AVX512_STATE = 0xe6;
  return (low & AVX512_STATE) == AVX512_STATE;
}

// Whether to hash eight texts at once, which is decided once.
bool hashInLanes() {
  static const bool usable = avx512Usable();
  return usable && trickOn(Trick::WIDE_HASH);
}
#endif

}  // namespace

void sipHash13All(const SipKey& key, const std::string_view* texts, std::size_t count,
                  std::uint64_t* hashes) {
  std::size_t done = 0;
#if WEBPAGES_WIDE_SIPHASH
  // A lone text is hashed faster on its own.
  if (count > 1 && hashInLanes()) {
    for (; count - done > 1; done += std::min(LANES, count - done)) {
      hashEight(key, texts + done, std::min(LANES, count - done), hashes + done);
    }
  }
#endif
  for (; done < count; ++done) hashes[done] = sipHash<1, 3>(key, texts[done]);
}

}  // namespace webpages
