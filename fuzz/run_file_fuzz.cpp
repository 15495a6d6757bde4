// The run reader, for files and links: any bytes are a run or a fault naming the file
// (or the link); a run read writes and reads back the same, as a file and as a link. A run that
// reads is played on the game's data too: the start state the reader let through must be one the
// game copes with.

#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "kit/runs/run_file.h"
#include "kit/runs/run_verify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk;
    const std::span<const uint8_t> bytes(data, size);
    std::string error;
    const auto run = parseRun(bytes, "fuzz.run", &error);
    if (!run) {
        fuzz::require(error.rfind("fuzz.run: ", 0) == 0);
    } else {
        fuzz::require(parseRun(encodeRun(*run), "again") == run);
        const auto fromLink = parseRunLink(runLink(*run));
        fuzz::require(fromLink && *fromLink == *run);
        if (run->controls.size() < 4000) verifyRun(*run, ZANDORK_FUZZ_DATA);
    }
    const auto linked =
        parseRunLink(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    fuzz::require(linked || error.rfind("the link: ", 0) == 0);
    return 0;
}
