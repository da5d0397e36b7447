/*
 * Checks sortUrls() against std::stable_sort, which serves as the reference. One test builds a set
 * of texts for each case and hands it to a helper, which sorts the same items both ways. The two
 * must agree on the id at each place, and the repeat marks must match a direct comparison of
 * neighbouring texts.
 */
#include "store/url_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace webpages {
namespace {

// Sorts `texts` with sortUrls(), and with std::stable_sort, and compares
// the orders, ids and all.
void expectSortedAsStableSort(const std::vector<std::string>& texts, const std::string& name) {
  std::vector<SortItem> items;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The id is the text's place in the input, so equal texts that swap places are noticed.
    items.push_back(SortItem{texts[i].data(), static_cast<std::uint32_t>(texts[i].size()),
                             static_cast<std::uint32_t>(i)});
  }
  std::vector<SortItem> expected = items;
  std::stable_sort(expected.begin(), expected.end(), [](const SortItem& a, const SortItem& b) {
    return a.url() < b.url();  // char_traits<char> compares as unsigned bytes
  });
  std::vector<SortItem> spare(items.size());
  // Filled with 2, which sortUrls() never writes, so a place it leaves unmarked fails below.
  std::vector<std::uint8_t> repeats(items.size(), 2);
  sortUrls(items.data(), spare.data(), repeats.data(), items.size());
  ASSERT_EQ(items.size(), expected.size()) << name;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // A failed ASSERT returns from this helper alone; the remaining cases still run.
    ASSERT_EQ(items[i].id, expected[i].id) << name << ", place " << i;
    const bool repeat = i > 0 && expected[i - 1].url() == expected[i].url();
    ASSERT_EQ(repeats[i], repeat ? 1 : 0) << name << ", place " << i;
  }
}

TEST(UrlSortTest, SortsAsAStableSortDoes) {
  std::mt19937 random(7);
  const auto text = [&random](std::size_t length, int lowest, int highest) {
    std::uniform_int_distribution<int> byte(lowest, highest);
    std::string t;
    for (std::size_t i = 0; i < length; ++i) t.push_back(static_cast<char>(byte(random)));
    return t;
  };
  const struct {
    std::string name;
    std::size_t count;
    std::function<std::string(std::size_t)> make;
  } cases[] = {
      {"binary bytes, no NUL", 5000, [&](std::size_t) { return text(random() % 40, 1, 255); }},
      {"NUL bytes, which pad a key too", 3000,
       [&](std::size_t) { return text(random() % 12, 0, 2); }},
      {"few letters, many equal", 5000, [&](std::size_t) { return text(random() % 4, 'a', 'c'); }},
      {"a prefix longer than any key", 3000,
       [&](std::size_t) {
         // Three letters out of four make only 64 different texts for 3000 items, so copies are
         // tested too.
         return "https://www.example.com/a/very/long/path/" + text(3, 'a', 'd');
       }},
      {"prefixes of one another", 2000,
       [&](std::size_t i) { return std::string(1 + i % 50, 'a'); }},
      {"a staircase of prefixes, copies among them, each passing the last", 6000,
       [&](std::size_t i) {
         // At most 40 texts leave the main group in a pass, and 40 * 32 = 1280 is less than its
         // size, so after eight passes std::stable_sort finishes it.
         return std::string(i % 300, 'a') + (i % 7 == 0 ? "" : text(1, 'a', 'c'));
       }},
      {"empty texts among others", 1000,
       [&](std::size_t i) { return i % 3 == 0 ? std::string() : text(5, 'x', 'z'); }},
      {"999 bytes, differing at the end", 500,
       [&](std::size_t) { return std::string(997, 'u') + text(2, 0x80, 0xff); }},
      {"bytes above 0x7f before those below", 2000,
       [&](std::size_t) { return text(2, 0x70, 0x90); }},
  };
  for (const auto& c : cases) {
    std::vector<std::string> texts;
    // All cases draw from one generator, so reordering them changes their texts.
    for (std::size_t i = 0; i < c.count; ++i) texts.push_back(c.make(i));
    expectSortedAsStableSort(texts, c.name);
  }
  // With no items, sortUrls() must not write even repeats[0].
  expectSortedAsStableSort({}, "nothing");
  expectSortedAsStableSort({"only"}, "one text");
}

}  // namespace
}  // namespace webpages
