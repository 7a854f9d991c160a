// Fuzzes the game-file reader with arbitrary text: PGN, FEN lines and move lists in every
// notation and encoding. It must never read or write out of bounds, and every game it reads
// must replay from its start position.
#include "rules/Board.h"
#include "rules/Fen.h"
#include "rules/Legality.h"
#include "rules/Pgn.h"
#include "rules/TextStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TextStream in;
    in.openText(std::string(reinterpret_cast<const char*>(data), size));
    GameTextReader reader(in);
    GameText text;
    static Board board;
    for (int games = 0; games < 50 && reader.next(&text); ++games) {
        GameRecord record;
        GameFault fault;
        readGame(text, record, fault, 400);
        if (fault.kind == GameFault::None && record.moves.size() != text.moves.size()) std::abort();
        board.reset();
        if (!record.startFen.empty() && !setPositionFromFen(board, record.startFen, nullptr))
            std::abort();
        board.repetitionCheck = false;
        for (MoveWord m : record.moves)
            if (!playIfLegal(board, m)) std::abort();
        // What is read is written and read back as the same moves.
        TextStream again;
        again.openText(writePgn(record, Notation::Wxf));
        GameTextReader second(again);
        GameText words;
        GameRecord back;
        if (!second.next(&words) || !readGame(words, back, fault, 400) ||
            back.moves != record.moves)
            std::abort();
    }
    return 0;
}
