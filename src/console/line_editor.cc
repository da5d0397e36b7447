#include "console/line_editor.h"

// readline's headers need stdio's FILE declared first.
#include <cstdio>
// clang-format off
#include <readline/readline.h>
#include <readline/history.h>
// clang-format on

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "console/completion.h"
#include "console/menu.h"

namespace webpages {

namespace {

// The one editor, for readline's callbacks.
LineEditor* active_editor = nullptr;

// Only white space separates words: a URL is one word, whatever it holds.
char kWordBreaks[] = " \t\n\v\f\r";

// A longer line than any prompt; what lies before it stays on screen.
constexpr std::size_t kLongestPrompt = 4096;

}  // namespace

LineEditor::LineEditor(const WebPageList& list, int terminal) : list_(&list), output_(terminal) {
  active_editor = this;
  rl_readline_name = "webpages";
  rl_attempted_completion_function = &LineEditor::complete;
  rl_completer_word_break_characters = kWordBreaks;
  rl_getc_function = &LineEditor::getKey;
  // Matches come sorted and without duplicates, which at 100,000 URLs
  // readline would take long to do again.
  rl_sort_completion_matches = 0;
  rl_ignore_completion_duplicates = 0;
  using_history();
}

LineEditor::~LineEditor() {
  clear_history();
  rl_getc_function = rl_getc;
  rl_attempted_completion_function = nullptr;
  active_editor = nullptr;
}

std::streamsize LineEditor::xsgetn(char* bytes, std::streamsize size) {
  if (next_ == line_.size() && !readLine()) return 0;
  const std::size_t given = std::min(line_.size() - next_, static_cast<std::size_t>(size));
  line_.copy(bytes, given, next_);
  next_ += given;
  return static_cast<std::streamsize>(given);
}

bool LineEditor::readLine() {
  // The prompt on screen was written by the program; readline is told, so
  // that it does not write it twice but can repaint it.
  const bool shown = output_.wroteSinceRead();
  if (shown) prompt_ = output_.line();
  rl_already_prompted = shown ? 1 : 0;
  key_error_ = 0;
  const std::unique_ptr<char, decltype(&std::free)> line(readline(prompt_.c_str()), &std::free);
  output_.startLine();
  if (!line) {
    if (key_error_ != 0) setError(key_error_);
    return false;
  }
  if (line.get()[0] != '\0') add_history(line.get());
  line_.assign(line.get());
  line_.push_back('\n');
  next_ = 0;
  return true;
}

char** LineEditor::complete(const char* /*text*/, int start, int end) {
  rl_attempted_completion_over = 1;  // never file names
  if (active_editor == nullptr) return nullptr;
  const std::string_view line(rl_line_buffer, static_cast<std::size_t>(end));
  const std::string& prompt = active_editor->prompt_;
  const bool starts_with_url =
      prompt.size() >= URL_PROMPT.size() &&
      std::string_view(prompt).substr(prompt.size() - URL_PROMPT.size()) == URL_PROMPT;
  const auto url = urlWordStart(line, starts_with_url);
  if (!url || *url < static_cast<std::size_t>(start)) return nullptr;
  // A URL right after its command, with no blank between, is part of
  // readline's word: the command stays in front of every match.
  const std::string_view lead = line.substr(static_cast<std::size_t>(start), *url - start);
  return completionMatches(*active_editor->list_, lead, line.substr(*url));
}

int LineEditor::getKey(FILE* stream) {
  errno = 0;
  const int key = rl_getc(stream);
  // readline ends the line on EOF and on READERR alike. Ctrl-D is a key,
  // not an EOF, so an EOF means that a read failed, or that it found
  // nothing on a terminal in raw mode: the terminal has hung up, which a
  // read in line mode reports as EIO.
  if ((key == EOF || key == READERR) && active_editor != nullptr && errno != EINTR) {
    active_editor->key_error_ = errno != 0 ? errno : EIO;
  }
  return key;
}

std::streamsize LineEditor::PromptNotingOutput::xsputn(const char* bytes, std::streamsize size) {
  const std::string_view text(bytes, static_cast<std::size_t>(size));
  if (!text.empty()) wrote_ = true;
  const std::size_t end = text.rfind('\n');
  if (end != std::string_view::npos) {
    line_.assign(text.substr(end + 1));
  } else {
    line_.append(text);
  }
  if (line_.size() > kLongestPrompt) line_.erase(0, line_.size() - kLongestPrompt);
  return FdOutput::xsputn(bytes, size);
}

}  // namespace webpages
