#include "store/page_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace webpages {

namespace {

constexpr char kEndOfFile = 0x1A;

// The most whole lines of a block handed to the list at once.
constexpr std::size_t kLinesAtOnce = 64;

// A block a read asks for: large enough that the file costs few reads,
// small enough that a count of 10 reads little of a huge file.
constexpr std::size_t kBlockSize = std::size_t{64} * 1024;

// An open file descriptor, closed when this goes. The file is only read,
// so closing it cannot lose anything.
class File {
 public:
  explicit File(int fd) : fd_(fd) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() {
    if (fd_ >= 0) static_cast<void>(close(fd_));
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The first `c` in [begin, end), or `end`.
const char* findByte(const char* begin, const char* end, char c) {
  const void* found = std::memchr(begin, c, static_cast<std::size_t>(end - begin));
  return found ? static_cast<const char*>(found) : end;
}

int openForReading(const char* path) { return open(path, O_RDONLY | O_CLOEXEC); }

// Opens `path` for reading, first creating it empty when no file of that
// name exists. O_EXCL makes the create fail on any existing name, a
// dangling symbolic link included, so nothing else is ever created or
// truncated. Returns the descriptor, or the failure.
int openPageFile(const char* path, std::optional<LoadFailure>& failure) {
  int fd = openForReading(path);
  if (fd >= 0 || errno != ENOENT) {
    if (fd < 0) failure = LoadFailure{LoadFailure::Step::kRead, errno};
    return fd;
  }
  const int created = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (created >= 0) {
    close(created);
  } else if (errno != EEXIST) {
    failure = LoadFailure{LoadFailure::Step::kCreate, errno};
    return -1;
  }
  fd = openForReading(path);
  if (fd < 0) failure = LoadFailure{LoadFailure::Step::kRead, errno};
  return fd;
}

}  // namespace

PageFileReader::PageFileReader(std::int32_t wanted) : wanted_(wanted) { assert(wanted >= 0); }

void PageFileReader::feed(std::string_view block, WebPageList& list) {
  const char* next = block.data();
  const char* const end = next + block.size();
  // The next CR, 0x1A and NUL at or after `next`; all are rare, so each is
  // searched for again only once passed.
  const char* cr = findByte(next, end, '\r');
  const char* sub = findByte(next, end, kEndOfFile);
  const char* nul = findByte(next, end, '\0');
  // The first byte at or after `next` that may end a line or the file.
  const auto nextSpecial = [&] {
    if (cr < next) cr = findByte(next, end, '\r');
    if (sub < next) sub = findByte(next, end, kEndOfFile);
    return findByte(next, std::min(cr, sub), '\n');
  };
  // Whether `next` up to `special` is a whole line, shorter than a piece.
  const auto wholeLine = [&](const char* special) {
    return special != end && *special == '\n' &&
           static_cast<std::size_t>(special - next) < piece_.size();
  };
  while (next != end && wantsMore()) {
    if (pending_cr_) {
      pending_cr_ = false;
      if (*next == '\n') {
        ++next;
        take('\n', list);
        continue;
      }
      take('\r', list);
      continue;
    }
    // Plain bytes up to the next byte that may end a line or the file are
    // copied in runs; only those special bytes are looked at one by one.
    const char* special = nextSpecial();
    if (length_ == 0 && wholeLine(special)) {
      // Whole lines inside the block, each shorter than a full piece, are
      // pages as they stand. They go to the list in groups, which it takes
      // faster than one by one.
      std::array<std::string_view, kLinesAtOnce> lines;
      const auto room = static_cast<std::size_t>(wanted_ - taken_);
      std::size_t count = 0;
      do {
        if (nul < next) nul = findByte(next, end, '\0');
        const auto length = static_cast<std::size_t>(special - next);
        lines[count++] = nul < special ? urlText(next, length) : std::string_view(next, length);
        next = special + 1;
        if (count == std::min(kLinesAtOnce, room)) break;
        special = nextSpecial();
      } while (wholeLine(special));
      WebPageList::AddResult refusal = WebPageList::AddResult::kAdded;
      const std::size_t added = list.insertAll(lines.data(), count, refusal);
      taken_ += static_cast<std::int32_t>(added);
      if (added < count) refusal_ = refusal;
      continue;
    }
    takeRun(next, special, list);
    next = special;
    if (next == end || !wantsMore()) return;
    const char c = *next++;
    if (c == kEndOfFile) {
      finish(list);
    } else if (c == '\r') {
      pending_cr_ = true;
    } else {
      take('\n', list);
    }
  }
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
  addPage(std::string_view(piece_.data(), length_), list);
  length_ = 0;
}

void PageFileReader::addPage(std::string_view piece, WebPageList& list) {
  const WebPageList::AddResult result = list.insert(urlText(piece.data(), piece.size()));
  if (result == WebPageList::AddResult::kAdded) {
    ++taken_;
  } else {
    refusal_ = result;
  }
}

std::optional<LoadFailure> load(WebPageList& list, std::int32_t wanted, const char* path) {
  assert(0 <= wanted && wanted <= MAX_PAGES);
  std::optional<LoadFailure> failure;
  const File file(openPageFile(path, failure));
  if (file.fd() < 0) return failure;
  // On the heap, as the program must run on a small stack.
  std::unique_ptr<char[]> block;
  try {
    block = std::make_unique<char[]>(kBlockSize);
  } catch (const std::bad_alloc&) {
    return LoadFailure{LoadFailure::Step::kOutOfMemory, ENOMEM};
  }
  list.reserve(wanted);  // only saves growing as pages come; failing is fine
  PageFileReader reader(wanted);
  while (reader.wantsMore()) {
    // One read takes what has come so far, so a pipe whose writer goes
    // quiet after the pages wanted does not hold up the program.
    const ssize_t got = read(file.fd(), block.get(), kBlockSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      return LoadFailure{LoadFailure::Step::kRead, errno};
    }
    if (got == 0) {
      reader.finish(list);
    } else {
      reader.feed(std::string_view(block.get(), static_cast<std::size_t>(got)), list);
    }
  }
  if (reader.outOfMemory()) return LoadFailure{LoadFailure::Step::kOutOfMemory, ENOMEM};
  return std::nullopt;
}

}  // namespace webpages
