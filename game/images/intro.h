#pragma once
// The 256-colour title picture of the VGA path: its packed pixels, its colours and
// the row-by-row reveal.

namespace zk {

struct Game;

void unpackIntro(Game& game);
void loadIntroPalette(Game& game);
void revealPicture(Game& game);
// One step of the reveal: picture rows 0, i, 2i, ... drawn on neighbouring screen rows
// ending at row 201 - i, the first of them blanked again. revealPicture runs i = 200..1.
void revealStep(Game& game, int i);

}  // namespace zk
