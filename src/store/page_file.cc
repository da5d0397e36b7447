#include "store/page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "posix/descriptor_io.h"
#include "posix/raw_bytes.h"
#include "posix/retry.h"
#include "posix/speed_trick.h"
#include "posix/unique_fd.h"

namespace webpages {

namespace {

constexpr char END_OF_FILE = 0x1A;

// The most whole lines of a block handed to the list at once.
constexpr std::size_t LINES_AT_ONCE = 64;

// A block a read asks for: large enough that the file costs few reads,
// small enough that a count of 10 reads little of a huge file.
constexpr std::size_t BLOCK_SIZE = std::size_t{64} * 1024;

// The first `c` in [begin, end), or `end`.
const char* findByte(const char* begin, const char* end, char c) {
  const void* found = std::memchr(begin, c, static_cast<std::size_t>(end - begin));
  return found ? static_cast<const char*>(found) : end;
}

// The size of the file open as `fd` if it is a regular file, else 0.
std::size_t regularFileSize(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) return 0;
  const auto size = static_cast<std::uintmax_t>(status.st_size);
  return size > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(size);
}

// The pages that the rest of a file of `size` bytes is likely to give, at
// most `still_wanted`, when its first `read` bytes gave `taken`.
std::int32_t pagesToCome(std::size_t size, std::size_t read, std::int32_t taken,
                         std::int32_t still_wanted) {
  if (size <= read || taken <= 0) return 0;
  const std::size_t bytes_a_page = std::max<std::size_t>(1, read / static_cast<std::size_t>(taken));
  return static_cast<std::int32_t>(
      std::min((size - read) / bytes_a_page, static_cast<std::size_t>(still_wanted)));
}

int openForReading(const char* path) { return open(path, O_RDONLY | O_CLOEXEC); }

// Opens `path` for reading, first creating it empty when no file of that
// name exists. O_EXCL makes the create fail on any existing name, a
// dangling symbolic link included, so nothing else is ever created or
// truncated. Returns the descriptor, or none and the failure; `created`
// says whether this call made the file.
UniqueFd openPageFile(const char* path, std::optional<LoadFailure>& failure, bool& created) {
  UniqueFd file(openForReading(path));
  if (file || errno != ENOENT) {
    if (!file) failure = LoadFailure{LoadFailure::Step::READ, errno};
    return file;
  }
  // Only created, never written, so closing it loses nothing.
  const UniqueFd created_file(open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!created_file && errno != EEXIST) {
    failure = LoadFailure{LoadFailure::Step::CREATE, errno};
    return UniqueFd();
  }
  created = static_cast<bool>(created_file);
  file = UniqueFd(openForReading(path));
  if (!file) failure = LoadFailure{LoadFailure::Step::READ, errno};
  return file;
}

}  // namespace

PageFileReader::PageFileReader(std::int32_t wanted) : wanted_(wanted) { assert(wanted >= 0); }

namespace {

// Finds the line feeds of a block 64 bytes at a time. One compare of a
// window gives a mask of its line feeds, and each line's end is then the
// mask's lowest bit past the line's start: for lines of a few dozen bytes,
// a memchr() per line costs more in its call and set-up than in its search.
class LineFeedFinder {
 public:
  explicit LineFeedFinder(const char* end) : end_(end) {}

  // The first line feed in [from, limit), or `limit`.
  // REQUIRES: from <= limit <= the block's end
  const char* next(const char* from, const char* limit) {
#if defined(__SSE2__)
    while (from < limit && trickOn(Trick::LINE_FEED_MASKS)) {
      // Lines are searched from front to back, so a window mostly serves
      // the next search too.
      if (window_ == nullptr || from < window_ || from - window_ >= WINDOW) {
        // The block's last bytes are too few for a window.
        if (end_ - from < WINDOW) break;
        window_ = from;
        mask_ = lineFeeds(from);
      }
      const std::uint64_t ahead = mask_ >> (from - window_);
      if (ahead != 0) return std::min(from + __builtin_ctzll(ahead), limit);
      // A whole window without one: the line is long, and memchr() takes
      // long stretches faster.
      if (from == window_ && WINDOW < limit - from) return findByte(from + WINDOW, limit, '\n');
      from = window_ + WINDOW;
    }
#endif
    return from < limit ? findByte(from, limit, '\n') : limit;
  }

