#include "console/menu.h"

#include <array>
#include <new>
#include <string>
#include <string_view>

#include "store/limits.h"
#include "store/web_page.h"

namespace webpages {

namespace {

constexpr std::string_view MENU_PROMPT =
    "\n Enter your choice: (i)nsert, (d)elete, (m)ember, (w)here, (s)ort, "
    "(p)rint all pages , (q)uit:  ";
constexpr std::string_view URL_PROMPT = "Please enter a URL:    ";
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

// Writes every page's URL on a line of its own, in list order, and the
// total, to `out`: ConsoleOutput or, when the listing goes to a pager, a
// string.
template <typename Writer>
void writeListing(const WebPageList& list, Writer& out, const std::optional<Charset>& visible) {
  out.write(LISTING_START);
  if (visible) {
    std::string shown;
    list.forEach([&](const WebPage& page) {
      if (needsEscape(page.url(), *visible)) {
        shown.clear();
        appendVisible(shown, page.url(), *visible);
        WebPage(shown).print(out);
      } else {
        page.print(out);
      }
    });
  } else {
    list.forEach([&out](const WebPage& page) { page.print(out); });
  }
  out.write(TOTAL_BEFORE);
  out.writeNumber(list.count());
  out.write(TOTAL_AFTER);
}

// Collects a listing for a pager.
struct StringWriter {
  std::string text;
  void write(std::string_view part) { text.append(part); }
  void writeNumber(std::int32_t value) { text.append(std::to_string(value)); }
};

// The listing of p. At a terminal, bytes that it would act on are shown
// visibly, and a long listing may go through a pager.
void printAll(const WebPageList& list, ConsoleOutput& out,
              const std::optional<TerminalDisplay>& terminal) {
  const std::optional<Charset> visible =
      terminal ? std::optional<Charset>(terminal->charset) : std::nullopt;
  if (terminal && terminal->page) {
    StringWriter listing;
    try {
      writeListing(list, listing, visible);
    } catch (const std::bad_alloc&) {
      // No room for a copy for the pager; the terminal takes it directly.
      writeListing(list, out, visible);
      return;
    }
    out.flush();
    if (!out.failed() && !terminal->page(listing.text)) out.write(listing.text);
    return;
  }
  writeListing(list, out, visible);
}

void insert(WebPageList& list, std::string_view url, ConsoleOutput& out) {
  switch (list.insert(url)) {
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

// Carries out `command`, which takes `url` when takesUrl(command).
void act(int command, std::string_view url, WebPageList& list, ConsoleOutput& out,
         const std::optional<TerminalDisplay>& terminal) {
  switch (command) {
    case 'i':
      insert(list, url, out);
      break;
    case 'd':
      list.remove(url);
      break;
    case 'm':
    case 'w':
      answer(command, list.where(url), out);
      break;
    case 's':
      list.sort();
      break;
    case 'p':
      printAll(list, out, terminal);
      break;
    default:
      out.write(UNKNOWN_COMMAND);
      break;
  }
}

// Answers the run of m and w commands that lies whole in the input buffer,
// writing what answering them one by one would write. Returns false if the
// next command is not one of them; the serial path then reads it. Scripts
// send long runs of queries, and searching many at once overlaps their
// memory reads.
bool answerBufferedQueries(ConsoleInput& in, ConsoleOutput& out, const WebPageList& list) {
  constexpr std::size_t MOST_QUERIES = 64;
  std::array<char, MOST_QUERIES> commands{};
  std::array<std::string_view, MOST_QUERIES> urls;
  std::size_t count = 0;
  for (; count < MOST_QUERIES; ++count) {
    const auto next = in.peekBufferedCommand("mw", MAX_URL_LENGTH);
    if (!next) break;
    commands[count] = static_cast<char>(next->command);
    urls[count] = urlText(next->word.data(), next->word.size());
    in.skip(next->length);
  }
  if (count == 0) return false;
  std::array<std::int32_t, MOST_QUERIES> positions{};
  list.whereAll(urls.data(), count, positions.data());
  for (std::size_t i = 0; i < count; ++i) {
    out.write(MENU_PROMPT);
    out.write(URL_PROMPT);
    out.write("\n");
    answer(commands[i], positions[i], out);
  }
  return true;
}

}  // namespace

void runMenu(ConsoleInput& in, ConsoleOutput& out, WebPageList& list,
             const std::optional<TerminalDisplay>& terminal) {
  std::array<char, URL_BUFFER_SIZE> url_buffer{};
  while (!out.failed()) {
    if (answerBufferedQueries(in, out, list)) continue;
    out.write(MENU_PROMPT);
    in.await(Awaiting::COMMAND);
    const int command = in.readCommand();
    if (command == ConsoleInput::END) {
      writeEndOfInput(in, out);
      return;
    }
    std::size_t url_length = 0;
    if (takesUrl(command)) {
      out.write(URL_PROMPT);
      in.await(Awaiting::URL);
      const auto word = in.readWord(url_buffer.data(), MAX_URL_LENGTH);
      if (!word) {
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
    act(command, urlText(url_buffer.data(), url_length), list, out, terminal);
  }
}

void writeEndOfInput(const ConsoleInput& in, ConsoleOutput& out) {
  if (in.error() == 0) out.write("\n");
}

}  // namespace webpages
