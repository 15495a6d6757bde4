#pragma once
// The page's settings form: the stored settings text read into the choices the form
// shows, and the choices written back into that text line by line, by the window's own
// parser and writer, so the player's comments and every other line stay as they were.

#include <string>
#include <string_view>

#include "kit/settings/settings.h"

namespace zk::web {

// The form's choices read from a settings text as JSON: scaling, aspect, adapter, pace,
// volume, threshold (percent), keys and gamepad (each game action to its list of names),
// and warnings (each refused line, as the game says it when it starts).
std::string settingsFormJson(std::string_view text);

// The text with the given lines set: one "section<TAB>name<TAB>value" a line; a line
// of another shape is left out.
std::string settingsWithLines(std::string_view text, std::string_view lines);

}  // namespace zk::web

// The exports the page's form calls; each result in memory from malloc that the page
// frees.
// The choices in the settings text `text` (settingsFormJson).
extern "C" char* zk_settings_form(const char* text);
// `text` with `lines` set (settingsWithLines).
extern "C" char* zk_settings_with(const char* text, const char* lines);
// The settings' name for the key of a KeyboardEvent.code; empty when it has none.
extern "C" char* zk_key_name(const char* code);
