// Allocation failure: every allocation of a whole session is made to fail
// in turn, once or from then on. Each run must end normally, stop seeding
// only where memory ran out, and say so, refuse exactly the inserts that
// found no memory, answer everything else as if those inserts had never
// been typed, and free all it allocated.
//
// This binary replaces the global allocation functions, so it stands apart
// from the other tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/count_prompt.h"
#include "console/menu.h"
#include "console/messages.h"
#include "console/session.h"
#include "posix/speed_trick.h"
#include "reference_session.h"
#include "store/page_file.h"
#include "string_console.h"

namespace {

// What the replaced allocation functions do. Only armed allocations count
// and can fail.
struct FaultPlan {
  bool armed = false;
  long fail_at = 0;           // the armed call that fails first, counted from 1
  bool from_then_on = false;  // every later armed call fails too
  long calls = 0;
  long live = 0;  // armed allocations not yet freed
  // Only allocations of at least this many bytes count and can fail.
  std::size_t smallest = 0;
} plan;

bool injectFailure(std::size_t size) {
  if (!plan.armed || size < plan.smallest) return false;
  ++plan.calls;
  return plan.calls == plan.fail_at || (plan.from_then_on && plan.calls > plan.fail_at);
}

void* allocate(std::size_t size) {
  if (injectFailure(size)) return nullptr;
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory != nullptr && plan.armed) ++plan.live;
  return memory;
}

void release(void* memory) {
  if (memory != nullptr && plan.armed) --plan.live;
  std::free(memory);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* memory = allocate(size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*unused*/) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& /*unused*/) noexcept {
  return allocate(size);
}
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t /*unused*/) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t /*unused*/) noexcept { release(memory); }
void operator delete(void* memory, const std::nothrow_t& /*unused*/) noexcept { release(memory); }
void operator delete[](void* memory, const std::nothrow_t& /*unused*/) noexcept { release(memory); }

namespace webpages::testing {
namespace {

// A session that makes every part of the list grow: the arena as seeding
// ends, its long pages filling the first block, then the slots, the index
// and the arena again as pages are inserted; then it sorts, deletes and
// lists.
struct Script {
  std::string page_file;
  std::string input;
  std::vector<char> commands;  // one per menu pass
};

// Long pages, of more than the arena's first block holds.
constexpr int LONG_SEEDS = 70;
constexpr std::size_t LONG_SEED_LENGTH = 990;

Script makeScript() {
  Script script;
  for (int i = 0; i < 5; ++i)
    script.page_file += "http://seed.example.org/" + std::to_string(i) + "\n";
  for (int i = 0; i < LONG_SEEDS; ++i) {
    const std::string url = "http://seed.example.org/long/" + std::to_string(i) + "/";
    script.page_file += url + std::string(LONG_SEED_LENGTH - url.size(), 'x') + "\n";
  }
  script.input = std::to_string(5 + LONG_SEEDS) + "\n";
  const auto add = [&script](char command, const std::string& url = "") {
    script.input += std::string(1, command) + (url.empty() ? "" : " " + url) + "\n";
    script.commands.push_back(command);
  };
  add('p');
  for (int i = 0; i < 1500; ++i) {
    const std::string url = "http://www.example.com/pages/" + std::to_string(i * 7919 % 1500);
    add('i', url);
    if (i % 100 == 0) add('w', url);
    // Two deletes in a row: the first to fail finding memory for the
    // counts removes its page the slow way, and the second must still find
    // its own.
    if (i % 150 == 0) {
      add('d', "http://seed.example.org/" + std::to_string(i / 150 % 5));
      add('d', "http://seed.example.org/" + std::to_string((i / 150 + 1) % 5));
    }
  }
  add('s');
  add('m', "http://www.example.com/pages/7");
  add('p');
  add('q');
  return script;
}

// Standard input that gives one line at each read and notes how many
// armed allocations had been made when it gave each: the allocations of a
// line's command are those made after it was given and before the next.
class LineByLineInput : public InputSource {
 public:
  explicit LineByLineInput(const std::string& text) : text_(text) {
    for (std::size_t at = 0; at < text_.size(); at = text_.find('\n', at) + 1) ++lines_;
    given_at_.assign(lines_, -1);  // room made before the plan is armed
  }
  // The armed allocations made when line `line` was given, or -1 if never.
  long givenAt(std::size_t line) const { return given_at_[line]; }
  std::size_t lines() const { return lines_; }

