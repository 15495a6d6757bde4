#pragma once
// The page's test runs (?test=1&mission=N&replay=URL&shots=F1,F2&fps=0): the address read
// as the headless runner reads its command line, and what the run says about it named
// as the player wrote it, never by the page's own files.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kit/run/tap.h"

namespace zk::web {

using Query = std::map<std::string, std::string>;

// What a test run plays: a mission alone, and the recording replayed on it.
struct TestRun {
    int mission = 0;
    std::string replayPath;
};

// Sets `run` as the address asks (mission= from 1 to 10; replay= fetched into `file`).
// Empty when the run can start; otherwise what is wrong, as "mission=257 in the address:
// wants a mission from 1 to 10".
std::string prepareReplay(const Query& query, const std::string& file, TestRun& run);

// A runner's message about the recording it read from `file`, naming it by the address
// given instead; any other message as it is.
std::string aboutTheAddress(const std::string& message, const std::string& file,
                            const Query& query);

// The flips of "shots=F1,F2"; items that are no flip number are left out.
std::vector<int> flipList(const std::string& text);

// The picture after each of the listed flips, handed to the page.
class TestShotTap final : public Tap {
  public:
    explicit TestShotTap(std::vector<int> flips);
    void onRefresh(Runner& runner) override;

  private:
    std::vector<int> flips_;  // sorted; taken ones are removed
    std::vector<uint32_t> picture_;
    std::vector<uint8_t> rgba_;
};

// `s` as a JSON string, quotes included.
std::string jsonString(std::string_view s);

}  // namespace zk::web
