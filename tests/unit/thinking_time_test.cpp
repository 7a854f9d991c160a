// The computer's thinking time on a clock, and the search held to a time limit, on a clock
// of the test's own that moves only when it is read.
#include "TestSupport.h"

#include "game/ComputerPlayer.h"
#include "game/ThinkingTime.h"
#include "game/TimeSource.h"

#include <algorithm>
#include <memory>

namespace {

// Every reading is `step` milliseconds after the one before.
class SteppingTime : public TimeSource {
  public:
    long long now = 1000;
    long long step = 1;
    int reads = 0;
    long long nowMillis() override {
        ++reads;
        now += step;
        return now;
    }
};

TEST(ThinkingTimeTest, ASharePlusTheIncrementWellInsideTheClock) {
    const struct {
        long long remaining, increment;
    } clocks[] = {{300000, 0}, {300000, 5000}, {600000, 10000}, {5000, 0},       {1000, 0},
                  {100, 0},    {0, 0},         {50, 2000},      {3600000, 30000}};
    for (const auto& c : clocks) {
        const ThinkingTime t = thinkingTime(c.remaining, c.increment, 100);
        SCOPED_TRACE(testing::Message() << c.remaining << "+" << c.increment);
        EXPECT_GE(t.soft, 0);
        EXPECT_LE(t.soft, t.hard);
        // Even a search that runs to the hard limit leaves time on the clock.
        EXPECT_LE(t.hard, c.remaining / 4 + std::min(c.increment, c.remaining) / 2);
        if (c.remaining > 0) {
            EXPECT_LT(t.hard, c.remaining);
        }
    }
    // Five minutes: some seconds a move, more with an increment, less as the clock runs down.
    const ThinkingTime five = thinkingTime(300000, 0, 150);
    EXPECT_GT(five.soft, 2000);
    EXPECT_LT(five.hard, 30000);
    EXPECT_GT(thinkingTime(300000, 5000, 150).soft, five.soft);
    EXPECT_LT(thinkingTime(60000, 0, 150).soft, five.soft);
    // Near the draw by length the clock is spread over the few moves left.
    EXPECT_GT(thinkingTime(60000, 0, 5).soft, thinkingTime(60000, 0, 150).soft);
}

TEST(ThinkingTimeTest, GamesToTheDrawByLengthNeverRunOutOfTime) {
    // 150 moves a side, each search running to its hard limit and 30 ms past it before it
    // notices, and each move costing `overhead` besides (frames, events, a busy machine):
    // the reserve follows what a move was seen to cost.
    const struct {
        long long start, increment, overhead;
    } clocks[] = {{300000, 0, 0},    {300000, 0, 50},    {300000, 0, 400},    {20000, 0, 0},
                  {20000, 100, 60},  {60000, 0, 150},    {300000, 5000, 400}, {600000, 0, 900},
                  {1800000, 0, 500}, {3600000, 30000, 0}};
    for (const auto& c : clocks) {
        long long remaining = c.start;
        for (int move = 0; move < 150; ++move) {
            const ThinkingTime t =
                thinkingTime(remaining, c.increment, 150 - move, reservePerMove(c.overhead));
            remaining -= c.overhead + t.hard + 30;
            ASSERT_GT(remaining, 0) << c.start << "+" << c.increment << ", " << c.overhead
                                    << " ms a move, move " << move;
            remaining += c.increment;
        }
    }
    // A slow machine keeps more back, within bounds.
    EXPECT_LT(thinkingTime(300000, 0, 150, reservePerMove(400)).soft,
              thinkingTime(300000, 0, 150, reservePerMove(0)).soft);
    EXPECT_EQ(reservePerMove(0), ReservePerMoveMillis);
    EXPECT_EQ(reservePerMove(1000000), MaxReservePerMoveMillis);
    EXPECT_EQ(usableTime(1000, 150, ReservePerMoveMillis), 0);
}

struct LimitFixture : ::testing::Test {
    RecordingListener listener;
    std::unique_ptr<Game> game;
    ComputerPlayer* cp = nullptr;
    SteppingTime time;

    void SetUp() override {
        game.reset(new Game(&listener));
        listener.game = game.get();
        cp = game->computerPlayer;
        setFen(*game, StartFen);
    }
};

TEST_F(LimitFixture, TheLastFinishedIterationsMoveIsPlayed) {
    // Level 8 would search far longer than the limit allows: an iteration starts before the
    // soft limit and is given up at the hard one.
    listener.depth = 8;
    cp->limitTime(time, ThinkingTime{100, 120});
    int score = 0;
    ASSERT_TRUE(cp->think(score));
    const int finished = cp->iteration;
    ASSERT_GE(finished, 1);
    ASSERT_LT(finished, 8);
    const MoveWord move = cp->pv[0][0];
    const int nodes = cp->nodes;
    EXPECT_LE(time.now - 1000, 120 + 5) << "stopped at the hard limit";
    EXPECT_EQ(game->historyCount, 0) << "the position is back as it was";

    // The same search to the finished depth, without a limit, chooses the same move.
    listener.depth = finished;
    ASSERT_TRUE(cp->think(score));
    EXPECT_EQ(cp->pv[0][0], move);
    EXPECT_LT(cp->nodes, nodes) << "the given-up iteration was searched in part";

    // The limit was for that one search: the next one runs to its level.
    const int reads = time.reads;
    listener.depth = 2;
    ASSERT_TRUE(cp->think(score));
    EXPECT_EQ(cp->iteration, 2);
    EXPECT_EQ(time.reads, reads);
}

TEST_F(LimitFixture, NoIterationStartsAfterTheSoftLimit) {
    listener.depth = 8;
    time.step = 0; // the clock stands: only the soft limit, read between iterations, counts
    cp->limitTime(time, ThinkingTime{0, 1000000});
    int score = 0;
    ASSERT_TRUE(cp->think(score));
    EXPECT_EQ(cp->iteration, 1) << "the first iteration always runs, then none";
    EXPECT_GT(cp->pvLength[0], 0);

    // A hard limit already passed still lets the first iteration finish.
    time.step = 1000;
    cp->limitTime(time, ThinkingTime{0, 0});
    ASSERT_TRUE(cp->think(score));
    EXPECT_EQ(cp->iteration, 1);
    EXPECT_GT(cp->pvLength[0], 0);
}

TEST_F(LimitFixture, PlayOnTheClockHandsOverTheLimitedSearchsMove) {
    listener.depth = 8;
    cp->limitTime(time, ThinkingTime{20, 80});
    ASSERT_TRUE(cp->play());
    ASSERT_EQ(listener.computerMoves.size(), 1u);
    EXPECT_EQ(game->historyCount, 1);
}

} // namespace
