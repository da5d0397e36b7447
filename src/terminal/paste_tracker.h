// The line editor's watch on bracketed pastes, which Ctrl-C cuts short
// whole.
#ifndef WEBPAGES_TERMINAL_PASTE_TRACKER_H_
#define WEBPAGES_TERMINAL_PASTE_TRACKER_H_

#include <optional>
#include <string>
#include <string_view>

namespace webpages {

// Follows the keys given to readline for the marks that start and end a
// bracketed paste, and holds the keys that go to readline before those
// read from the terminal: the end mark of a paste cut short, then what
// was read past it.
//  1. Every key given to readline passes through follow(), those of
//     nextKey() included.
class PasteTracker {
 public:
  // Notes `key`, given to readline.
  void follow(int key);
  // Whether readline reads a bracketed paste.
  bool inPaste() const { return in_paste_; }

  // Reads and drops the rest of the paste from `fd`, up to its end mark or
  // until input pauses, and keeps what comes after the mark; then has
  // readline given the end mark it waits for. REQUIRES: inPaste()
  void dropRest(int fd);
  // Whether a paste was cut short since the last forgetCut(): its text,
  // which readline puts in as it ends, must go again.
  bool cut() const { return cut_; }
  void forgetCut() { cut_ = false; }

  // The end mark of a paste cut short, one key at a time, followed (1).
  std::optional<int> markKey() { return take(feed_); }
  // A key read past a paste cut short, or kept back (keepForLater()).
  std::optional<int> keptKey() { return take(kept_); }
  // Keeps `key`, read from the terminal, to be given before any other.
  void keepForLater(char key) { kept_.insert(kept_.begin(), key); }

 private:
  template <typename Keys>
  std::optional<int> take(Keys& keys) {
    if (keys.empty()) return std::nullopt;
    const int key = static_cast<unsigned char>(keys.front());
    keys.erase(0, 1);
    follow(key);
    return key;
  }

  std::string marks_;      // the last keys given, for the paste's marks
  bool in_paste_ = false;  // readline reads a bracketed paste
  bool cut_ = false;       // ... and Ctrl-C cut it short
  std::string feed_;       // the end mark, for readline before any other key
  std::string kept_;       // keys read past a paste cut short, or kept back
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_PASTE_TRACKER_H_
