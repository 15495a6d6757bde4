#include "game/display/video.h"

#include "game/state/game.h"
#include "machine/costs.h"

namespace zk {

void setDisplayStart(Game& game, uint16_t offset) {
    Machine& m = game.machine;
    (void)m.biosDataWord(0x63);  // the CRT controller's port, 3D4h on colour adapters
    m.disableInterrupts();
    m.vga.crtcWrite(0x0C, static_cast<uint8_t>(offset >> 8));
    m.vga.crtcWrite(0x0D, static_cast<uint8_t>(offset & 0xFF));
    m.enableInterrupts();
}

void waitRetrace(Game& game) {
    Vga& vga = game.machine.vga;
    // Never return in the middle of a retrace: wait for it to end, then to begin.
    (void)vga.pollInputStatusWhile(0x08, 0x08);
    (void)vga.pollInputStatusWhile(0x08, 0x00);
}

void copyBackground(Game& game, uint16_t source) {
    Vga& vga = game.machine.vga;
    vga.setMapMask(0x0F);
    vga.setGraphicsMode(0x01);  // write mode 1: each write stores the four latches
    // One read and one write a byte, forward: the latches carry all four planes.
    vga.latchCopy(source, game.display.drawPage, kPlayAreaBytes);
    vga.setGraphicsMode(0x00);
}

void setDacEntry(Game& game, uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    if (game.display.egaOnly) {
        // No DAC to write, but the caller has worked the colour out all the same (the
        // title's fade): the time the model books on each component written to a DAC.
        game.machine.spend(3 * costs::kDacComponentNs);
        return;
    }
    Machine& m = game.machine;
    m.disableInterrupts();
    m.vga.dacWriteIndex(index);
    m.vga.dacWriteData(red);
    m.vga.dacWriteData(green);
    m.vga.dacWriteData(blue);
    m.enableInterrupts();
}

void setEgaPaletteRegister(Game& game, uint8_t reg, uint8_t value) {
    Machine& m = game.machine;
    m.disableInterrupts();
    m.vga.biosSetPaletteRegister(reg, value);
    m.enableInterrupts();
}

namespace {

// Set/reset colour 0 in every plane replaces whatever is written.
void clearRange(Game& game, uint16_t start, uint32_t count) {
    Vga& vga = game.machine.vga;
    vga.setSetReset(0);
    vga.setEnableSetReset(0x0F);
    for (uint32_t i = 0; i < count; ++i) vga.write(static_cast<uint16_t>(start + i), 0);
    vga.setEnableSetReset(0x00);
}

}  // namespace

void clearPlayArea(Game& game, uint16_t offset) {
    clearRange(game, offset, kPlayAreaBytes);
}

void clearBackgroundStore(Game& game) {
    clearRange(game, kPictureScratch, 48000);
}

void drawFramedBox(Game& game, int16_t xByte, int16_t yTop, int16_t widthBytes, int16_t yBottom,
                   uint8_t frameColour, uint8_t fillColour) {
    Vga& vga = game.machine.vga;
    auto touch = [&](int32_t offset) {
        uint16_t at = static_cast<uint16_t>(offset);
        (void)vga.read(at);  // loads the latches: only the bit-masked pixels change
        vga.write(at, 0);
    };
    vga.setEnableSetReset(0x0F);
    for (int32_t y = yTop; y <= yBottom; ++y) {
        int32_t row = game.display.drawPage + 40 * y;
        uint8_t rowColour = (y == yTop || y == yBottom) ? frameColour : fillColour;
        vga.setSetReset(frameColour);
        vga.setBitMask(0x80);
        touch(row + xByte);
        vga.setBitMask(0x01);
        touch(row + xByte + widthBytes);
        vga.setSetReset(rowColour);
        vga.setBitMask(0x7F);
        touch(row + xByte);
        vga.setBitMask(0xFE);
        touch(row + xByte + widthBytes);
        vga.setBitMask(0xFF);
        for (int32_t i = 1; i < widthBytes; ++i) touch(row + xByte + i);
    }
    vga.setEnableSetReset(0x00);
}

}  // namespace zk
