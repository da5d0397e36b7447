#include "console/menu.h"

#include <array>
#include <cassert>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "posix/discard.h"
#include "posix/speed_trick.h"
#include "store/limits.h"
#include "store/web_page.h"

namespace webpages {

namespace {

constexpr std::string_view MENU_PROMPT =
    "\n Enter your choice: (i)nsert, (d)elete, (m)ember, (w)here, (s)ort, "
    "(p)rint all pages , (q)uit:  ";
constexpr std::string_view URL_PROMPT = "Please enter a URL:    ";

// The bytes of `parts`, one after another; SIZE is the sum of their sizes.
template <std::size_t SIZE>
constexpr std::array<char, SIZE> joined(std::initializer_list<std::string_view> parts) {
  std::array<char, SIZE> bytes{};
  std::size_t at = 0;
  for (const std::string_view part : parts) {
    for (const char c : part) bytes[at++] = c;
  }
  return bytes;
}

// What the menu writes for a command that takes a URL, before its answer:
// one write for a command of a run, in place of three.
constexpr auto PROMPTS_OF_URL_COMMAND =
    joined<MENU_PROMPT.size() + URL_PROMPT.size() + 1>({MENU_PROMPT, URL_PROMPT, "\n"});
constexpr std::string_view SEEN = "\n Yes, it has been seen.\n";
constexpr std::string_view NOT_SEEN = "\n No, it has not been seen.\n";
constexpr std::string_view POSITION_BEFORE = " is in position ";
constexpr std::string_view POSITION_AFTER = " of array.\n";
constexpr std::string_view NOT_IN_LIST = "\n Sorry, that web page is not in the list.\n";
constexpr std::string_view UNKNOWN_COMMAND =
    "\n INPUT ERROR:  PLEASE CHOOSE ONE OF THE AVAILABLE COMMANDS! \n";
// These two messages carry a limit between their parts.
constexpr std::string_view URL_TOO_LONG_BEFORE = "\n INPUT ERROR:  A URL CAN HAVE AT MOST ";
constexpr std::string_view URL_TOO_LONG_AFTER = " CHARACTERS! \n";
constexpr std::string_view LIST_FULL_BEFORE = "\n Sorry, the list is full: it holds at most ";
constexpr std::string_view LIST_FULL_AFTER = " pages.\n";
constexpr std::string_view NO_MEMORY = "\n Sorry, there is no memory left for this page.\n";
constexpr std::string_view LISTING_START = "\n\n";
constexpr std::string_view TOTAL_BEFORE = "\n Total:  ";
constexpr std::string_view TOTAL_AFTER = " pages \n";
constexpr std::string_view HOW_TO_LEAVE = "\n To leave, type q or press Ctrl-D.\n";

// The text that shows `url` at a terminal of `charset`: `url` itself, or
// its visible form, made in `shown`.
std::string_view shownUrl(std::string_view url, Charset charset, std::string& shown) {
  if (!needsEscape(url, charset)) return url;
  shown.clear();
  appendVisible(shown, url, charset);
  return shown;
}

void writeTotal(const WebPageList& list, ConsoleOutput& out) {
  out.write(TOTAL_BEFORE);
  out.writeNumber(list.count());
  out.write(TOTAL_AFTER);
}

// Writes every page's URL on a line of its own, in list order, and the
// total, to `out`; at a terminal each URL in its visible form. Stops at a
// line end, with no total, when the terminal's seam says the person
// interrupted, and returns false then; writes nothing more once `out` has
// failed.
bool writeListing(const WebPageList& list, ConsoleOutput& out,
                  const std::optional<TerminalDisplay>& terminal) {
  out.write(LISTING_START);
  if (!terminal) {
    // Through a pipe nothing stops a listing, and every byte goes as it is;
    // writes after a failure do nothing.
    list.forEach([&out](const WebPage& page) { page.print(out); });
    writeTotal(list, out);
    return true;
  }
  TerminalSeam* const seam = terminal->seam;
  bool stopped = false;
  std::string shown;
  list.forEach([&](const WebPage& page) {
    if (stopped || out.failed()) return;
    stopped = seam != nullptr && seam->interrupted() != Interrupt::NONE;
    if (stopped) return;
    WebPage(shownUrl(page.url(), terminal->charset, shown)).print(out);
  });
  if (stopped) return false;
  writeTotal(list, out);
  return true;
}

// How a listing offered to the pager ended.
enum class Paged {
  SHOWN,        // through the pager
  WRITTEN,      // to `out`, as it fitted the window
  INTERRUPTED,  // to `out` up to a line end, before it passed the window
  NOT_SHOWN,    // not wholly anywhere: the menu writes it to `out` again
};

// The digits of `number` in decimal.
std::size_t decimalDigits(std::size_t number) {
  std::size_t digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

// Reads the list once. The listing's start and its URLs go into a buffer,
// their rows counted as the terminal wraps them, until they pass the
// window's rows, with the lines that follow them up to and including the
// next prompt; the pager then starts, takes the buffer, and the rest is
// streamed to it without counting. A listing that never passes the window
// goes from the buffer to `out` with its total; a Ctrl-C before it passes
// stops it at a line end, as one written directly.
Paged pageListing(const WebPageList& list, ConsoleOutput& out, TerminalSeam& seam, Charset charset,
                  Window window) {
  assert(window.columns > 0 && window.rows > 0);
  // The line end after the command, the listing's start, the blank line
  // and the total after the pages, and the prompt with its blank line;
  // the total and the prompt, of ASCII alone, as the window wraps them.
  // The cursor stands after the prompt: a prompt that fills its last row
  // exactly has it on one row more.
  const std::size_t width = window.columns;
  const std::size_t total_columns =
      TOTAL_BEFORE.size() - 1 + decimalDigits(list.count()) + TOTAL_AFTER.size() - 1;
  const std::size_t prompt_columns = MENU_PROMPT.size() - 1;
  std::size_t taken =
      1 + 2 + 1 + (total_columns + width - 1) / width + 1 + prompt_columns / width + 1;
  enum class State { COUNTING, PAGING, INTERRUPTED, NO_PAGER } state = State::COUNTING;
  std::string buffer;
  std::string shown;
  std::optional<ConsoleOutput> to_pager;
  // Hands the buffer to a pager started now; NO_PAGER when none started.
  const auto startPager = [&] {
    out.flush();
    OutputSink* const sink = out.failed() ? nullptr : seam.startPager();
    if (sink == nullptr) {
      state = State::NO_PAGER;
      return;
    }
    try {
      to_pager.emplace(*sink);
    } catch (const std::bad_alloc&) {
      // No memory for the pipe's buffer: the pager gets nothing.
      discard(seam.endPager());
      state = State::NO_PAGER;
      return;
    }
    state = State::PAGING;
    to_pager->write(buffer);
  };
  try {
    buffer = LISTING_START;
    if (taken > window.rows) startPager();
    list.forEach([&](const WebPage& page) {
      if (state == State::PAGING) {
        // A pager quit early fails the writes (EPIPE).
        if (!to_pager->failed()) WebPage(shownUrl(page.url(), charset, shown)).print(*to_pager);
        return;
      }
      if (state != State::COUNTING) return;
      if (seam.interrupted() != Interrupt::NONE) {
        state = State::INTERRUPTED;
        return;
      }
      const std::string_view url = shownUrl(page.url(), charset, shown);
      buffer.append(url).append("\n");
      taken += visibleRows(page.url(), charset, Span::WHOLE, window.columns);
      if (taken > window.rows) startPager();
    });
  } catch (const std::bad_alloc&) {
    // No memory for the buffer or a URL's visible form: the listing may
    // not be whole, and the pager (which shows what it got) ends first.
    if (state == State::PAGING) {
      to_pager.reset();
      discard(seam.endPager());
    }
    return Paged::NOT_SHOWN;
  }
  switch (state) {
    case State::COUNTING:
      out.write(buffer);
      writeTotal(list, out);
      return Paged::WRITTEN;
    case State::INTERRUPTED:
      out.write(buffer);
      return Paged::INTERRUPTED;
    case State::NO_PAGER:
      return Paged::NOT_SHOWN;
    case State::PAGING:
      break;
  }
  writeTotal(list, *to_pager);
  to_pager->flush();
  to_pager.reset();
  return seam.endPager() ? Paged::SHOWN : Paged::NOT_SHOWN;
}

// The listing of p. At a terminal, URLs are shown visibly, a long listing
// may go through a pager, and Ctrl-C stops a listing written directly.
void printAll(const WebPageList& list, ConsoleOutput& out,
              const std::optional<TerminalDisplay>& terminal, ConsoleInput& in) {
  TerminalSeam* const seam = terminal ? terminal->seam : nullptr;
  if (seam != nullptr) {
    if (const std::optional<Window> window = seam->pagerWindow()) {
      switch (pageListing(list, out, *seam, terminal->charset, *window)) {
        case Paged::SHOWN:
        case Paged::WRITTEN:
          return;
        case Paged::INTERRUPTED:
          // The rest of the line typed with the p goes with the listing it
          // stops.
          in.dropBuffered();
          return;
        case Paged::NOT_SHOWN:
          // A pager that failed may have shown nothing: the whole listing
          // is written to the terminal.
          break;
      }
    }
  }
  // The rest of the line typed with the p goes with the listing it stops.
  if (!writeListing(list, out, terminal)) in.dropBuffered();
}

// Answers an insert whose outcome was `result`: nothing when added.
void answerInsert(WebPageList::AddResult result, ConsoleOutput& out) {
  switch (result) {
    case WebPageList::AddResult::ADDED:
      break;
    case WebPageList::AddResult::FULL:
      out.write(LIST_FULL_BEFORE);
      out.writeNumber(MAX_PAGES);
      out.write(LIST_FULL_AFTER);
      break;
    case WebPageList::AddResult::NO_MEMORY:
      out.write(NO_MEMORY);
      break;
  }
}

// Answers the query `command`, m or w, for a URL found at `position`.
void answer(int command, std::int32_t position, ConsoleOutput& out) {
  if (command == 'm') {
    out.write(position >= 0 ? SEEN : NOT_SEEN);
  } else if (position >= 0) {
    out.write(POSITION_BEFORE);
    out.writeNumber(position);
    out.write(POSITION_AFTER);
  } else {
    out.write(NOT_IN_LIST);
  }
}

// The most commands carried out together.
constexpr std::size_t MOST_IN_A_RUN = 64;

// Commands that are all i, all d, or all m and w, with their URLs.
struct CommandRun {
  std::array<char, MOST_IN_A_RUN> commands{};
  std::array<std::string_view, MOST_IN_A_RUN> urls;
  std::size_t count = 0;
};

// Carries out the commands of `run`, writing what carrying them out one by
// one, in order, would write, with `prompts` before each answer. Every i,
// d, m and w goes this way, alone or in a run: scripts send long runs of
// queries, of inserts and of deletes, and carrying out many at once
// overlaps the index's memory reads.
void carryOut(const CommandRun& run, std::string_view prompts, WebPageList& list,
              ConsoleOutput& out) {
  const bool inserts = run.commands[0] == 'i';
  if (run.commands[0] == 'd') {
    list.removeAll(run.urls.data(), run.count);
    for (std::size_t i = 0; i < run.count && !prompts.empty(); ++i) out.write(prompts);
    return;
  }
  std::array<std::int32_t, MOST_IN_A_RUN> positions{};
  WebPageList::AddResult refusal = WebPageList::AddResult::ADDED;
  std::size_t stored = 0;
  if (inserts) {
    stored = list.insertAll(run.urls.data(), run.count, refusal);
  } else {
    list.whereAll(run.urls.data(), run.count, positions.data());
  }
  for (std::size_t i = 0; i < run.count; ++i) {
    if (!prompts.empty()) out.write(prompts);
    if (!inserts) {
      answer(run.commands[i], positions[i], out);
    } else if (i >= stored) {
      // After a refusal, each insert is tried on its own, as it would be.
      answerInsert(i == stored ? refusal : list.insert(run.urls[i]), out);
    }
  }
}

// Carries out `command`, which takes `url` when takesUrl(command).
void act(int command, std::string_view url, WebPageList& list, ConsoleInput& in, ConsoleOutput& out,
         const std::optional<TerminalDisplay>& terminal) {
  switch (command) {
    case 'i':
    case 'd':
    case 'm':
    case 'w': {
      // A run of one.
      CommandRun run;
      run.commands[0] = static_cast<char>(command);
      run.urls[0] = url;
      run.count = 1;
      carryOut(run, {}, list, out);
      break;
    }
    case 's':
      list.sort();
      break;
    case 'p':
      printAll(list, out, terminal, in);
      break;
    default:
      out.write(UNKNOWN_COMMAND);
      break;
  }
}

// Takes the commands that lie whole in the input buffer, with their URLs,
// as readCommand() and readWord() would, up to MOST_IN_A_RUN, while they
// are all i, all d, or all m and w; their URLs are views of the buffer. The run
// is empty when the next command is none of them, or may wait for input.
CommandRun takeBufferedRun(ConsoleInput& in) {
  CommandRun run;
  if (!trickOn(Trick::COMMAND_RUNS)) return run;
  std::string_view kinds = "idmw";
  for (; run.count < MOST_IN_A_RUN; ++run.count) {
    const auto next = in.peekBufferedCommand(kinds, MAX_URL_LENGTH);
    if (!next) break;
    if (run.count == 0) {
      kinds = next->command == 'i' ? "i" : next->command == 'd' ? "d" : "mw";
    }
    run.commands[run.count] = static_cast<char>(next->command);
    run.urls[run.count] =
        next->no_low_bytes ? next->word : urlText(next->word.data(), next->word.size());
    in.skip(next->length);
  }
  return run;
}

}  // namespace

void runMenu(ConsoleInput& in, ConsoleOutput& out, WebPageList& list,
             const std::optional<TerminalDisplay>& terminal) {
  std::array<char, MAX_URL_LENGTH> url_buffer{};
  // The commands read ahead with the count are the menu's: their prompts
  // are menu prompts, and what a Ctrl-C does there it does to them.
  in.await(Awaiting::COMMAND);
  while (!out.failed()) {
    // A Ctrl-C while commands were carried out drops those read but not
    // yet carried out.
    if (terminal && terminal->seam != nullptr) {
      if (const Interrupt how = terminal->seam->interrupted(); how != Interrupt::NONE) {
        in.dropBuffered();
        if (how == Interrupt::ON_EMPTY_LINE) out.write(HOW_TO_LEAVE);
      }
    }
    const CommandRun run = takeBufferedRun(in);
    if (run.count > 0) {
      carryOut(run, std::string_view(PROMPTS_OF_URL_COMMAND.data(), PROMPTS_OF_URL_COMMAND.size()),
               list, out);
      continue;
    }
    out.write(MENU_PROMPT);
    in.await(Awaiting::COMMAND);
    const int command = in.readCommand();
    if (command == ConsoleInput::END) {
      if (in.interrupted() == Interrupt::NONE) {
        writeEndOfInput(in, out);
        return;
      }
      if (in.interrupted() == Interrupt::ON_EMPTY_LINE) out.write(HOW_TO_LEAVE);
      continue;
    }
    std::size_t url_length = 0;
    if (takesUrl(command)) {
      out.write(URL_PROMPT);
      in.await(Awaiting::URL);
      const auto word = in.readWord(url_buffer.data(), MAX_URL_LENGTH);
      if (!word) {
        if (in.interrupted() != Interrupt::NONE) continue;
        writeEndOfInput(in, out);
        return;
      }
      url_length = *word;
    }
    out.write("\n");
    if (url_length > MAX_URL_LENGTH) {
      out.write(URL_TOO_LONG_BEFORE);
      out.writeNumber(static_cast<std::int32_t>(MAX_URL_LENGTH));
      out.write(URL_TOO_LONG_AFTER);
      continue;
    }
    if (command == 'q') return;
    act(command, urlText(url_buffer.data(), url_length), list, in, out, terminal);
  }
}

void writeEndOfInput(const ConsoleInput& in, ConsoleOutput& out) {
  if (in.error() == 0) out.write("\n");
}

}  // namespace webpages
