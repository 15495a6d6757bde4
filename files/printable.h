#pragma once
// The one way a message shows a value it was given from outside: the file layer names
// what a link leads to, the hosts name files, keys, directives, settings and options.

#include <cstddef>
#include <string>
#include <string_view>

namespace zk::text {

// How many bytes of a value from outside a message shows at most (a key, a directive,
// a setting, an option's value): far more than any good one has.
inline constexpr size_t kShownBytes = 80;
// A file name (or a system's message, which may hold one) is shown whole up to this,
// far past any a player types, so that the player finds the file; a longer one is
// made up.
inline constexpr size_t kShownNameBytes = 1024;

// A value from outside (a file name, a key or directive name, a setting or an option,
// an environment variable) as a message may show it. Control characters and bytes
// beyond ASCII become \xHH, so the value cannot move the terminal's cursor, change its
// colours or set its clipboard (OSC 52). A value longer than `limit` bytes keeps its
// first and last bytes, `limit` of them in all, around "...(N bytes left out)...": a
// name typed a million times over costs a line, not the screen.
std::string printable(std::string_view s, size_t limit = kShownBytes);

}  // namespace zk::text