 private:
  static constexpr std::ptrdiff_t WINDOW = 64;

#if defined(__SSE2__)
  // Bit i set where at[i] is a line feed.
  static std::uint64_t lineFeeds(const char* at) {
    const __m128i line_feed = _mm_set1_epi8('\n');
    std::uint64_t mask = 0;
    for (std::size_t part = 0; part < 4; ++part) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
      const auto found =
          static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, line_feed)));
      mask |= std::uint64_t{found} << (16 * part);
    }
    return mask;
  }
#endif

  const char* end_;
  const char* window_ = nullptr;  // where the masked window starts, once there is one
  std::uint64_t mask_ = 0;        // the line feeds of the window
};

}  // namespace

// The bytes of a block that may end a line or the file, and the NUL bytes.
// All but line feeds are rare, so each kind is searched for again only once
// passed. A CR ends a line only directly before a line feed, so only a CR
// before a byte that may end a line is looked at; other CRs are copied in
// runs with the plain bytes, and a file of CRs costs no more than one of
// letters.
class PageFileReader::Scanner {
 public:
  Scanner(const char* begin, const char* end)
      : end_(end),
        sub_(findByte(begin, end, END_OF_FILE)),
        nul_(findByte(begin, end, '\0')),
        line_feeds_(end) {}

  // The first line feed or 0x1A at or after `from`, or the block's end;
  // but a CR just before it, whose role the byte after it decides.
  const char* nextSpecial(const char* from) {
    if (sub_ < from) sub_ = findByte(from, end_, END_OF_FILE);
    const char* const found = line_feeds_.next(from, sub_);
    return found != from && found[-1] == '\r' ? found - 1 : found;
  }

  // The first NUL at or after `from`, or the block's end.
  const char* nextNul(const char* from) {
    if (nul_ < from) nul_ = findByte(from, end_, '\0');
    return nul_;
  }

  // Whether [from, special) is a whole line shorter than a full piece.
  bool wholeLine(const char* from, const char* special) const {
    return special != end_ && *special == '\n' &&
           static_cast<std::size_t>(special - from) < MAX_URL_LENGTH;
  }

 private:
  const char* end_;
  const char* sub_;
  const char* nul_;
  LineFeedFinder line_feeds_;
};

void PageFileReader::feed(std::string_view block, WebPageList& list) {
  const char* next = block.data();
  const char* const end = next + block.size();
  Scanner scanner(next, end);
  while (next != end && wantsMore()) {
    if (pending_cr_) {
      // A CR just before a line feed belongs to the line end.
      pending_cr_ = false;
      const bool line_end = *next == '\n';
      if (line_end) ++next;
      take(line_end ? '\n' : '\r', list);
      continue;
    }
    // Plain bytes up to the next byte that may end a line or the file are
    // copied in runs; only those special bytes are looked at one by one.
    const char* const special = scanner.nextSpecial(next);
    if (length_ == 0 && scanner.wholeLine(next, special)) {
      next = takeWholeLines(next, scanner, list);
      continue;
    }
    takeRun(next, special, list);
    next = special;
    if (next == end || !wantsMore()) return;
    const char c = *next++;
    if (c == END_OF_FILE) {
      finish(list);
    } else if (c == '\r') {
      pending_cr_ = true;
    } else {
      take('\n', list);
    }
  }
}

