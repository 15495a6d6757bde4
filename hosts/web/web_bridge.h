#pragma once
// The page around the game: the few things the web host asks of the JavaScript side
// (hosts/web/page/, Module.zkPage). Nothing else in the game knows it runs in a
// browser.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk::web {

// Draws a 320 x 200 picture of R, G, B, 255 bytes; the page copies it at once.
void present(const uint8_t* rgba);
// Mono samples at 44.1 kHz for the page's audio queue.
void playAudio(const int16_t* samples, size_t count);

// What the player did since the last call, in the order it happened.
struct PageEvent {
    enum class Kind : uint8_t { Key = 1, PadButton = 2, PadAxis = 3 };
    Kind kind = Kind::Key;
    int index = 0;      // a key's USB usage, or the standard layout's button or axis
    double value = 0;   // 1 down, 0 up; an axis's position in -1..1
    double timeMs = 0;  // the event's time stamp, on the page's clock
};
std::vector<PageEvent> takeInput();

// True while the tab is hidden: the game then stands still.
bool pageHidden();
// True while the page holds the game: its help or settings are open over the picture,
// and the game stands still as it does while the tab is hidden.
bool pageHoldsGame();
// The page's clock in milliseconds (the clock events are stamped with).
double pageNowMs();
// The measured refresh rate of the display the page is on; 0 while unknown.
double pageRefreshHz();
// The address's query ("?adapter=ega&fps=50"), empty when there is none.
std::string pageSearch();

// The page's lasting storage; nothing when the name holds nothing. A test run's is its
// own, in memory: the player's records and settings are never read or written by it.
std::optional<std::string> storageGet(const std::string& name);

// The best times as the page's storage holds them, the 20 bytes of "best" in hex: empty
// when none are stored; nothing when what is stored there cannot be read (the page says
// so, once, and never writes over it).
std::optional<std::string> storedBest();
// Stores these best times (40 hex digits), each mission keeping the lower of this time
// and the one stored now, since another tab may have stored its own meanwhile. Returns
// the times now stored, for the game to take on; nothing when what is stored cannot be
// read, which is then left as it is.
std::optional<std::string> storeBest(const std::string& hex);
// True once after another tab stored best times (the page has merged the game's last
// times into them already); the game then takes on what is stored.
bool bestStoredElsewhere();

// A line for the page's terminal.
void printLine(const std::string& line);
// The program has ended with this code; the page offers another game.
void programEnded(int code);
// True once after the player asked for another game.
bool restartRequested();
// Time spent running the game between two yields to the browser, for the benchmark.
void addBusyMs(double ms);

// Test runs: the picture after a chosen flip, and how the replayed mission ended.
void testShot(int flip, const uint8_t* rgba);
void testResult(const std::string& json);

// Hands the browser the thread for about this long (ASYNCIFY keeps the game's stack).
void yieldMs(int ms);
// Fetches a file of the site into the in-memory file system; false when it failed.
bool fetchFile(const std::string& url, const std::string& path);

}  // namespace zk::web
