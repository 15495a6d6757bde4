#pragma once
// The 256-colour title picture of the VGA path: its packed pixels, its colours and
// the row-by-row reveal.

namespace zk {

struct Game;

void unpackIntro(Game& game);
void loadIntroPalette(Game& game);
void revealPicture(Game& game);

}  // namespace zk
