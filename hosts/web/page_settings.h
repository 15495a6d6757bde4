#pragma once
// The settings as the page has them: the settings text in the page's storage, read by the
// window's own parser, with the address's query over it as the environment is over the
// file on the desktop. The page draws its picture by them and the game starts with them,
// so the two never disagree about a line.

#include <string>
#include <vector>

#include "kit/settings/settings.h"

namespace zk::web {

// The stored settings text (none: the defaults) and then the address; every line or value
// refused is added to `warnings`, in the words the game prints as it starts.
Settings pageSettings(std::vector<std::string>& warnings);

// What the page needs to draw the picture: {"aspect":"4:3"|"square",
// "scaling":"sharp"|"whole"|"stretch"}.
std::string viewJson(const Settings& settings);

}  // namespace zk::web

// The page's view of the settings as JSON, in memory from malloc that the page frees.
// The warnings are left to the game, which prints them once as it starts.
extern "C" char* zk_page_view();
