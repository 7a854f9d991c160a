// The engine tool's command loop: the game's rules and computer player behind a small
// text protocol in the style of the UCI engines for Xiangqi.
#pragma once

#include "game/ComputerPlayer.h"
#include "game/Game.h"
#include "game/GameListener.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Engine coordinates: file letter a..i is file 0..8, the digit counts ranks from Red's back
// rank (digit 0 is the rules' rank 9).
std::string moveToText(MoveWord move);
bool moveFromText(const std::string& text, MoveWord& move);

class UciEngine : public GameListener {
  public:
    static constexpr int DefaultLevel = 4;
    static constexpr int MaxLevel = 8;

    explicit UciEngine(std::FILE* out);
    ~UciEngine() override;

    // Handles one command line; false once the command was "quit".
    bool handle(const std::string& line);
    // Reads another opening book in place of the one found at start; false if unreadable.
    bool readBook(const char* path);

    // What one search found.
    struct SearchResult {
        bool found = false; // false: no move to play (mated, or no legal move)
        MoveWord move;
        int nodes = 0;
        double seconds = 0;    // wall clock
        double cpuSeconds = 0; // processor time of the searching thread
    };
    // Runs the game's computer player at a level on the current position. The position is
    // left as it was; with `printInfo` one info line per finished iteration is written.
    // Speeds are reported per second of processor time, which other work on the machine
    // does not distort.
    SearchResult think(int level, bool printInfo);

    // Sets the position; on a fault nothing changes and `error` says why.
    bool setPosition(const std::string& fen, const std::vector<std::string>& moves,
                     std::string& error);

    // GameListener: the engine has no window; the computer's move is noted, not made.
    bool humanMove(int side) override;
    bool computerMove(int side, int pieceIndex, int toFile, int toRank) override;
    void syncModels() override {}
    void announceWinner(int) override {}
    void showMessage(const char* text) override;
    int maxDepth() override { return searchLevel; }
    bool useBook() override { return ownBook; }
    void pumpMessage() override {}

  private:
    class Searcher;

    void commandPosition(const std::vector<std::string>& words);
    void commandGo(const std::vector<std::string>& words);
    void commandSetOption(const std::vector<std::string>& words);
    void commandDisplay();
    void commandPerft(int depth);
    void commandBench(int level);
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::FILE* out;
    std::unique_ptr<Game> game;
    std::unique_ptr<Searcher> searcher;
    std::unique_ptr<Board> scratch; // where a new position is tried before it is taken
    int searchLevel = DefaultLevel;
    bool ownBook = false;
    bool printingInfo = false;
    bool moveChosen = false;
    MoveWord chosenMove;
};