 protected:
  std::streamsize xsgetn(char* bytes, std::streamsize size) override {
    if (next_ == text_.size()) return 0;
    if (next_ == line_start_) given_at_[line_++] = plan.calls;
    const std::size_t end = text_.find('\n', next_) + 1;
    const std::size_t given = std::min(end - next_, static_cast<std::size_t>(size));
    text_.copy(bytes, given, next_);
    next_ += given;
    if (next_ == end) line_start_ = end;
    return static_cast<std::streamsize>(given);
  }

 private:
  const std::string& text_;
  std::size_t lines_ = 0;
  std::vector<long> given_at_;
  std::size_t line_ = 0;
  std::size_t next_ = 0;
  std::size_t line_start_ = 0;
};

enum class Reading { WHOLE, LINE_BY_LINE };

// Whether the plan of `fail_at` and `from_then_on` fails one of the armed
// allocations after the first `from` and up to `to`.
bool failsBetween(long from, long to, long fail_at, bool from_then_on) {
  if (from_then_on) return to >= fail_at && to > from;
  return from < fail_at && fail_at <= to;
}

// Seeding from the page file's text, given to the reader whole, or a line
// at each feed as a pipe may give it, noting how many armed allocations had
// been made when each feed began: a feed's allocations are those made after
// it began and before the next one did.
class Seeding {
 public:
  // REQUIRES: each line of `page_file` ends in a line feed and is shorter
  // than a full piece, so that it gives one page.
  Seeding(const std::string& page_file, Reading reading) {
    for (std::size_t at = 0; at < page_file.size(); ++pages_) {
      const std::size_t end = page_file.find('\n', at) + 1;
      assert(end != 0 && end - at <= MAX_URL_LENGTH);
      if (reading == Reading::LINE_BY_LINE) {
        feeds_.emplace_back(page_file.data() + at, end - at);
        first_page_.push_back(pages_);
      }
      at = end;
    }
    if (reading == Reading::WHOLE) {
      feeds_.emplace_back(page_file);
      first_page_.push_back(0);
    }
    begun_at_.assign(feeds_.size(), -1);  // room made before the plan is armed
  }

  // Seeds `list` with the first `wanted` pages, as the program does.
  void run(std::int32_t wanted, WebPageList& list) {
    PageFileReader reader(wanted);
    for (std::size_t feed = 0; feed < feeds_.size() && reader.wantsMore(); ++feed) {
      begun_at_[feed] = plan.calls;
      reader.feed(feeds_[feed], list);
    }
    reader.finish(list);
    ended_at_ = plan.calls;
    wanted_ = static_cast<std::size_t>(wanted);
    taken_ = reader.taken();
    out_of_memory_ = reader.outOfMemory();
  }

  std::int32_t taken() const { return taken_; }
  bool outOfMemory() const { return out_of_memory_; }

  // Whether seeding went as the plan of `fail_at` and `from_then_on`
  // allows: the pages of the feeds before the first that met a failed
  // allocation are all taken, and seeding stops short only in a feed that
  // met one, and says so. With a line at each feed and one allocation
  // failing, the plan so tells exactly where seeding stops: at the page
  // that met the failure, or nowhere, if the list made do without it.
  ::testing::AssertionResult asPlanned(long fail_at, bool from_then_on) const {
    std::vector<bool> failed(feeds_.size(), false);
    for (std::size_t feed = 0; feed < feeds_.size() && begun_at_[feed] >= 0; ++feed) {
      const long next = feed + 1 < feeds_.size() ? begun_at_[feed + 1] : -1;
      failed[feed] =
          failsBetween(begun_at_[feed], next < 0 ? ended_at_ : next, fail_at, from_then_on);
    }
    const std::size_t wanted = std::min(pages_, wanted_);
    const auto first_failed =
        static_cast<std::size_t>(std::find(failed.begin(), failed.end(), true) - failed.begin());
    const std::size_t sure =
        first_failed < feeds_.size() ? std::min(first_page_[first_failed], wanted) : wanted;
    const auto taken = static_cast<std::size_t>(taken_);
    if (taken < sure || taken > wanted) {
      return ::testing::AssertionFailure()
             << taken << " pages seeded of " << wanted << ", the first " << sure
             << " of them meeting no failed allocation";
    }
    // The feed that holds the first page not taken.
    const std::size_t stopped_in =
        std::upper_bound(first_page_.begin(), first_page_.end(), taken) - first_page_.begin() - 1;
    if (taken < wanted && !failed[stopped_in]) {
      return ::testing::AssertionFailure()
             << "seeding stopped at page " << taken << ", which met no failed allocation";
    }
    if (out_of_memory_ != (taken < wanted)) {
      return ::testing::AssertionFailure() << taken << " pages seeded of " << wanted << ", "
                                           << (out_of_memory_ ? "" : "not ") << "out of memory";
    }
    return ::testing::AssertionSuccess();
  }

