#pragma once
// The map of video memory in the 16-colour planar mode, page flips and the handful of
// register-level operations every screen uses.

#include <cstdint>

namespace zk {

struct Game;

inline constexpr uint16_t kPage0 = 0;
inline constexpr uint16_t kPage1 = 8000;
inline constexpr uint16_t kPictureScratch = 16000;
inline constexpr uint16_t kBackgroundStore = 20000;
inline constexpr uint16_t kBytesPerLine = 40;
inline constexpr uint16_t kPlayAreaBytes = 6000;  // lines 0..149
inline constexpr int kPlayAreaLines = 150;

struct DisplayState {
    uint16_t drawPage = 0;      // where every drawing operation writes
    uint8_t egaOnly = 0;        // 1 on an EGA: no DAC, nothing fades
    uint16_t shadowColour = 0;  // low four bits: the colour of silhouettes
};

void setVideoMode(Game& game, uint8_t mode);
void setDisplayStart(Game& game, uint16_t offset);
void waitRetrace(Game& game);
void copyBackground(Game& game, uint16_t source);
void setEgaPaletteRegister(Game& game, uint8_t reg, uint8_t value);
void setDacEntry(Game& game, uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void clearPlayArea(Game& game, uint16_t offset);
void clearBackgroundStore(Game& game);
void drawFramedBox(Game& game, int16_t xByte, int16_t yTop, int16_t widthBytes, int16_t yBottom,
                   uint8_t frameColour, uint8_t fillColour);

}  // namespace zk
