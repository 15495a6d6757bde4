#pragma once
// A program started with standard input, output or error closed would hand their
// numbers to the next files it opens, and its messages would land inside a trace or a
// recording. Each program of ours opens them on /dev/null first.

namespace zk {

// Call first thing in main.
void keepStandardStreamsOpen();

}  // namespace zk
