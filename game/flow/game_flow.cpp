/*
 * Nests two loops over the shared counters: the outer one shows the title, the inner one plays
 * missions in turn until a lost game or a won last mission breaks back out to the title.
 */
#include "game/flow/game_flow.h"

#include "game/input_sound/sound.h"
#include "game/screens/final_screen.h"
#include "game/screens/game_over_screen.h"
#include "game/screens/mission_banner.h"
#include "game/screens/mission_complete_screen.h"
#include "game/screens/mission_play.h"
#include "game/screens/title_screen.h"
#include "game/state/game.h"

namespace zk {

void gameFlow(Game& game) {
    Counters& c = game.counters;
    for (;;) {
        titleScreen(game);
        for (;;) {
            startMission(game, c.mission);
            missionBanner(game, c.mission);
            game.sound.musicMode = kMusicTuneB;
            applySoundSetting(game);
            game.screen = "play";
            game.playFrameNumber = 0;
            if (game.observer) game.observer->onMissionStart(game);
            // The test comes last, so a mission runs at least one frame.
            do {
                playFrame(game);
            } while (missionGoesOn(game));
            game.playFrameNumber = -1;
            if (game.observer) game.observer->onMissionEnd(game);
            // Tested before the completion screen, so a mission that ends with no ships left
            // counts as lost.
            if (c.ships <= 0) {
                gameOverScreen(game);
                break;
            }
            missionCompleteScreen(game);
            if (c.mission > c.lastMission) {
                finalScreen(game);
                break;
            }
        }
    }
}

}  // namespace zk
