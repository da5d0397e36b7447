#include "store/page_file.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>

namespace webpages {

namespace {

constexpr char kEndOfFile = 0x1A;

// A block a read asks for: large enough that the file costs few reads,
// small enough that a count of 10 reads little of a huge file.
constexpr std::size_t kBlockSize = std::size_t{64} * 1024;

struct FileCloser {
  // The file is only read, so closing it cannot lose anything.
  void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The first `c` in [begin, end), or `end`.
const char* findByte(const char* begin, const char* end, char c) {
  const void* found = std::memchr(begin, c, static_cast<std::size_t>(end - begin));
  return found ? static_cast<const char*>(found) : end;
}

void report(std::ostream& err, const char* what, int error) {
  err << "webpages: " << what << ' ' << PAGE_FILE_NAME << ": " << std::strerror(error) << '\n';
}

// Opens the page file for reading, first creating it empty when no file of
// that name exists. O_EXCL semantics ("x") make the create fail on any
// existing name, a dangling symbolic link included, so nothing else is ever
// created or truncated. Returns null after reporting the failure.
File openPageFile(std::ostream& err) {
  File file(std::fopen(PAGE_FILE_NAME, "rb"));
  if (file || errno != ENOENT) {
    if (!file) report(err, "cannot read", errno);
    return file;
  }
  if (File created{std::fopen(PAGE_FILE_NAME, "wx")}) {
    created.reset();
  } else if (errno != EEXIST) {
    report(err, "cannot create", errno);
    return nullptr;
  }
  file.reset(std::fopen(PAGE_FILE_NAME, "rb"));
  if (!file) report(err, "cannot read", errno);
  return file;
}

}  // namespace

PageFileReader::PageFileReader(std::int32_t wanted) : wanted_(wanted) { assert(wanted >= 0); }

void PageFileReader::feed(std::string_view block, WebPageList& list) {
  const char* next = block.data();
  const char* const end = next + block.size();
  // The next CR and 0x1A at or after `next`; both are rare, so each is
  // searched for again only once passed.
  const char* cr = findByte(next, end, '\r');
  const char* sub = findByte(next, end, kEndOfFile);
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
    if (cr < next) cr = findByte(next, end, '\r');
    if (sub < next) sub = findByte(next, end, kEndOfFile);
    // Plain bytes up to the next byte that may end a line or the file are
    // copied in runs; only those special bytes are looked at one by one.
    const char* const special = findByte(next, std::min(cr, sub), '\n');
    if (length_ == 0 && special != end && *special == '\n' &&
        static_cast<std::size_t>(special - next) < piece_.size()) {
      // A whole line inside the block, shorter than a full piece: it is a
      // page as it stands.
      addPage(std::string_view(next, static_cast<std::size_t>(special - next)), list);
      next = special + 1;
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

void load(WebPageList& list, std::int32_t wanted, std::ostream& err) {
  assert(0 <= wanted && wanted <= MAX_PAGES);
  const File file = openPageFile(err);
  if (!file) return;
  list.reserve(wanted);  // only saves growing as pages come; failing is fine
  PageFileReader reader(wanted);
  std::array<char, kBlockSize> block{};
  while (reader.wantsMore()) {
    const std::size_t got = std::fread(block.data(), 1, block.size(), file.get());
    reader.feed(std::string_view(block.data(), got), list);
    if (got < block.size()) {
      if (std::ferror(file.get())) {
        report(err, "cannot read", errno);
        return;
      }
      reader.finish(list);
    }
  }
  if (reader.outOfMemory()) report(err, "cannot read", ENOMEM);
}

}  // namespace webpages
