/*
 * Reads what a test run should play from the parsed address, takes pictures at chosen flips, and
 * quotes text for JSON. prepareReplay has to succeed before its TestRun is used; aboutTheAddress
 * later swaps the local file name in a message for the address the player gave. TestShotTap works
 * through its list of flips as the runner refreshes, handing each picture to the page.
 */
#include "hosts/web/test_run.h"

#include <algorithm>

#include "hosts/web/page_port.h"
#include "hosts/web/url_query.h"
#include "hosts/web/web_bridge.h"
#include "kit/run/runner.h"
#include "kit/run/text.h"

namespace zk::web {

std::string prepareReplay(const Query& query, const std::string& file, TestRun& run) {
    if (const auto mission = query.find("mission"); mission != query.end()) {
        int n = 0;
        // The number is parsed into a local first, so a refused value leaves run.mission
        // untouched.
        if (!text::parseNumber(mission->second, n) || n < 1 || n > 10)
            return inTheAddress("mission", mission->second) + ": wants a mission from 1 to 10";
        run.mission = n;
    }
    const auto recording = query.find("replay");
    if (recording == query.end()) return {};
    const std::string named = inTheAddress("replay", recording->second, text::kShownNameBytes);
    if (run.mission == 0) return named + ": needs mission= too: a recording belongs to one mission";
    if (!fetchFile(recording->second, file)) return named + ": cannot be fetched";
    // Set only once the file is in place, so a failed fetch leaves the path as it was.
    run.replayPath = file;
    return {};
}

std::string aboutTheAddress(const std::string& message, const std::string& file,
                            const Query& query) {
    const auto recording = query.find("replay");
    // Only a message that begins with the file name is rewritten: with file "r.bin", "r.bin: too
    // short" keeps ": too short" behind the new name.
    if (recording == query.end() || message.compare(0, file.size(), file) != 0) return message;
    return inTheAddress("replay", recording->second, text::kShownNameBytes) +
           message.substr(file.size());
}

std::vector<int> flipList(const std::string& text) {
    std::vector<int> flips;
    size_t at = 0;
    // After a trailing comma `at` equals the size; substr still accepts that and gives an empty
    // item, and the missing comma then ends the loop.
    while (at <= text.size()) {
        const size_t comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? comma : comma - at);
        int flip = 0;
        if (text::parseNumber(item, flip) && flip >= 0) flips.push_back(flip);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return flips;
}

TestShotTap::TestShotTap(std::vector<int> flips)
    : flips_(std::move(flips)), picture_(320 * 200), rgba_(320 * 200 * 4, 255) {
    // onRefresh looks only at the front, so the lowest flip must come first.
    std::sort(flips_.begin(), flips_.end());
}

void TestShotTap::onRefresh(Runner& runner) {
    // The picture after flip N is the one the first refresh after it shows, as the
    // headless runner takes it.
    if (flips_.empty() || flips_.front() > runner.flips()) return;
    runner.machine().vga.renderDisplayed(picture_.data());
    toRgba(picture_.data(), rgba_.data());
    // One refresh can settle several flips: with 3 and 4 listed and the runner at 5, both get this
    // same picture.
    while (!flips_.empty() && flips_.front() <= runner.flips()) {
        testShot(flips_.front(), rgba_.data());
        flips_.erase(flips_.begin());
    }
}

std::string jsonString(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace zk::web
