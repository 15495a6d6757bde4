/*
 * Joins the C++ side to the page's JavaScript: small EM_JS functions call Module.zkPage, and the
 * functions in zk::web wrap them in C++ types. Pictures and samples go out as views of the
 * program's memory, and input comes in as a flat array of doubles. Text results arrive as
 * allocated C strings that taken() copies and frees. yieldMs and fetchFile differ in calling
 * Emscripten directly, and both suspend the program while the browser works.
 */
#include "hosts/web/web_bridge.h"

#include <emscripten.h>

#include <cstdlib>
#include <fstream>

// Each call goes to Module.zkPage. Strings come back allocated with _malloc, freed here.

// clang-format off
EM_JS(void, zk_present, (const uint8_t* rgba), {
    Module.zkPage.present(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4));
});
// HEAP16 is indexed in 16-bit units, so the byte address is halved: 4096 becomes index 2048. The
// subarray is a view, not a copy, and the page must take what it needs before returning.
EM_JS(void, zk_play_audio, (const int16_t* samples, int count), {
    Module.zkPage.audio(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
// Each event is four doubles in a row, so the array length over four gives the number of events,
// and an incomplete last one is dropped. The shift by 3 turns a byte address into an index of
// 8-byte doubles.
EM_JS(int, zk_take_input, (double* out, int max), {
    const events = Module.zkPage.takeInput(max);
    const n = Math.min(max, Math.floor(events.length / 4));
    for (let i = 0; i < n * 4; ++i) HEAPF64[(out >> 3) + i] = events[i];
    return n;
});
EM_JS(int, zk_page_hidden, (), { return Module.zkPage.hidden() ? 1 : 0; });
EM_JS(int, zk_page_holds, (), { return Module.zkPage.holds() ? 1 : 0; });
// An undefined or NaN rate becomes 0, which stands for unknown.
EM_JS(double, zk_refresh_hz, (), { return Module.zkPage.refreshHz() || 0; });
EM_JS(char*, zk_search, (), {
    const s = Module.zkPage.search() || "";
    const n = lengthBytesUTF8(s) + 1;
    const p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});
// A missing value returns a null pointer, while a stored empty string returns one zero byte. The
// caller can tell the two apart, so this must not be shortened to a plain truth test.
EM_JS(char*, zk_storage_get, (const char* name), {
    const v = Module.zkPage.storageGet(UTF8ToString(name));
    if (v === null || v === undefined) return 0;
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
EM_JS(char*, zk_stored_best, (), {
    const v = Module.zkPage.storedBest();
    if (v === null || v === undefined) return 0;
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
// The reply is the text the page hands back, which may differ from the one sent. Null means there
// is none to take on.
EM_JS(char*, zk_store_best, (const char* hex), {
    const v = Module.zkPage.storeBest(UTF8ToString(hex));
    if (v === null || v === undefined) return 0;
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
EM_JS(int, zk_best_stored_elsewhere, (), { return Module.zkPage.bestStoredElsewhere() ? 1 : 0; });
EM_JS(void, zk_print, (const char* line), { Module.zkPage.print(UTF8ToString(line)); });
EM_JS(void, zk_ended, (int code), { Module.zkPage.ended(code); });
EM_JS(int, zk_restart_requested, (), { return Module.zkPage.restartRequested() ? 1 : 0; });
// Adds to a running total on the page, starting from 0 when none is there yet.
EM_JS(void, zk_busy, (double ms), { Module.zkPage.busyMs = (Module.zkPage.busyMs || 0) + ms; });
EM_JS(void, zk_test_shot, (int flip, const uint8_t* rgba), {
    Module.zkPage.testShot(flip, HEAPU8.subarray(rgba, rgba + 320 * 200 * 4));
});
EM_JS(void, zk_test_result, (const char* json), { Module.zkPage.testResult(UTF8ToString(json)); });
// clang-format on

namespace zk::web {

namespace {

// Takes ownership of `p`: the text is copied before the free, and null becomes nullopt. Each
// pointer may be passed here only once.
std::optional<std::string> taken(char* p) {
    if (!p) return std::nullopt;
    std::string s(p);
    std::free(p);
    return s;
}

}  // namespace

void present(const uint8_t* rgba) {
    zk_present(rgba);
}

void playAudio(const int16_t* samples, size_t count) {
    if (count) zk_play_audio(samples, static_cast<int>(count));
}

std::vector<PageEvent> takeInput() {
    constexpr int kMost = 256;
    // Room for 256 events of four doubles, 8192 bytes on the stack. The limit goes to the page
    // along with the buffer, and the script never writes past it.
    double raw[kMost * 4];
    const int n = zk_take_input(raw, kMost);
    std::vector<PageEvent> events;
    events.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double* e = raw + 4 * i;
        PageEvent event;
        // The order kind, index, value, time stamp is an agreement with the page, and the kind
        // numbers must match PageEvent::Kind.
        event.kind = static_cast<PageEvent::Kind>(static_cast<int>(e[0]));
        event.index = static_cast<int>(e[1]);
        event.value = e[2];
        event.timeMs = e[3];
        events.push_back(event);
    }
    return events;
}

bool pageHidden() {
    return zk_page_hidden() != 0;
}

bool pageHoldsGame() {
    return zk_page_holds() != 0;
}

double pageNowMs() {
    return emscripten_get_now();
}

double pageRefreshHz() {
    return zk_refresh_hz();
}

std::string pageSearch() {
    return taken(zk_search()).value_or("");
}

std::optional<std::string> storageGet(const std::string& name) {
    return taken(zk_storage_get(name.c_str()));
}

std::optional<std::string> storedBest() {
    return taken(zk_stored_best());
}

std::optional<std::string> storeBest(const std::string& hex) {
    return taken(zk_store_best(hex.c_str()));
}

bool bestStoredElsewhere() {
    return zk_best_stored_elsewhere() != 0;
}

void printLine(const std::string& line) {
    zk_print(line.c_str());
}

void programEnded(int code) {
    zk_ended(code);
}

bool restartRequested() {
    return zk_restart_requested() != 0;
}

void addBusyMs(double ms) {
    zk_busy(ms);
}

void testShot(int flip, const uint8_t* rgba) {
    zk_test_shot(flip, rgba);
}

void testResult(const std::string& json) {
    zk_test_result(json.c_str());
}

void yieldMs(int ms) {
    // A negative wait is raised to 0, because as unsigned -1 would mean 4294967295 ms, about 49
    // days. A wait of 0 still lets the browser run.
    emscripten_sleep(static_cast<unsigned>(ms < 0 ? 0 : ms));
}

bool fetchFile(const std::string& url, const std::string& path) {
    void* data = nullptr;
    int size = 0;
    int failed = 0;
    // Returns only when the download has finished or failed. The buffer it hands over belongs to
    // this function, hence the free below.
    emscripten_wget_data(url.c_str(), &data, &size, &failed);
    if (failed || !data) return false;
    // Replaces whatever an earlier fetch left at this path. If the file cannot be opened, the
    // stream stays failed and the result is false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), size);
    std::free(data);
    return static_cast<bool>(out);
}

}  // namespace zk::web
