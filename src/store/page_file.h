// Seeding the page list from the page file: plain text, one URL per line.
#ifndef WEBPAGES_STORE_PAGE_FILE_H_
#define WEBPAGES_STORE_PAGE_FILE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "store/limits.h"
#include "store/web_page_list.h"

namespace webpages {

// The page file read when no other is named, looked up in the working
// directory.
constexpr char PAGE_FILE_NAME[] = "URLs";

// Splits page-file text, fed block by block, into pages and appends them to
// a list. The rules:
//  - A line ends at a line feed; a carriage return directly before the line
//    feed belongs to the line end. Every other byte belongs to the URL.
//  - A byte 0x1A ends the file.
//  - A piece is at most MAX_URL_LENGTH bytes: a longer line gives several
//    pages, and a line of exactly MAX_URL_LENGTH bytes is followed by an
//    empty page for its line end.
//  - A NUL byte ends the page's text, though the piece still counts its
//    bytes.
//  - Each piece counts toward the pages wanted; no byte after the last one
//    wanted is looked at.
// How the text is split into blocks does not change the pages.
class PageFileReader {
 public:
  // REQUIRES: wanted >= 0
  explicit PageFileReader(std::int32_t wanted);

  // Takes the next bytes of the file, appending each page it completes to
  // `list`. Ignores the bytes once wantsMore() is false.
  void feed(std::string_view block, WebPageList& list);

  // The file has ended: appends the last, unterminated piece, if any. A byte
  // 0x1A in the text does the same. Does nothing once the file has ended.
  void finish(WebPageList& list);

  // Returns false once no more bytes are needed: the pages wanted are all
  // taken, the file has ended, or the list refused a page.
  bool wantsMore() const { return !ended_ && !stopped(); }

  // The pages taken so far.
  std::int32_t taken() const { return taken_; }

  // Returns true if the list had no memory left for a page; loading stopped
  // there.
  bool outOfMemory() const { return refusal_ == WebPageList::AddResult::NO_MEMORY; }

 private:
  bool stopped() const { return taken_ == wanted_ || refusal_ != WebPageList::AddResult::ADDED; }

  // Handles one byte of the file with its CR LF line end already folded to
  // a line feed.
  void take(char c, WebPageList& list);

  // take() for each byte of [begin, end), none of which ends a line.
  void takeRun(const char* begin, const char* end, WebPageList& list);

  class Scanner;

  // Appends the whole lines that start at `next`, each shorter than a full
  // piece, as pages, at most LINES_AT_ONCE and no more than are wanted.
  // Returns where the first line not taken starts.
  const char* takeWholeLines(const char* next, Scanner& scanner, WebPageList& list);

  // Appends the piece read so far as a page, its text ended at any NUL.
  void endPiece(WebPageList& list);

  // Counts the `added` pages of `tried` that the list took; when it took
  // fewer, `refusal` says why it stopped.
  void noteAdded(std::size_t added, std::size_t tried, WebPageList::AddResult refusal);

  std::int32_t wanted_;
  std::int32_t taken_ = 0;
  bool ended_ = false;
  WebPageList::AddResult refusal_ =
      WebPageList::AddResult::ADDED;  // why the list stopped taking pages
  bool pending_cr_ = false;           // a CR was the last byte; the next one decides its role
  std::size_t length_ = 0;
  std::array<char, MAX_URL_LENGTH> piece_{};
};

// Why seeding from the page file stopped early.
struct LoadFailure {
  enum class Step {
    CREATE,         // the missing file could not be created
    READ,           // the file could not be opened or read
    OUT_OF_MEMORY,  // the list had no memory left for a page
  };
  Step step;
  int error;  // the errno value of the failed call; ENOMEM for OUT_OF_MEMORY
};

// Seeds `list` with the first `wanted` pages of the file `path`. When no file
// of that name exists, creates it empty (never through a symbolic link, and
// never truncating a file). The file is only read, with read(2), and no more
// of it than the pages wanted need: a pipe is read as far as its bytes have
// come, and loading stops as soon as the pages wanted are in. Returns
// std::nullopt when the pages wanted, or all the file holds, were loaded;
// otherwise the pages read so far stay, and the result says what failed.
// When `created` is given, *created says whether this call created the file.
// REQUIRES: 0 <= wanted <= MAX_PAGES
std::optional<LoadFailure> load(WebPageList& list, std::int32_t wanted, const char* path,
                                bool* created = nullptr);

}  // namespace webpages

#endif  // WEBPAGES_STORE_PAGE_FILE_H_
