// The "demo" reader: any bytes, one ControlByte a frame, fly the attract mode's mission
// until a byte above 63 or a key ends it, and the game is handed back as the title needs
// it (its own keyboard handler in, no key held). The game runs on its own data as the
// build made it.

#include <memory>

#include "fuzz/fuzz_support.h"
#include "game/flow/startup.h"
#include "game/input_sound/keyboard.h"
#include "game/screens/demo.h"
#include "machine/host.h"

namespace {

// A player who presses Space once the recording has run out: the demo ends as it does
// for anyone who walks up to the machine.
class Visitor final : public zk::Host {
  public:
    Visitor(const zk::Game& game, size_t frames) : game_(game), frames_(frames) {}
    void onFlip(zk::Machine& machine, uint16_t) override {
        if (game_.screen != "demo") return;
        if (++flips_ > frames_ + 2 && !pressed_) {
            machine.keyboard.pushScanCode(0x39);
            pressed_ = true;
        }
    }
    size_t flips() const { return flips_; }

  private:
    const zk::Game& game_;
    size_t frames_;
    size_t flips_ = 0;
    bool pressed_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk;
    static const std::vector<std::pair<const char*, std::vector<uint8_t>>> kResident = {
        {"blocks.spr", fuzz::dataFile("blocks.spr")},
        {"ships.spr", fuzz::dataFile("ships.spr")},
        {"kravn.fnt", fuzz::dataFile("kravn.fnt")},
        {"mapl1", fuzz::dataFile("mapl1")},
    };
    Machine machine(MachineConfig{false, "/nonexistent-zandork-fuzz", 0});
    machine.dos.output = [](const std::string&) {};
    for (const auto& [name, bytes] : kResident) machine.dos.provideFile(name, bytes);
    machine.dos.provideFile("demo", fuzz::bytesOf(data, size));
    auto game = std::make_unique<Game>(machine);
    Visitor visitor(*game, size);
    machine.attachHost(&visitor);
    try {
        startUp(*game, {});
        runDemo(*game);
    } catch (const ProgramExit&) {
        std::abort();  // the game's own data is sound, and the demo never ends the program
    }
    machine.attachHost(nullptr);
    fuzz::require(game->keyboard.installed && game->keyboard.controlByte == 0);
    // A frame a byte: the one that reads a byte above 63 is the last.
    size_t quit = 0;
    while (quit < size && data[quit] <= 63) ++quit;
    if (quit < size)
        fuzz::require(visitor.flips() == quit + 1);
    else
        fuzz::require(visitor.flips() > size && visitor.flips() <= size + 4);
    return 0;
}
