#include "store/web_page_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "store_helpers.h"

namespace webpages {
namespace {

using testing::urlsOf;

using Urls = std::vector<std::string>;

// The list is large (its fixed parts are allocated on first use), so tests
// keep it on the heap.
std::unique_ptr<WebPageList> listOf(const std::vector<std::string>& urls) {
  auto list = std::make_unique<WebPageList>();
  for (const std::string& url : urls) EXPECT_EQ(list->insert(url), WebPageList::AddResult::ADDED);
  return list;
}

TEST(WebPageListTest, EmptyList) {
  WebPageList list;
  EXPECT_EQ(urlsOf(list), Urls{});
  EXPECT_EQ(list.count(), 0);
  for (const std::string url : {"", "a", "http://example.com/"}) {
    EXPECT_FALSE(list.member(url)) << url;
    EXPECT_EQ(list.where(url), -1) << url;
  }
}

TEST(WebPageListTest, DuplicatesAnswerWithTheCopyStoredLast) {
  const auto list = listOf({"a", "b", "a"});
  EXPECT_EQ(list->where("a"), 2);
  EXPECT_EQ(list->where("b"), 1);
  EXPECT_TRUE(list->member("a"));
  EXPECT_FALSE(list->member("c"));
  EXPECT_EQ(list->where("c"), -1);
  EXPECT_EQ(urlsOf(*list), (Urls{"a", "b", "a"}));
  EXPECT_EQ(list->count(), 3);
}

TEST(WebPageListTest, SearchIsExactAndCaseSensitive) {
  const auto list = listOf({"http://example.com/Page", ""});
  const struct {
    std::string url;
    std::int32_t position;
  } cases[] = {
      {"http://example.com/Page", 0},  {"http://example.com/page", -1},
      {"HTTP://example.com/Page", -1}, {"http://example.com/Page/", -1},
      {"http://example.com/Pag", -1},  {"", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(list->where(c.url), c.position) << c.url;
    EXPECT_EQ(list->member(c.url), c.position >= 0) << c.url;
  }
}

TEST(WebPageListTest, EmptyUrlIsAPageAndCounts) {
  const auto list = listOf({"a", "", "b"});
  EXPECT_EQ(urlsOf(*list), (Urls{"a", "", "b"}));
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(list->where(""), 1);
}

// A list operation written as a short script: "+x" inserts x, "-x" removes
// x, "s" sorts.
void apply(WebPageList& list, const std::string& op) {
  if (op[0] == '+') {
    list.insert(op.substr(1));
  } else if (op[0] == '-') {
    list.remove(op.substr(1));
  } else {
    list.sort();
  }
}

TEST(WebPageListTest, RemoveAndSort) {
  const struct {
    std::vector<std::string> ops;
    std::vector<std::string> urls;  // what the list then holds, in order
  } cases[] = {
      {{"+x", "-x"}, {}},
      {{"+a", "+b", "+x", "-x"}, {"a", "b"}},
      {{"+a", "+b", "+a", "-a"}, {"a", "b"}},  // the copy stored last goes
      {{"+a", "+b", "+a", "-a", "-a"}, {"b"}},
      {{"+a", "+b", "+c", "-b"}, {"a", "c"}},  // later pages move up
      {{"+a", "-z"}, {"a"}},                   // an absent URL changes nothing
      {{"-a"}, {}},
      {{"+a", "+A", "-A"}, {"a"}},
      {{"+b", "+a", "+c", "+a", "s"}, {"a", "a", "b", "c"}},
      {{"+ab", "+a", "+", "+b", "s"}, {"", "a", "ab", "b"}},
      {{"+\x80", "+z", "+Z", "s"}, {"Z", "z", "\x80"}},
      {{"+c", "+a", "+b", "s", "-a", "+a"}, {"b", "c", "a"}},  // delete after sort
      {{"+b", "+a", "+b", "s", "-b"}, {"a", "b"}},
      {{"s"}, {}},
      {{"+a", "-a", "s"}, {}},  // only dead slots left
      {{"+a", "+b", "-a", "-b", "s", "+c"}, {"c"}},
  };
  for (const auto& c : cases) {
    WebPageList list;
    std::string script;
    for (const std::string& op : c.ops) {
      apply(list, op);
      script += op + " ";
    }
    EXPECT_EQ(urlsOf(list), c.urls) << script;
    EXPECT_EQ(list.count(), static_cast<std::int32_t>(c.urls.size())) << script;
  }
}

// The highest position of `url` in `model`, or -1.
std::int32_t modelWhere(const std::vector<std::string>& model, const std::string& url) {
  const auto found = std::find(model.rbegin(), model.rend(), url);
  return found == model.rend() ? -1 : static_cast<std::int32_t>(model.rend() - found - 1);
}

// What where() answers for each of `urls`, and what whereAll() answers.
std::vector<std::int32_t> wheresOf(WebPageList& list, const std::vector<std::string>& urls) {
  std::vector<std::int32_t> positions;
  positions.reserve(urls.size());
  for (const std::string& url : urls) positions.push_back(list.where(url));
  return positions;
}
std::vector<std::int32_t> whereAllOf(WebPageList& list, const std::vector<std::string>& urls) {
  const std::vector<std::string_view> views(urls.begin(), urls.end());
  std::vector<std::int32_t> positions(urls.size(), -2);
  list.whereAll(views.data(), views.size(), positions.data());
  return positions;
}

TEST(WebPageListTest, WhereAllAnswersAsWhere) {
  WebPageList empty;
  EXPECT_EQ(whereAllOf(empty, {"", "a"}), (std::vector<std::int32_t>{-1, -1}));
  // More URLs than one group of searches, stored, absent and repeated.
  std::vector<std::string> stored;
  std::vector<std::string> probes = {"", "absent"};
  for (int i = 0; i < 100; ++i) {
    stored.push_back("http://h" + std::to_string(i) + ".org/" + std::string(i, 'p'));
    probes.push_back(stored.back());
    probes.push_back(stored.back() + "/");
  }
  const auto list = listOf(stored);
  list->insert(stored[5]);
  list->remove(stored[50]);
  EXPECT_EQ(whereAllOf(*list, probes), wheresOf(*list, probes));
  EXPECT_EQ(whereAllOf(*list, {stored[5], stored[50], stored[51]}),
            (std::vector<std::int32_t>{99, -1, 50}));
}

// URLs chosen, with the key known, to share one home cell of the first
// index (1024 cells) fill one long probe run; under another key the same
// URLs scatter. The answers are the same under both.
TEST(WebPageListTest, AnotherKeyScattersUrlsChosenToCollide) {
  constexpr std::size_t COLLIDING = 200;
  const SipKey known{0x0123456789abcdefULL, 0xfedcba9876543210ULL};
  const SipKey other{0x1111111111111111ULL, 0x2222222222222222ULL};
  std::vector<std::string> urls;
  for (int i = 0; urls.size() < COLLIDING; ++i) {
    std::string url = "http://example.com/" + std::to_string(i);
    if ((sipHash<1, 3>(known, url) & 1023) == 0) urls.push_back(std::move(url));
  }
  const auto under_known = std::make_unique<WebPageList>(known);
  const auto under_other = std::make_unique<WebPageList>(other);
  for (const std::string& url : urls) {
    under_known->insert(url);
    under_other->insert(url);
  }
  EXPECT_GE(under_known->longestProbeForTesting(), COLLIDING);
  EXPECT_LE(under_other->longestProbeForTesting(), 16u);
  for (std::size_t i = 0; i < urls.size(); ++i) {
    EXPECT_EQ(under_known->where(urls[i]), static_cast<std::int32_t>(i)) << urls[i];
    EXPECT_EQ(under_other->where(urls[i]), static_cast<std::int32_t>(i)) << urls[i];
  }
}

// Random inserts, removes and sorts over few distinct URLs, so that copies
// of one URL stand at several positions, checked against a plain vector.
// Most lists start from pages seeded, which the index takes in only when
// the first operation after them needs it; that operation is each kind in
// turn.
TEST(WebPageListTest, AgreesWithAPlainModelUnderRandomOperations) {
  const std::vector<std::string> urls = {"", "a", "b", "http://x.org/1", "http://x.org/2", "B"};
  const unsigned first_rolls[] = {0, 11, 19, 20};  // insert, remove, sort, search
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    WebPageList list;
    std::vector<std::string> model;
    for (std::size_t i = 0, n = seed % 5 == 0 ? 0 : random() % 40; i < n; ++i) {
      model.push_back(urls[random() % urls.size()]);
    }
    const std::vector<std::string_view> seeded(model.begin(), model.end());
    WebPageList::AddResult refusal = WebPageList::AddResult::ADDED;
    ASSERT_EQ(list.seedAll(seeded.data(), seeded.size(), refusal), seeded.size());
    for (int step = 0; step < 400; ++step) {
      const std::string& url = urls[random() % urls.size()];
      const unsigned roll = step == 0 ? first_rolls[seed % 4] : random() % 20;
      if (roll < 11) {
        list.insert(url);
        model.push_back(url);
      } else if (roll < 19) {
        list.remove(url);
        const std::int32_t at = modelWhere(model, url);
        if (at >= 0) model.erase(model.begin() + at);
      } else if (roll < 20) {
        list.sort();
        std::stable_sort(model.begin(), model.end());
      }
      for (const std::string& probe : urls) {
        ASSERT_EQ(list.where(probe), modelWhere(model, probe))
            << "seed " << seed << " step " << step << " url " << probe;
      }
      ASSERT_EQ(whereAllOf(list, urls), wheresOf(list, urls))
          << "seed " << seed << " step " << step;
    }
    EXPECT_EQ(urlsOf(list), model) << "seed " << seed;
  }
}

// Sorting looks at 16-byte keys after the prefix all URLs share; URLs that
// tie on them, end inside them or hold high bytes must still sort as their
// bytes do.
TEST(WebPageListTest, SortOrdersLikeAPlainByteSort) {
  const std::vector<std::string> alphabets = {"ab", "a\x80\xff/", "xyz09"};
  for (unsigned seed = 1; seed <= 30; ++seed) {
    std::mt19937 random(seed);
    const std::string& alphabet = alphabets[seed % alphabets.size()];
    const std::string prefix = seed % 2 ? "https://www.example.com/" : "";
    WebPageList list;
    std::vector<std::string> model;
    for (int i = 0; i < 300; ++i) {
      std::string url = prefix;
      const std::size_t length = random() % 40;
      for (std::size_t j = 0; j < length; ++j) url += alphabet[random() % alphabet.size()];
      list.insert(url);
      model.push_back(url);
      if (random() % 10 == 0) {  // a dead slot now and then
        list.remove(model.back());
        model.pop_back();
      }
    }
    list.sort();
    std::stable_sort(model.begin(), model.end());
    ASSERT_EQ(urlsOf(list), model) << "seed " << seed;
    for (const std::string& url : model) {
      ASSERT_EQ(list.where(url), modelWhere(model, url)) << "seed " << seed << " url " << url;
    }
  }
}

// Thousands of distinct URLs make the index grow and removes shift long
// runs of cells; every answer must still agree with a plain vector.
TEST(WebPageListTest, ManyDistinctUrlsAgreeWithAPlainModel) {
  std::mt19937 random(7);
  WebPageList list;
  std::vector<std::string> model;
  for (int step = 0; step < 20000; ++step) {
    const std::string url = "http://h" + std::to_string(random() % 3000) + ".org/";
    if (random() % 3 != 0) {
      list.insert(url);
      model.push_back(url);
    } else {
      list.remove(url);
      const std::int32_t at = modelWhere(model, url);
      if (at >= 0) model.erase(model.begin() + at);
    }
    ASSERT_EQ(list.where(url), modelWhere(model, url)) << "step " << step << " url " << url;
    if (step % 1000 == 999) {
      std::vector<std::string> probes;
      for (int i = 0; i < 3100; i += 7) probes.push_back("http://h" + std::to_string(i) + ".org/");
      ASSERT_EQ(whereAllOf(list, probes), wheresOf(list, probes)) << "step " << step;
    }
    if (step % 5000 == 4999) {
      list.sort();
      std::stable_sort(model.begin(), model.end());
    }
  }
  EXPECT_EQ(urlsOf(list), model);
  EXPECT_EQ(list.count(), static_cast<std::int32_t>(model.size()));
}

// Pages removed early, then enough inserted one by one that the index and
// the slots grow together past the size where they share one mapping: the
// positions still count only live pages, and every page is found.
TEST(WebPageListTest, GrowingPastRemovedPagesKeepsPositions) {
  auto list = std::make_unique<WebPageList>();
  constexpr std::int32_t PAGES = 60000;
  for (std::int32_t i = 0; i < 30000; ++i) list->insert("u" + std::to_string(i));
  for (std::int32_t i = 0; i < 10; ++i) list->remove("u" + std::to_string(3 * i));
  for (std::int32_t i = 30000; i < PAGES; ++i) list->insert("u" + std::to_string(i));
  EXPECT_EQ(list->count(), PAGES - 10);
  for (std::int32_t i = 30; i < PAGES; i += 997) {
    ASSERT_EQ(list->where("u" + std::to_string(i)), i - 10) << i;
  }
  EXPECT_EQ(list->where("u3"), -1);
  list->remove("u30");
  EXPECT_EQ(list->where("u" + std::to_string(PAGES - 1)), PAGES - 12);
}

TEST(WebPageListTest, FullListRefusesAndTakesPagesAgainAfterRemoves) {
  auto list = std::make_unique<WebPageList>();
  for (std::int32_t i = 0; i < MAX_PAGES / 2; ++i) {
    ASSERT_EQ(list->insert(std::to_string(i)), WebPageList::AddResult::ADDED) << i;
  }
  // The other half seeded, and one more that the full list refuses.
  std::vector<std::string> rest;
  for (std::int32_t i = MAX_PAGES / 2; i <= MAX_PAGES; ++i) rest.push_back(std::to_string(i));
  const std::vector<std::string_view> views(rest.begin(), rest.end());
  WebPageList::AddResult refusal = WebPageList::AddResult::ADDED;
  EXPECT_EQ(list->seedAll(views.data(), views.size(), refusal), views.size() - 1);
  EXPECT_EQ(refusal, WebPageList::AddResult::FULL);
  EXPECT_EQ(list->insert("one too many"), WebPageList::AddResult::FULL);
  EXPECT_EQ(list->insert("one too many"), WebPageList::AddResult::FULL);
  EXPECT_EQ(list->count(), MAX_PAGES);
  EXPECT_FALSE(list->member("one too many"));
  EXPECT_EQ(list->where("99999"), 99999);

  list->remove("5");
  EXPECT_EQ(list->insert("new"), WebPageList::AddResult::ADDED);
  EXPECT_EQ(list->where("new"), MAX_PAGES - 1);
  EXPECT_EQ(list->where("6"), 5);
  EXPECT_EQ(list->insert("again too many"), WebPageList::AddResult::FULL);
}

// Cycles of removes and inserts use up far more slots than the list holds,
// so the live pages must be packed again without losing their order.
TEST(WebPageListTest, ManyRemovesAndInsertsKeepOrderAndCapacity) {
  auto list = std::make_unique<WebPageList>();
  list->insert("first");
  std::deque<std::string> rest;  // the pages after "first", in order
  for (std::int32_t i = 1; i < MAX_PAGES; ++i) {
    rest.push_back("p" + std::to_string(i));
    list->insert(rest.back());
  }
  // Replace every page but the first three times, oldest first, keeping the
  // list full so that each insert must find a slot.
  for (std::int32_t round = 0; round < 3; ++round) {
    for (std::int32_t i = 1; i < MAX_PAGES; ++i) {
      list->remove(rest.front());
      rest.pop_front();
      rest.push_back("r" + std::to_string(round) + "-" + std::to_string(i));
      ASSERT_EQ(list->insert(rest.back()), WebPageList::AddResult::ADDED) << rest.back();
      if (i % 20000 == 0) {
        ASSERT_EQ(list->where(rest.front()), 1) << rest.back();
        ASSERT_EQ(list->where(rest.back()), MAX_PAGES - 1) << rest.back();
      }
    }
  }
  EXPECT_EQ(list->count(), MAX_PAGES);
  EXPECT_EQ(list->insert("full"), WebPageList::AddResult::FULL);
  std::vector<std::string> expected = {"first"};
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(urlsOf(*list), expected);
  EXPECT_EQ(list->where("first"), 0);
}

}  // namespace
}  // namespace webpages
