/*
 * Checks sipHash, which hashes one text, against known answers for two round counts, and then uses
 * its 1-3 form as the reference for sipHash13All, which hashes a group of texts in one call. The
 * two group tests therefore rest on the first test: a grouped hash counts as right when it equals
 * the single one for the same key and text. One of them varies the count and the lengths, the
 * other sets each text against the end of readable memory. The last test draws two random keys and
 * compares them half by half.
 */
#include "store/siphash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "guarded_page.h"

namespace webpages {
namespace {

// The published test vectors: key 00 01 .. 0f, and for each length i the
// message 00 01 .. (i-1).
TEST(SipHashTest, MatchesThePublishedVectors) {
  // The key bytes 00 to 0f are read as two little-endian words, so byte 00 is the lowest of the
  // first word and byte 08 the lowest of the second.
  const SipKey key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
  // The lengths run from 0 to 63, so each remainder modulo SipHash's 8-byte word comes up eight
  // times, after zero to seven whole words.
  const struct {
    std::size_t length;
    std::uint64_t siphash24;
    std::uint64_t siphash13;
  } cases[] = {
      {0, 0x726fdb47dd0e0e31ULL, 0xabac0158050fc4dcULL},
      {1, 0x74f839c593dc67fdULL, 0xc9f49bf37d57ca93ULL},
      {2, 0x0d6c8009d9a94f5aULL, 0x82cb9b024dc7d44dULL},
      {3, 0x85676696d7fb7e2dULL, 0x8bf80ab8e7ddf7fbULL},
      {4, 0xcf2794e0277187b7ULL, 0xcf75576088d38328ULL},
      {5, 0x18765564cd99a68dULL, 0xdef9d52f49533b67ULL},
      {6, 0xcbc9466e58fee3ceULL, 0xc50d2b50c59f22a7ULL},
      {7, 0xab0200f58b01d137ULL, 0xd3927d989bb11140ULL},
      {8, 0x93f5f5799a932462ULL, 0x369095118d299a8eULL},
      {9, 0x9e0082df0ba9e4b0ULL, 0x25a48eb36c063de4ULL},
      {10, 0x7a5dbbc594ddb9f3ULL, 0x79de85ee92ff097fULL},
      {11, 0xf4b32f46226bada7ULL, 0x70c118c1f94dc352ULL},
      {12, 0x751e8fbc860ee5fbULL, 0x78a384b157b4d9a2ULL},
      {13, 0x14ea5627c0843d90ULL, 0x306f760c1229ffa7ULL},
      {14, 0xf723ca908e7af2eeULL, 0x605aa111c0f95d34ULL},
      {15, 0xa129ca6149be45e5ULL, 0xd320d86d2a519956ULL},
      {16, 0x3f2acc7f57c29bdbULL, 0xcc4fdd1a7d908b66ULL},
      {17, 0x699ae9f52cbe4794ULL, 0x9cf2689063dbd80cULL},
      {18, 0x4bc1b3f0968dd39cULL, 0x8ffc389cb473e63eULL},
      {19, 0xbb6dc91da77961bdULL, 0xf21f9de58d297d1cULL},
      {20, 0xbed65cf21aa2ee98ULL, 0xc0dc2f46a6cce040ULL},
      {21, 0xd0f2cbb02e3b67c7ULL, 0xb992abfe2b45f844ULL},
      {22, 0x93536795e3a33e88ULL, 0x7ffe7b9ba320872eULL},
      {23, 0xa80c038ccd5ccec8ULL, 0x525a0e7fdae6c123ULL},
      {24, 0xb8ad50c6f649af94ULL, 0xf464aeb267349c8cULL},
      {25, 0xbce192de8a85b8eaULL, 0x45cd5928705b0979ULL},
      {26, 0x17d835b85bbb15f3ULL, 0x3a3e35e3ca9913a5ULL},
      {27, 0x2f2e6163076bcfadULL, 0xa91dc74e4ade3b35ULL},
      {28, 0xde4daaaca71dc9a5ULL, 0xfb0bed02ef6cd00dULL},
      {29, 0xa6a2506687956571ULL, 0x88d93cb44ab1e1f4ULL},
      {30, 0xad87a3535c49ef28ULL, 0x540f11d643c5e663ULL},
      {31, 0x32d892fad841c342ULL, 0x2370dd1f8c21d1bcULL},
      {32, 0x7127512f72f27cceULL, 0x81157b6c16a7b60dULL},
      {33, 0xa7f32346f95978e3ULL, 0x4d54b9e57a8ff9bfULL},
      {34, 0x12e0b01abb051238ULL, 0x759f12781f2a753eULL},
      {35, 0x15e034d40fa197aeULL, 0xcea1a3bebf186b91ULL},
      {36, 0x314dffbe0815a3b4ULL, 0x2cf508d3ada26206ULL},
      {37, 0x027990f029623981ULL, 0xb6101c2da3c33057ULL},
      {38, 0xcadcd4e59ef40c4dULL, 0xb3f47496ae3a36a1ULL},
      {39, 0x9abfd8766a33735cULL, 0x626b57547b108392ULL},
      {40, 0x0e3ea96b5304a7d0ULL, 0xc1d2363299e41531ULL},
      {41, 0xad0c42d6fc585992ULL, 0x667cc1923f1ad944ULL},
      {42, 0x187306c89bc215a9ULL, 0x65704ffec8138825ULL},
      {43, 0xd4a60abcf3792b95ULL, 0x24f280d1c28949a6ULL},
      {44, 0xf935451de4f21df2ULL, 0xc2ca1cedfaf8876bULL},
      {45, 0xa9538f0419755787ULL, 0xc2164bfc9f042196ULL},
      {46, 0xdb9acddff56ca510ULL, 0xa16e9c9368b1d623ULL},
      {47, 0xd06c98cd5c0975ebULL, 0x49fb169c8b5114fdULL},
      {48, 0xe612a3cb9ecba951ULL, 0x9f3143f8df074c46ULL},
      {49, 0xc766e62cfcadaf96ULL, 0xc6fdaf2412cc86b3ULL},
      {50, 0xee64435a9752fe72ULL, 0x7eaf49d10a52098fULL},
      {51, 0xa192d576b245165aULL, 0x1cf313559d292f9aULL},
      {52, 0x0a8787bf8ecb74b2ULL, 0xc44a30dda2f41f12ULL},
      {53, 0x81b3e73d20b49b6fULL, 0x36fae98943a71ed0ULL},
      {54, 0x7fa8220ba3b2eceaULL, 0x318fb34c73f0bce6ULL},
      {55, 0x245731c13ca42499ULL, 0xa27abf3670a7e980ULL},
      {56, 0xb78dbfaf3a8d83bdULL, 0xb4bcc0db243c6d75ULL},
      {57, 0xea1ad565322a1a0bULL, 0x23f8d852fdb71513ULL},
      {58, 0x60e61c23a3795013ULL, 0x8f035f4da67d8a08ULL},
      {59, 0x6606d7e446282b93ULL, 0xd89cd0e5b7e8f148ULL},
      {60, 0x6ca4ecb15c5f91e1ULL, 0xf6f4e6bcf7a644eeULL},
      {61, 0x9f626da15c9625f3ULL, 0xaec59ad80f1837f2ULL},
      {62, 0xe51b38608ef25f57ULL, 0xc3b2f6154b6694e0ULL},
      {63, 0x958a324ceb064572ULL, 0x9d199062b7bbb3a8ULL},
  };
  std::string message;
  for (const auto& c : cases) {
    message.resize(c.length);
    for (std::size_t i = 0; i < c.length; ++i) message[i] = static_cast<char>(i);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((sipHash<2, 4>(key, message)), c.siphash24) << "length " << c.length;
    EXPECT_EQ((sipHash<1, 3>(key, message)), c.siphash13) << "length " << c.length;
  }
}

// Groups whose texts differ in length by more than a block, and groups of
// every size around the eight that are hashed side by side.
TEST(SipHashTest, HashingTogetherGivesEachTextsOwnHash) {
  const SipKey key{0x0123456789abcdefULL, 0xfedcba9876543210ULL};
  // The furthest reach is that of the 999-byte text at index 1, which starts at 11 and ends at
  // 1010, so 1200 bytes hold every group.
  std::string bytes(1200, '\0');
  // As 131 is odd, the bytes go through all 256 values before they repeat. Non-empty texts of
  // equal length within a group thus differ: in the group of eight, the first begins with byte 7
  // and the second with 168, so a hash stored under the wrong index shows.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + 7);
  const struct {
    const char* name;
    std::vector<std::size_t> lengths;
  } groups[] = {
      {"one empty text", {0}},
      {"two empty texts", {0, 0}},
      {"around one block", {7, 8, 9}},
      {"short and long", {0, 999, 3, 64, 1}},
      {"eight of one length", {45, 45, 45, 45, 45, 45, 45, 45}},
      {"nine, the last alone", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"ten, two after eight", {16, 15, 0, 17, 40, 41, 39, 8, 100, 2}},
      {"seventeen", {9, 18, 27, 36, 45, 54, 63, 72, 81, 90, 99, 108, 117, 126, 135, 144, 153}},
  };
  for (const auto& group : groups) {
    std::vector<std::string_view> texts;
    for (std::size_t i = 0; i < group.lengths.size(); ++i) {
      // The views overlap and point into bytes, which must not be resized while they are in use.
      texts.emplace_back(bytes.data() + i * 11, group.lengths[i]);
    }
    std::vector<std::uint64_t> hashes(texts.size());
    sipHash13All(key, texts.data(), texts.size(), hashes.data());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(hashes[i], (sipHash<1, 3>(key, texts[i]))) << group.name << ", text " << i;
    }
  }
}

// Texts that end where readable memory ends: hashing them side by side
// reads no byte past any of them.
TEST(SipHashTest, HashingTogetherReadsNothingPastTheTexts) {
  const testing::GuardedPage page;
  // Without the guard a read past the end could go unnoticed, so the test stops here rather than
  // pass without having checked anything.
  ASSERT_TRUE(page.guarded());
  std::memset(page.begin(), 'u', page.size());
  const SipKey key{1, 2};
  std::vector<std::string_view> texts;
  // The texts share one end and differ in where they start; the empty one starts at end() itself,
  // where not even one byte may be read. The lengths lie on both sides of 8 and 16, where reading
  // whole words could run over.
  for (std::size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 999})
    texts.emplace_back(page.end() - length, length);
  std::vector<std::uint64_t> hashes(texts.size());
  sipHash13All(key, texts.data(), texts.size(), hashes.data());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(hashes[i], (sipHash<1, 3>(key, texts[i]))) << "length " << texts[i].size();
  }
}

// Two draws of a random 64-bit half agree by chance about once in 2^64. Comparing the halves
// separately catches a key with one constant half, which comparing whole keys would miss.
TEST(SipHashTest, RandomKeysDiffer) {
  const SipKey a = randomSipKey();
  const SipKey b = randomSipKey();
  // Each half of the key is random.
  EXPECT_NE(a.k0, b.k0);
  EXPECT_NE(a.k1, b.k1);
}

}  // namespace
}  // namespace webpages
