// The one game: the board plus the players, the opening book and the flags of a running game.
#pragma once

#include "game/GameListener.h"
#include "game/GameResult.h"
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
    // How the game ended (None while it goes on) and who won (-1 for a draw).
    GameResult result;
    int winner;
    bool paused;
    int redoCount;
    char fileName[FileNameSize];
    // Moves were made since the game was last saved, loaded or started.
    bool unsavedMoves;
    // Whether a load first keeps a game with unsaved moves in PreviousGameFile (the window
    // turns this on; off, a load simply replaces the game).
    bool keepUnsavedGames;

    // Where a game with unsaved moves goes before a command discards it: the working folder.
    static constexpr const char* PreviousGameFile = "previous.qdr";
    static constexpr const char* PreviousGameKept = "The previous game was kept in 'previous.qdr'";
    static constexpr const char* PreviousGameNotKept =
        "The previous game could not be kept in 'previous.qdr'";

    explicit Game(GameListener* listener);
    ~Game() override;

    // One idle cycle: ask the player of the side to move, then judge the position.
    void takeTurn();
    // gameOver = the side to move has no move that makeMove accepts.
    void checkGameOver();
    // Pause exactly when Red is played by the computer.
    void updatePaused();
    // Ends the game with `result` and tells the listener: announceWinner for a win, the
    // result's message for a draw.
    void finish(GameResult result, int winner);
    // The result's message, or "" while the game goes on.
    void resultMessage(char* text, size_t size) const;

    // Game record and replay.
    void newGame();
    void back();
    void forward();

    // Saved games: four-character move words (SavedGame.cpp, with the file format).
    bool saveGame(const char* path);
    // A file that fails before its first move leaves the game as it was.
    bool loadGame(const char* path);

    enum class Keeping { NothingToKeep, Kept, Failed };
    // Writes a game with unsaved moves (taken-back moves included) to PreviousGameFile.
    // After Failed the moves count as seen: the player has been told, and a repeated
    // command goes ahead.
    Keeping keepUnsavedGame();

  private:
    bool writeRecordFile(const char* path, int count) const;
};
