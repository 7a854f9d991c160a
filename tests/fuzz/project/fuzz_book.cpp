// Fuzzes the opening book reader and its look-ups: any file content is read into the table,
// then a few positions are looked up with either side to move. Whatever the records say, a
// move handed over must be one the rules accept in that position.
#include "ai/OpeningBook.h"
#include "game/Game.h"
#include "rules/Fen.h"
#include "rules/Legality.h"

#include <cstdio>
#include <cstdlib>

namespace {

class NullListener : public GameListener {
  public:
    bool humanMove(int) override { return false; }
    bool computerMove(int, int, int, int) override { return true; }
    void syncModels() override {}
    void announceWinner(int) override {}
    void showMessage(const char*) override {}
    int maxDepth() override { return 1; }
    bool useBook() override { return true; }
    void pumpMessage() override {}
};

const char* const Positions[] = {
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1",
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1",
    "rnbakab1r/9/1c4nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR w - - 0 2",
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 0 1",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static NullListener listener;
    static Game* game = [] {
        std::freopen("/dev/null", "w", stdout); // one line per look-up would flood the log
        return new Game(&listener);
    }();
    static OpeningBook* book = new OpeningBook();

    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    book->readBook(file);
    std::fclose(file);

    int used = 0;
    for (int i = 0; i < book->capacity; ++i) {
        if (book->entries[i].used > 1) std::abort();
        used += book->entries[i].used;
    }
    if (used > int(size / sizeof(BookEntry))) std::abort();

    for (const char* fen : Positions) {
        if (!setPositionFromFen(*game, fen, nullptr)) std::abort();
        PositionSnapshot before;
        game->takeSnapshot(before);
        const int count = game->historyCount;
        MoveWord move;
        const bool found = book->findMove(*game, move);
        PositionSnapshot after;
        game->takeSnapshot(after);
        if (!(before == after) || game->historyCount != count) std::abort();
        if (!found) continue;
        if ((move.word >> 16) != 0) std::abort();
        if (!isLegalMove(*game, move)) std::abort();
    }
    return 0;
}
