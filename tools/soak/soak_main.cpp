// zandork-soak: the game left running for an hour of emulated time (attract mode, then
// whole games flown by the autopilot), with its memory sampled. Exit 0 when nothing was
// found, 1 on a finding, 2 on a bad command line.

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/run/standard_streams.h"
#include "tools/soak/soak.h"

namespace {

// The defaults quoted here are plain text: 60, 10 and 4096 repeat the initial values in
// SoakOptions and 1 repeats sampleMinutes in main, so a changed default has to be changed in both
// places.
const char* kUsage =
    "usage: zandork-soak [options]\n"
    "  --data DIR            the game's files (default: current directory); \"best\" is\n"
    "                        not touched, the soak keeps its own in memory\n"
    "  --minutes N           emulated minutes in all (default 60)\n"
    "  --attract-minutes N   of which the attract mode, no key pressed (default 10)\n"
    "  --sample-minutes N    emulated minutes between memory samples (default 1)\n"
    "  --light               a shorter look-ahead for the autopilot: quicker, and it\n"
    "                        loses more ships\n"
    "  --threads N           search threads (default: one per core)\n"
    "  --allowed-growth-kb N growth of the peak resident size after the first mission\n"
    "                        that still passes (default 4096)\n";

// Accepts whole numbers from 0 to 100,000,000, zero included, and writes out only on success. The
// test of *end refuses trailing characters, so "10x" fails, and the empty string is refused
// separately because strtoll stops at once on its terminator. A number too large for long long
// comes back clamped to the largest value, which the upper bound then refuses.
bool positive(const std::string& text, int64_t& out) {
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 0 || v > 100'000'000) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    zk::keepStandardStreamsOpen();
    const std::vector<std::string> args(argv + 1, argv + argc);
    zk::soak::SoakOptions options;
    int64_t sampleMinutes = 1;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // Options without a value are handled before the check for a following argument, so
        // --light may stand last on the line.
        if (a == "--light") {
            options.search.horizon = 30;
            options.search.holdLengths = {10};
            continue;
        }
        if (i + 1 >= args.size()) {
            std::cerr << "zandork-soak: " << a << " needs a value\n" << kUsage;
            return 2;
        }
        // Steps i past the value, so the loop does not read it as an option of its own.
        const std::string& value = args[++i];
        int64_t n = 0;
        // Taken before the numeric check, since a directory is free text; the options below all
        // need a number.
        if (a == "--data") {
            options.dataDir = value;
            continue;
        }
        if (!positive(value, n)) {
            std::cerr << "zandork-soak: " << a << ": not a number: " << value << "\n";
            return 2;
        }
        if (a == "--minutes") {
            // The bound in positive() keeps this product small enough: 100,000,000 minutes is
            // 6,000,000,000,000 ms, well inside 64 bits.
            options.totalMs = n * 60'000;
        } else if (a == "--attract-minutes") {
            options.attractMs = n * 60'000;
        } else if (a == "--sample-minutes" && n > 0) {
            // A zero interval fails the condition above and falls through to the last branch,
            // which reports a bad value.
            sampleMinutes = n;
        } else if (a == "--threads") {
            options.search.threads = static_cast<int>(n);
        } else if (a == "--allowed-growth-kb") {
            options.allowedGrowthKb = n;
        } else {
            std::cerr << "zandork-soak: unknown option or bad value: " << a << "\n" << kUsage;
            return 2;
        }
    }
    options.sampleEveryMs = sampleMinutes * 60'000;

    std::cout << zk::soak::sampleHeading() << "\n";
    zk::soak::SoakReport report;
    try {
        // std::endl flushes each row, so the table can be followed while a long soak is still
        // running.
        report = zk::soak::runSoak(options, [](const zk::soak::SoakSample& s) {
            std::cout << zk::soak::describeSample(s) << std::endl;
        });
    } catch (const std::exception& e) {
        std::cerr << "zandork-soak: " << e.what() << "\n";
        return 1;
    }
    // back() needs at least one sample; runSoak's report has one taken at the end.
    std::cout << "peak resident size after the first mission " << report.warmPeakKb
              << " kB, at the end " << report.samples.back().peakResidentKb << " kB\n";
    for (const std::string& f : report.findings) std::cout << "FINDING: " << f << "\n";
    if (report.passed()) std::cout << "no finding\n";
    return report.passed() ? 0 : 1;
}
