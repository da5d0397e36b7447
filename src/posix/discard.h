// Results dropped on purpose.
#ifndef WEBPAGES_POSIX_DISCARD_H_
#define WEBPAGES_POSIX_DISCARD_H_

namespace webpages {

// Drops the result of a call whose failure the caller can do nothing
// about, such as a write in a signal handler, or a flag drained before
// it matters; the name says it is on purpose, where the compiler would
// warn.
template <typename Result>
constexpr void discard(Result&& /*result*/) noexcept {}

}  // namespace webpages

#endif  // WEBPAGES_POSIX_DISCARD_H_
