/*
 * Predicts the program's standard output by replaying the whole input string over a vector of
 * strings. referenceSession settles the count first, seeds its list through referencePages, then
 * obeys menu commands until q or the end of input. One index into the input serves both phases, so
 * whatever the count leaves unread becomes menu input.
 */
#include "reference_session.h"

#include <algorithm>
#include <cstdint>

#include "string_console.h"

namespace webpages::testing {

namespace {

bool space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int digit(char c, int base) {
  int d = 99;
  if (c >= '0' && c <= '9') d = c - '0';
  if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

std::string cutAtNul(const std::string& s) { return s.substr(0, s.find('\0')); }

}  // namespace

std::vector<std::string> referencePages(const std::string& text, int wanted) {
  // The file as a text stream sees it: ended by 0x1A, CR LF read as LF.
  std::string t;
  for (std::size_t i = 0; i < text.size() && text[i] != '\x1a'; ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    t += text[i];
  }
  std::vector<std::string> pages;
  std::size_t p = 0;
  bool end_met = false;
  while (static_cast<int>(pages.size()) < wanted && !end_met) {
    std::string piece;
    for (;;) {
      // A full piece ends before its line end is looked at, so 999 characters and a newline give
      // that page and then an empty one.
      if (piece.size() == 999) break;
      if (p == t.size()) {
        end_met = true;
        break;
      }
      const char c = t[p++];
      if (c == '\n') break;
      piece += c;
    }
    // The end of the text adds no page when nothing was collected, while a last line without a
    // newline still counts.
    if (end_met && piece.empty()) break;
    pages.push_back(cutAtNul(piece));
  }
  return pages;
}

std::string referenceSession(const std::string& input, const std::string& page_file,
                             const ReferenceFaults& faults) {
  std::string out;
  std::size_t at = 0;
  const auto skip = [&] {
    while (at < input.size() && space(input[at])) ++at;
    return at < input.size();
  };

  // The count prompt.
  long long n = 0;
  for (;;) {
    out += COUNT_PROMPT;
    if (!skip()) return out + "\n";
    std::size_t taken = 0;
    bool negative = false;
    if (input[at] == '+' || input[at] == '-') {
      negative = input[at] == '-';
      ++at;
      ++taken;
    }
    if (at == input.size() && taken == 0) return out + "\n";
    if (at == input.size() || digit(input[at], 10) < 0) {
      // The rest of the line goes, and the prompt comes again, even when
      // the input ends in that line.
      const std::size_t line_end = input.find('\n', at);
      at = line_end == std::string::npos ? input.size() : line_end + 1;
      continue;
    }
    int base = 10;
    // A leading 0 is itself a digit taken, so 08 reads as octal 0, is refused as out of range, and
    // leaves the 8 to answer the next prompt.
    if (input[at] == '0') {
      base = 8;
      ++at;
      ++taken;
      if (at < input.size() && (input[at] == 'x' || input[at] == 'X')) {
        base = 16;
        ++at;
        ++taken;
      }
    }
    long long value = 0;
    // The limit of 15 characters includes the sign and any 0x, which keeps value far from
    // overflow; digits beyond it stay unread.
    while (taken < 15 && at < input.size() && digit(input[at], base) >= 0) {
      value = value * base + digit(input[at], base);
      ++at;
      ++taken;
    }
    n = negative ? -value : value;
    if (n >= 1 && n <= 100000) break;
  }

  std::vector<std::string> list = referencePages(page_file, static_cast<int>(n));
  if (faults.seed_limit >= 0 && static_cast<int>(list.size()) > faults.seed_limit) {
    list.resize(static_cast<std::size_t>(faults.seed_limit));
  }

  int inserts = 0;
  for (;;) {
    out += MENU_PROMPT;
    if (!skip()) return out + "\n";
    const char command = input[at++];
    std::string word;
    const bool takes_url = command == 'i' || command == 'd' || command == 'm' || command == 'w';
    if (takes_url) {
      out += URL_PROMPT_TEXT;
      if (!skip()) return out + "\n";
      while (at < input.size() && !space(input[at])) word += input[at++];
    }
    out += "\n";
    // The length is taken before the cut at a NUL, so bytes after the NUL count too.
    if (word.size() > 999) {
      out += URL_TOO_LONG;
      continue;
    }
    const std::string url = cutAtNul(word);
    const auto last = std::find(list.rbegin(), list.rend(), url);
    // Turns the reverse iterator into a forward index: for a, b, a and the URL a, rend() - last is
    // 3, giving 2, the last duplicate.
    const int position = last == list.rend() ? -1 : static_cast<int>(list.rend() - last - 1);
    switch (command) {
      case 'i':
        // A full list is tested first, so such an insert does not advance the count matched
        // against failing_inserts.
        if (list.size() == 100000) {
          out += LIST_FULL;
        } else if (faults.failing_inserts.count(inserts++)) {
          out += NO_MEMORY;
        } else {
          list.push_back(url);
        }
        break;
      case 'd':
        if (position >= 0) list.erase(list.begin() + position);
        break;
      case 'm':
        out += position >= 0 ? SEEN : NOT_SEEN;
        break;
      case 'w':
        out += position >= 0 ? positionAnswer(position) : NOT_IN_LIST;
        break;
      case 's':
        std::stable_sort(list.begin(), list.end());
        break;
      case 'p':
        out += listing(list);
        break;
      case 'q':
        return out;
      default:
        out += UNKNOWN_COMMAND;
    }
  }
}

}  // namespace webpages::testing
