#include "store/url_index.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace webpages {
namespace {

constexpr SipKey KEY = {0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
constexpr std::uint32_t NO_SLOT = UrlIndex::NO_SLOT;

// Every index has a power-of-two number of cells, at most 2^17, and a URL's
// home cell is its hash modulo that number. So URLs whose hashes agree in
// their low 17 bits share a home at every size, and low bits of all ones
// name the last cell.
constexpr UrlIndex::Hash HOME_BITS = (UrlIndex::Hash{1} << 17) - 1;

// An index over texts of its own.
class Index {
 public:
  Index() : index_(KEY, arena_) {}

  // Stores `url` with `slot` as a caller does: its text in the arena, room
  // made first. Returns what set() returns.
  std::uint32_t set(const std::string& url, std::uint32_t slot) {
    index_.reserve(index_.size() + 1);
    return index_.set(url, index_.hashOf(url), slot, arena_.add(url));
  }
  std::uint32_t find(const std::string& url) const { return index_.find(url, index_.hashOf(url)); }
  std::uint32_t erase(const std::string& url) { return index_.erase(url, index_.hashOf(url)); }
  UrlIndex& operator*() { return index_; }
  UrlIndex* operator->() { return &index_; }

 private:
  PageArena arena_;
  UrlIndex index_;
};

// The first `count` URLs of the form https://example.com/N whose hashes
// have `bits` under `mask`.
std::vector<std::string> urlsHashing(const UrlIndex& index, UrlIndex::Hash mask,
                                     UrlIndex::Hash bits, std::size_t count) {
  std::vector<std::string> urls;
  for (std::uint64_t n = 0; urls.size() < count && n < (std::uint64_t{1} << 26); ++n) {
    std::string url = "https://example.com/" + std::to_string(n);
    if ((index.hashOf(url) & mask) == bits) urls.push_back(std::move(url));
  }
  EXPECT_EQ(urls.size(), count) << "no such URLs for bits " << bits;
  return urls;
}

TEST(UrlIndexTest, TheSameUrlStoredAgainTakesTheNewSlot) {
  Index index;
  EXPECT_EQ(index.find("a"), NO_SLOT);
  EXPECT_EQ(index.set("a", 7), NO_SLOT);
  EXPECT_EQ(index.set("b", 8), NO_SLOT);
  EXPECT_EQ(index.set("a", 9), 7u);
  EXPECT_EQ(index->size(), 2u);
  EXPECT_EQ(index.find("a"), 9u);
  EXPECT_EQ(index.find("b"), 8u);
  EXPECT_EQ(index.find(""), NO_SLOT);
  EXPECT_EQ(index.set("", UrlIndex::MAX_SLOT), NO_SLOT);
  EXPECT_EQ(index.find(""), UrlIndex::MAX_SLOT);
}

TEST(UrlIndexTest, GrowsAndKeepsEveryUrl) {
  Index index;
  const std::size_t urls = UrlIndex::MAX_URLS;
  for (std::uint32_t i = 0; i < urls; ++i) {
    ASSERT_EQ(index.set("https://example.com/" + std::to_string(i), i), NO_SLOT) << i;
  }
  EXPECT_EQ(index->size(), urls);
  for (std::uint32_t i = 0; i < urls; ++i) {
    ASSERT_EQ(index.find("https://example.com/" + std::to_string(i)), i) << i;
  }
  EXPECT_EQ(index.find("https://example.com/" + std::to_string(urls)), NO_SLOT);
  // Cells left at their old homes after a growth, or a hash that lost its
  // bits, would make runs of thousands.
  EXPECT_LT(index->longestProbeForTesting(), 1000u);
  // Closing the gaps in the largest index, whose homes take every hash bit
  // a cell keeps, leaves each other URL where a search finds it.
  for (std::uint32_t i = 0; i < urls; i += 2) {
    ASSERT_EQ(index.erase("https://example.com/" + std::to_string(i)), i) << i;
  }
  EXPECT_EQ(index->size(), urls / 2);
  for (std::uint32_t i = 0; i < urls; ++i) {
    ASSERT_EQ(index.find("https://example.com/" + std::to_string(i)), i % 2 == 0 ? NO_SLOT : i)
        << i;
  }
  EXPECT_LT(index->longestProbeForTesting(), 1000u);
}

TEST(UrlIndexTest, ErasingShiftsTheRestOfTheRunBack) {
  const struct {
    const char* name;
    UrlIndex::Hash home;
  } rows[] = {
      {"a run inside the cells", 5},
      {"a run that wraps from the last cell to the first", HOME_BITS},
  };
  for (const auto& row : rows) {
    Index index;
    // Two URLs share a home; a third's home is the next cell, where the
    // second now stands.
    const std::vector<std::string> shared = urlsHashing(*index, HOME_BITS, row.home, 2);
    const std::vector<std::string> next =
        urlsHashing(*index, HOME_BITS, (row.home + 1) & HOME_BITS, 1);
    ASSERT_EQ(shared.size() + next.size(), 3u) << row.name;
    index.set(shared[0], 0);
    index.set(shared[1], 1);
    index.set(next[0], 2);
    EXPECT_EQ(index->longestProbeForTesting(), 2u) << row.name;

    EXPECT_EQ(index.erase(shared[0]), 0u) << row.name;
    EXPECT_EQ(index.find(shared[0]), NO_SLOT) << row.name;
    EXPECT_EQ(index.find(shared[1]), 1u) << row.name;
    EXPECT_EQ(index.find(next[0]), 2u) << row.name;
    EXPECT_EQ(index->longestProbeForTesting(), 1u) << row.name;
    EXPECT_EQ(index->size(), 2u) << row.name;
    EXPECT_EQ(index.erase(shared[0]), NO_SLOT) << row.name;
    EXPECT_EQ(index->size(), 2u) << row.name;
  }
}

TEST(UrlIndexTest, UrlsWhoseHashesCollideAreToldApartByText) {
  Index index;
  // Two URLs whose hashes agree in the bits of the home and of the tag a
  // cell keeps (bits 0 to 29): only their texts differ.
  std::vector<std::string> pair;
  std::unordered_map<UrlIndex::Hash, std::string> seen;
  constexpr UrlIndex::Hash SAME = (UrlIndex::Hash{1} << 30) - 1;
  for (std::uint32_t n = 0; pair.empty() && n < (1u << 21); ++n) {
    std::string url = "https://example.com/" + std::to_string(n);
    const auto [it, added] = seen.emplace(index->hashOf(url) & SAME, url);
    if (!added) pair = {it->second, url};
  }
  ASSERT_EQ(pair.size(), 2u);
  index.set(pair[0], 10);
  index.set(pair[1], 11);
  EXPECT_EQ(index.find(pair[0]), 10u);
  EXPECT_EQ(index.find(pair[1]), 11u);
  EXPECT_EQ(index.set(pair[1], 12), 11u);
  EXPECT_EQ(index.find(pair[0]), 10u);
  EXPECT_EQ(index.erase(pair[0]), 10u);
  EXPECT_EQ(index.find(pair[1]), 12u);
}

TEST(UrlIndexTest, SearchesInTwoStepsAnswerAsFind) {
  Index index;
  std::vector<std::string> urls;
  for (std::uint32_t i = 0; i < 3; ++i) urls.push_back("https://example.com/" + std::to_string(i));
  const auto answers = [&index](const std::vector<std::string>& asked, const std::string& name) {
    std::vector<std::string_view> views(asked.begin(), asked.end());
    std::vector<UrlIndex::Hash> hashes(views.size());
    for (std::size_t i = 0; i < views.size(); ++i) hashes[i] = index->hashOf(views[i]);
    std::vector<std::size_t> cells(views.size());
    index->startSearches(views.data(), hashes.data(), views.size(), cells.data());
    for (std::size_t i = 0; i < views.size(); ++i) {
      EXPECT_EQ(index->finishSearch(views[i], hashes[i], cells[i]), index.find(asked[i]))
          << name << ": " << asked[i];
    }
  };
  answers(urls, "an empty index");
  // URLs that share a home with others, stored and not, so that searches
  // pass cells of other URLs before they end.
  std::vector<std::string> crowded = urlsHashing(*index, HOME_BITS, 9, 6);
  for (std::uint32_t i = 0; i < 4; ++i) index.set(crowded[i], i);
  for (std::uint32_t i = 0; i < urls.size(); ++i) index.set(urls[i], 10 + i);
  crowded.insert(crowded.end(), urls.begin(), urls.end());
  crowded.emplace_back("absent");
  answers(crowded, "a crowded index");
}

TEST(UrlIndexTest, RenumberAndClear) {
  Index index;
  index.set("a", 0);
  index.set("b", 1);
  index.set("c", 2);
  const std::vector<std::uint32_t> moved_to = {2, 0, 1};
  index->renumber([&moved_to](std::uint32_t slot) { return moved_to[slot]; });
  EXPECT_EQ(index.find("a"), 2u);
  EXPECT_EQ(index.find("b"), 0u);
  EXPECT_EQ(index.find("c"), 1u);
  index->clear();
  EXPECT_EQ(index->size(), 0u);
  EXPECT_EQ(index.find("a"), NO_SLOT);
  EXPECT_EQ(index.set("a", 3), NO_SLOT);
  EXPECT_EQ(index.find("a"), 3u);
}

}  // namespace
}  // namespace webpages
