#pragma once
// The keyboard controller: scan codes arrive one at a time at port 60h and raise
// IRQ 1; reading the port empties the output buffer so the next code can follow.
// Beside it sits the BIOS keyboard buffer, filled by the BIOS handler when the game's
// own handler is not installed (during the demo).

#include <cstdint>
#include <deque>

namespace zk {

class KeyboardController {
  public:
    // From the host: a set-1 scan code as the keyboard sends it, queued behind the others.
    void pushScanCode(uint8_t code) { incoming_.push_back(code); }
    // True while a code waits in the queue or in the output buffer.
    bool hasIncoming() const { return !incoming_.empty() || full_; }

    // Moves the next code into the output buffer when it is empty; true when a new
    // code is waiting there for the interrupt handler.
    bool loadNext() {
        if (full_ || incoming_.empty()) return false;
        data_ = incoming_.front();
        incoming_.pop_front();
        full_ = true;
        return true;
    }
    // IN 60h without its time: gives the code in the output buffer and empties it.
    uint8_t readData() {
        full_ = false;
        return data_;
    }
    // True while a code sits in the output buffer, not yet read.
    bool outputFull() const { return full_; }

    // The BIOS type-ahead buffer: each entry is scan code << 8 | character. The BIOS
    // handler fills it, the BIOS key services empty it.
    std::deque<uint16_t>& biosBuffer() { return bios_; }

    // A handler pulsed bit 7 of port 61h to acknowledge a code; counted for the tests.
    void noteAcknowledge() { ++acknowledgements_; }
    int acknowledgements() const { return acknowledgements_; }

  private:
    std::deque<uint8_t> incoming_;
    std::deque<uint16_t> bios_;
    uint8_t data_ = 0;
    bool full_ = false;
    int acknowledgements_ = 0;
};

}  // namespace zk
