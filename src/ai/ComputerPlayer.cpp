// Provisional: replaced by the search.
#include "ai/ComputerPlayer.h"

#include "rules/Game.h"

ComputerPlayer::ComputerPlayer(Game* game_)
    : Player(ComputerKind, game_), maxIteration(0), iteration(0), nodes(0), ply(0), moveStack(),
      firstMove(), lastMove(), pv(), pvLength(), followPv(false), historyScores() {}

bool ComputerPlayer::play() {
    return false;
}
int ComputerPlayer::search(int, int, int) {
    return 0;
}
int ComputerPlayer::quiesce(int, int) {
    return 0;
}
void ComputerPlayer::collectMoves() {}
void ComputerPlayer::collectCaptures() {}
void ComputerPlayer::pickMove(int) {}
void ComputerPlayer::sortPv() {}
void ComputerPlayer::reportProgress(int) {}
