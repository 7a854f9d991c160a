// The one game: the board plus the players, the opening book and the flags of a running game.
#pragma once

#include "game/GameListener.h"
#include "game/Player.h"
#include "rules/Board.h"

class OpeningBook;
class HumanPlayer;
class ComputerPlayer;

class Game : public Board {
  public:
    static constexpr int FileNameSize = 256;
    static constexpr int DrawMoveCount = 300; // the game is drawn once the record holds more

    GameListener* listener;
    OpeningBook* book;
    HumanPlayer* humanPlayer;
    ComputerPlayer* computerPlayer;
    Player* players[2];
    bool gameOver;
    bool paused;
    int redoCount;
    char fileName[FileNameSize];

    explicit Game(GameListener* listener);
    ~Game() override;

    // One idle cycle: ask the player of the side to move, then judge the position.
    void takeTurn();
    // gameOver = the side to move has no move that makeMove accepts.
    void checkGameOver();
    // Pause exactly when Red is played by the computer.
    void updatePaused();

    // Game record and replay.
    void newGame();
    void back();
    void forward();

    // Saved games: four-character move words (SavedGame.cpp, with the file format).
    bool saveGame(const char* path);
    bool loadGame(const char* path);
};