 private:
  std::vector<std::string_view> feeds_;
  std::vector<std::size_t> first_page_;  // the page each feed begins with
  std::vector<long> begun_at_;  // the armed allocations made when each feed began; -1: never
  std::size_t pages_ = 0;       // in the page file
  long ended_at_ = 0;
  std::size_t wanted_ = 0;
  std::int32_t taken_ = 0;
  bool out_of_memory_ = false;
};

struct Outcome {
  std::string out;
  int status;
  long calls;
  long leaked;
  // What the plan made fail, from the allocations each command made, when
  // the input came line by line: the inserts whose allocations include a
  // failed one. Either way, the pages seeding took if it stopped short, as
  // the reader counts them, within what the plan allows.
  ReferenceFaults planned;
  // Whether seeding stopped where the plan allows.
  ::testing::AssertionResult seeding_as_planned = ::testing::AssertionSuccess();
};

// A run of the session, as the program runs it, under the plan.
Outcome runWithFaults(const Script& script, long fail_at, bool from_then_on,
                      Reading reading = Reading::WHOLE) {
  // Everything the harness needs is allocated before the plan is armed.
  ChunkedStringBuf whole(script.input, ChunkedStringBuf::WHOLE);
  LineByLineInput by_line(script.input);
  InputSource& input = reading == Reading::WHOLE ? static_cast<InputSource&>(whole) : by_line;
  Seeding seeding(script.page_file, reading);
  StringSink output(4 << 20);
  std::ostringstream err;
  Outcome outcome{};
  std::optional<std::int32_t> count;
  {
    ConsoleOutput out(output);
    ConsoleInput in(input, out);
    std::optional<WebPageList> list(std::in_place);  // allocates nothing yet
    plan = FaultPlan{true, fail_at, from_then_on, 0, 0};
    count = promptPageCount(in, out);
    if (count) {
      seeding.run(*count, *list);
      runMenu(in, out, *list);
    }
    outcome.status = endSession(in, out, err, !seeding.outOfMemory());
    list.reset();  // while armed, so that its frees count
    plan.armed = false;
  }
  outcome.out = output.text;
  outcome.calls = plan.calls;
  outcome.leaked = plan.live;
  if (count) {
    outcome.seeding_as_planned = seeding.asPlanned(fail_at, from_then_on);
    if (seeding.outOfMemory()) outcome.planned.seed_limit = seeding.taken();
  }
  if (reading == Reading::LINE_BY_LINE) {
    // Line 0 answers the count prompt, and seeding follows it; each later
    // line is a command of the script.
    int inserts = 0;
    for (std::size_t line = 1; line < by_line.lines(); ++line) {
      const long from = by_line.givenAt(line);
      if (from < 0) break;
      const long next = line + 1 < by_line.lines() ? by_line.givenAt(line + 1) : -1;
      const long to = next < 0 ? plan.calls : next;
      if (script.commands[line - 1] == 'i') {
        if (failsBetween(from, to, fail_at, from_then_on)) {
          outcome.planned.failing_inserts.insert(inserts);
        }
        ++inserts;
      }
    }
  }
  return outcome;
}

// The inserts that the output shows answered with the no-memory message.
std::set<int> refusalsShown(const Script& script, const std::string& out) {
  std::set<int> refused;
  std::vector<std::string> passes;
  for (std::size_t at = out.find(MENU_PROMPT); at != std::string::npos;) {
    const std::size_t next = out.find(MENU_PROMPT, at + 1);
    passes.push_back(out.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  int inserts = 0;
  for (std::size_t i = 0; i < passes.size() && i < script.commands.size(); ++i) {
    if (script.commands[i] != 'i') continue;
    if (passes[i].find(NO_MEMORY) != std::string::npos) refused.insert(inserts);
    ++inserts;
  }
  return refused;
}

void expectConsistentRuns(bool from_then_on) {
  const Script script = makeScript();
  long fail_at = 1;
  for (;; ++fail_at) {
    SCOPED_TRACE(::testing::Message() << "allocation " << fail_at
                                      << (from_then_on ? " and later" : " alone") << " fails");
    // Line by line, the faults are those of the plan: the commands whose
    // allocations it failed, and seeding stopped where it allows.
    const Outcome by_line = runWithFaults(script, fail_at, from_then_on, Reading::LINE_BY_LINE);
    ASSERT_TRUE(by_line.seeding_as_planned);
    ASSERT_EQ(by_line.status, by_line.planned.seed_limit >= 0 ? 1 : 0);
    ASSERT_EQ(by_line.leaked, 0);
    ASSERT_EQ(by_line.out, referenceSession(script.input, script.page_file, by_line.planned));
    // Whole, runs of inserts are stored together, and which of them met
    // the failure is the list's own affair: a single failure refuses at
    // most one of them, and the rest are answered as if it had never been
    // typed.
    const Outcome whole = runWithFaults(script, fail_at, from_then_on);
    ASSERT_TRUE(whole.seeding_as_planned);
    ASSERT_EQ(whole.status, whole.planned.seed_limit >= 0 ? 1 : 0);
    ASSERT_EQ(whole.leaked, 0);
    ReferenceFaults shown = whole.planned;
    shown.failing_inserts = refusalsShown(script, whole.out);
    if (!from_then_on) {
      ASSERT_LE(shown.failing_inserts.size(), 1U);
    }
    if (whole.calls < fail_at) {
      ASSERT_TRUE(shown.failing_inserts.empty());
    }
    ASSERT_EQ(whole.out, referenceSession(script.input, script.page_file, shown));
    if (whole.calls < fail_at && by_line.calls < fail_at) break;  // every step is covered
  }
  EXPECT_GT(fail_at, 5);  // the session did allocate, so the loop did test something
  std::printf("%s: %ld allocation steps tried\n", from_then_on ? "from then on" : "once", fail_at);
}

TEST(AllocFailureTest, EachAllocationFailingOnce) { expectConsistentRuns(false); }

TEST(AllocFailureTest, EachAllocationFailingFromThenOn) { expectConsistentRuns(true); }

// Seeding that runs out of memory says so, wherever in the file it
// happens, and stops there: the reader never drops a group of lines without
// a word and goes on with the next.
TEST(AllocFailureTest, SeedingThatRunsOutOfMemorySaysSo) {
  std::string page_file;
  for (int i = 0; i < 100; ++i) page_file += "http://seed.example.org/" + std::to_string(i) + "\n";
  int short_runs = 0;
  for (long fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(::testing::Message() << "allocation " << fail_at << " fails");
    std::optional<WebPageList> list(std::in_place);
    PageFileReader reader(100);
    plan = FaultPlan{true, fail_at, false, 0, 0};
    reader.feed(page_file, *list);
    reader.finish(*list);
    plan.armed = false;
    const std::int32_t loaded = list->count();
    if (loaded < 100) {
      ++short_runs;
      EXPECT_TRUE(reader.outOfMemory()) << loaded << " pages loaded";
      EXPECT_EQ(urlsOf(*list), referencePages(page_file, loaded));
    }
    if (plan.calls < fail_at) break;  // nothing failed: every step is covered
  }
  EXPECT_GT(short_runs, 0);  // some failure did cut the seeding short
}

// With every allocation failing, seeding takes no page, and every insert
// is refused with the no-memory message.
TEST(AllocFailureTest, RefusedInsertsSayWhy) {
  const Script script = makeScript();
  const Outcome outcome = runWithFaults(script, 1, true);
  ReferenceFaults faults;
  for (int insert = 0; insert < 1500; ++insert) faults.failing_inserts.insert(insert);
  faults.seed_limit = 0;
  EXPECT_EQ(outcome.out, referenceSession(script.input, script.page_file, faults));
  EXPECT_EQ(outcome.status, 1);
}

// A sort that finds no memory for its work, once every page has been
// deleted, leaves a list that goes on as any empty one: with memory still
// short, an insert, for which the list already has every room it needs,
// stores its page, and a search finds it.
TEST(AllocFailureTest, SortWithoutMemoryAfterEveryPageWasDeleted) {
  WebPageList list;
  for (const char* url : {"a", "b"}) ASSERT_EQ(list.insert(url), WebPageList::AddResult::ADDED);
  list.remove("a");
  list.remove("b");
  plan = FaultPlan{true, 1, true, 0, 0};
  list.sort();
  const long sort_calls = plan.calls;
  const WebPageList::AddResult added = list.insert("c");
  const std::int32_t position = list.where("c");
  plan.armed = false;
  EXPECT_GT(sort_calls, 0);  // the sort did ask for memory, and went without
  EXPECT_EQ(added, WebPageList::AddResult::ADDED);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(list.count(), 1);
  const std::vector<std::string> urls = urlsOf(list);
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0], "c");
}

// Seeded copies of one URL will take one cell of the index, though room is
// first made for a cell each. When that room cannot be had, the pages
// seeded so far are indexed, and seeding goes on with the room the index
// then needs. Here every allocation of 20,000 bytes or more fails: the
// index for more than 819 URLs takes 20 KiB, while the slots for 1,500
// pages and the arena's first block were had before or fit below.
TEST(AllocFailureTest, SeedingCopiesOfOneUrlNeedsIndexRoomForOne) {
  // Pages indexed as they are read never make room for a cell each.
  if (!trickOn(Trick::DEFERRED_INDEX)) GTEST_SKIP() << "needs the trick deferred-index, off here";
  constexpr std::size_t COPIES = 1500;
  WebPageList list;
  ASSERT_EQ(list.insert("a"), WebPageList::AddResult::ADDED);  // the arena's first block
  const std::vector<std::string_view> copies(COPIES, "a");
  plan = FaultPlan{true, 1, true, 0, 0, 20000};
  WebPageList::AddResult refusal = WebPageList::AddResult::ADDED;
  const std::size_t seeded = list.seedAll(copies.data(), copies.size(), refusal);
  const std::int32_t last = list.where("a");
  const long calls = plan.calls;
  plan.armed = false;
  EXPECT_GT(calls, 0);  // some allocation was refused
  EXPECT_EQ(seeded, COPIES);
  EXPECT_EQ(last, static_cast<std::int32_t>(COPIES));
  EXPECT_EQ(list.count(), static_cast<std::int32_t>(COPIES + 1));
}

// With no memory left at all, the report that seeding ran out of memory
// is still written, without the page file's name if that needs memory.
TEST(AllocFailureTest, AReportWithoutMemoryIsStillWritten) {
  StringSink sink(4096);  // room made first: writing it takes no memory
  std::ostream err(&sink);
  const std::string path(100, 'U');  // longer than a string keeps inline
  plan = FaultPlan{true, 1, true, 0, 0};
  EXPECT_NO_THROW(reportLoadFailure(err, LoadFailure{LoadFailure::Step::OUT_OF_MEMORY, ENOMEM},
                                    path, Charset::UTF8));
  plan.armed = false;
  EXPECT_EQ(sink.text, std::string(PROGRAM_NAME) +
                           ": cannot read the page file: " + std::strerror(ENOMEM) + "\n");
}

}  // namespace
}  // namespace webpages::testing

