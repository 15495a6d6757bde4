#pragma once

namespace zk {
struct Game;
inline constexpr const char* kDemoName = "demo";
// Mission 1 played by the recording in "demo", one ControlByte a frame, with the
// keyboard handed back to the BIOS, until any key; then the screen goes black. Without
// a "demo" file nothing happens and the title shows again.
void runDemo(Game& game);
}  // namespace zk