const char* PageFileReader::takeWholeLines(const char* next, Scanner& scanner, WebPageList& list) {
  // Whole lines inside the block, each shorter than a full piece, are pages
  // as they stand. They go to the list in groups, which it takes faster
  // than one by one.
  std::array<std::string_view, LINES_AT_ONCE> lines;
  const std::size_t most = std::min(LINES_AT_ONCE, static_cast<std::size_t>(wanted_ - taken_));
  std::size_t count = 0;
  for (const char* special = scanner.nextSpecial(next);
       count < most && scanner.wholeLine(next, special); special = scanner.nextSpecial(next)) {
    const auto length = static_cast<std::size_t>(special - next);
    lines[count++] =
        scanner.nextNul(next) < special ? urlText(next, length) : std::string_view(next, length);
    next = special + 1;
  }
  WebPageList::AddResult refusal = WebPageList::AddResult::ADDED;
  const std::size_t added = list.seedAll(lines.data(), count, refusal);
  noteAdded(added, count, refusal);
  return next;
}

void PageFileReader::finish(WebPageList& list) {
  if (ended_) return;
  if (pending_cr_ && !stopped()) take('\r', list);
  pending_cr_ = false;
  if (length_ > 0 && !stopped()) endPiece(list);
  ended_ = true;
}

void PageFileReader::take(char c, WebPageList& list) {
  // A full piece ends before the next byte is looked at, so that byte,
  // even a line feed, starts the next piece.
  if (length_ == piece_.size()) {
    endPiece(list);
    if (stopped()) return;
  }
  if (c == '\n') {
    endPiece(list);
  } else {
    piece_[length_++] = c;
  }
}

void PageFileReader::takeRun(const char* begin, const char* end, WebPageList& list) {
  while (begin != end) {
    if (length_ == piece_.size()) {
      endPiece(list);
      if (stopped()) return;
    }
    const std::size_t run =
        std::min(static_cast<std::size_t>(end - begin), piece_.size() - length_);
    std::memcpy(piece_.data() + length_, begin, run);
    length_ += run;
    begin += run;
  }
}

void PageFileReader::endPiece(WebPageList& list) {
  const std::string_view url = urlText(piece_.data(), length_);
  WebPageList::AddResult refusal = WebPageList::AddResult::ADDED;
  const std::size_t added = list.seedAll(&url, 1, refusal);
  length_ = 0;
  noteAdded(added, 1, refusal);
}

void PageFileReader::noteAdded(std::size_t added, std::size_t tried,
                               WebPageList::AddResult refusal) {
  taken_ += static_cast<std::int32_t>(added);
  if (added < tried) refusal_ = refusal;
}

std::optional<LoadFailure> load(WebPageList& list, std::int32_t wanted, const char* path,
                                bool* created) {
  assert(0 <= wanted && wanted <= MAX_PAGES);
  std::optional<LoadFailure> failure;
  bool made = false;
  const UniqueFd file = openPageFile(path, failure, made);
  if (created != nullptr) *created = made;
  if (!file) return failure;
  // On the heap, as the program must run on a small stack.
  RawBytes block;
  try {
    block = rawBytes(BLOCK_SIZE);
  } catch (const std::bad_alloc&) {
    return LoadFailure{LoadFailure::Step::OUT_OF_MEMORY, ENOMEM};
  }
  list.reserve(wanted);  // only saves growing as pages come; failing is fine
  const std::size_t size = regularFileSize(file.get());
  std::size_t read_so_far = 0;
  PageFileReader reader(wanted);
  while (reader.wantsMore()) {
    // One read takes what has come so far, so a pipe whose writer goes
    // quiet after the pages wanted does not hold up the program.
    const ssize_t got =
        retryOnInterrupt([&] { return readSome(file.get(), block.get(), BLOCK_SIZE); });
    if (got < 0) return LoadFailure{LoadFailure::Step::READ, errno};
    if (got == 0) {
      reader.finish(list);
    } else {
      const bool first = read_so_far == 0;
      read_so_far += static_cast<std::size_t>(got);
      reader.feed(std::string_view(block.get(), static_cast<std::size_t>(got)), list);
      if (first && reader.wantsMore()) {
        list.expectMore(pagesToCome(size, read_so_far, reader.taken(), wanted - reader.taken()));
      }
    }
  }
  if (reader.outOfMemory()) return LoadFailure{LoadFailure::Step::OUT_OF_MEMORY, ENOMEM};
  return std::nullopt;
}

}  // namespace webpages