namespace webpages::testing {
namespace {

// A listing at a terminal whose allocations fail, each in turn, once or
// from then on, is never lost: it is shown whole by the pager, or written
// whole to the terminal. The URLs of the run failing once hold a
// backslash, so that their visible forms need memory too.
TEST(AllocFailureTest, AListingAtATerminalIsNeverLost) {
  for (const bool from_then_on : {false, true}) {
    constexpr int PAGES = 60;
    const auto url = [from_then_on](int i) {
      return "http://www.example.com/" + std::to_string(i) + (from_then_on ? "" : "\\");
    };
    // What p writes at a terminal, a backslash shown as two.
    std::string all = "\n\n";
    for (int i = 0; i < PAGES; ++i) {
      all += "http://www.example.com/";
      all += std::to_string(i);
      all += from_then_on ? "\n" : "\\\\\n";
    }
    all += totalLine(PAGES);
    for (long fail_at = 1;; ++fail_at) {
      SCOPED_TRACE(::testing::Message() << "allocation " << fail_at
                                        << (from_then_on ? " and later" : " alone") << " fails");
      WebPageList list;
      for (int i = 0; i < PAGES; ++i) list.insert(url(i));
      ChunkedStringBuf input("p\nq\n", ChunkedStringBuf::WHOLE);
      StringSink written(1 << 16);
      TestSeam seam;
      seam.window = Window{80, 40};
      seam.paged.text.reserve(1 << 16);
      {
        ConsoleOutput out(written);
        ConsoleInput in(input, out);
        plan = FaultPlan{true, fail_at, from_then_on, 0, 0};
        runMenu(in, out, list, TerminalDisplay{Charset::UTF8, &seam});
        plan.armed = false;
        out.flush();
      }
      ASSERT_EQ(plan.live, 0);
      const bool paged = seam.paged.text == all;
      std::string expected = pass(false);
      if (!paged) expected += all;
      expected += pass(false);
      ASSERT_EQ(written.text, expected);
      if (plan.calls < fail_at) {
        EXPECT_TRUE(paged);  // nothing failed
        EXPECT_GT(fail_at, 2);
        break;
      }
    }
  }
}

}  // namespace
}  // namespace webpages::testing
