#include "terminal/paste_tracker.h"

#include <poll.h>
#include <sys/types.h>

#include <cerrno>

#include "posix/descriptor_io.h"

namespace webpages {

namespace {

// What the terminal sends before and after a bracketed paste.
constexpr std::string_view PASTE_START = "\033[200~";
constexpr std::string_view PASTE_END = "\033[201~";

// How long input must pause for the rest of a paste cut short to be taken
// as gone: the terminal's flush may have taken its end mark.
constexpr int PASTE_PAUSE_MS = 500;

}  // namespace

void PasteTracker::follow(int key) {
  marks_.push_back(static_cast<char>(key));
  if (marks_.size() > PASTE_START.size()) marks_.erase(0, marks_.size() - PASTE_START.size());
  if (marks_ == PASTE_START) in_paste_ = true;
  if (marks_ == PASTE_END) in_paste_ = false;
}

void PasteTracker::dropRest(int fd) {
  static_assert(PASTE_START.size() == PASTE_END.size());
  std::string marks = marks_;
  // Keys kept from before the Ctrl-C was seen are the paste's too.
  const std::string kept = std::move(kept_);
  kept_.clear();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    marks.push_back(kept[i]);
    if (marks.size() > PASTE_END.size()) marks.erase(0, 1);
    if (marks == PASTE_END) {
      kept_ = kept.substr(i + 1);
      feed_ = PASTE_END;
      cut_ = true;
      return;
    }
  }
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, PASTE_PAUSE_MS);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    char chunk[4096];
    // EAGAIN: input paused, though poll() said it was ready.
    const ssize_t got = readSome(fd, chunk, sizeof chunk, ReadWait{PASTE_PAUSE_MS});
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      marks.push_back(chunk[i]);
      if (marks.size() > PASTE_END.size()) marks.erase(0, 1);
      if (marks == PASTE_END) {
        kept_.append(chunk + i + 1, static_cast<std::size_t>(got - i - 1));
        break;
      }
    }
    if (marks == PASTE_END) break;
  }
  // readline still waits for the end mark; the text it took goes in the
  // line editor's cancelLine().
  feed_ = PASTE_END;
  cut_ = true;
}

}  // namespace webpages
