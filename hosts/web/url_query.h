#pragma once
// The page's address carries settings as the window's environment does: "?adapter=ega"
// stands for ZANDORK_ADAPTER=ega. Read with the same code as the environment, so a value
// is checked and reported the same way.

#include <map>
#include <string>
#include <string_view>

#include "kit/run/text.h"
#include "kit/settings/settings.h"

namespace zk {

// "?a=1&b=two%20words" into its names and values (percent escapes and '+' decoded; a
// name without '=' has an empty value; the last of two equal names wins).
std::map<std::string, std::string> parseQuery(std::string_view query);

// The query as an environment: adapter, fps, pace, scaling and aspect stand for the
// ZANDORK_ variables of the same meaning; nothing else is looked up.
EnvLookup queryAsEnvironment(const std::map<std::string, std::string>& query);
// Names a value of the address as the player wrote it, "fps=-5 in the address", where
// the environment's would be named ZANDORK_FPS.
EnvNaming queryNaming();

// "NAME=VALUE in the address" for a message, the value shown as every echoed value is
// (at most `limit` bytes of it; the address of a file may take text::kShownNameBytes).
std::string inTheAddress(std::string_view name, std::string_view value,
                         size_t limit = text::kShownBytes);

}  // namespace zk
