#include "Tuner.h"
#include "WeightFile.h"

#include "ai/MasterEvaluation.h"
#include "rules/Board.h"
#include "rules/Fen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Case {
    const char* fen;
    double result; // for Red
};

// Whole armies, a chariot or a horse up or down, with either side to move, and endgames.
const Case Cases[] = {
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", 0.5},
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1", 0.5},
    {"1nbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", 1},
    {"1nbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1", 1},
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/1NBAKABNR w - - 0 1", 0},
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/1NBAKABNR b - - 0 1", 0},
    {"r1bakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", 1},
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/R1BAKABNR b - - 0 1", 0},
    {"r1bakab1r/9/1c2n2c1/p1p1p1p1p/9/2P6/P3P1P1P/1C2C1N2/9/RNBAKAB1R b - - 0 1", 0.5},
    {"3k5/9/9/9/9/9/9/9/4R4/4K4 w - - 0 1", 1},
    {"3k5/9/9/9/9/9/9/9/4R4/4K4 b - - 0 1", 1},
    {"3ak4/4a4/9/9/9/9/9/9/9/4K4 w - - 0 1", 0.5},
};

std::string temporaryPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + std::to_string(::getpid());
}

Tuner fixedSet() {
    Tuner tuner;
    for (const Case& c : Cases) {
        std::string error;
        EXPECT_TRUE(tuner.addPosition(c.fen, c.result, 0, &error)) << c.fen << ": " << error;
    }
    return tuner;
}

} // namespace

// The tuner's linear model is the engine's evaluation: the same terms, the same blend.
TEST(Tuner, ModelMatchesTheEngineEvaluation) {
    const Tuner tuner = fixedSet();
    const Tuner::Weights weights = Tuner::fromTable(MasterWeights);
    ASSERT_EQ(tuner.size(), std::size(Cases));
    for (size_t i = 0; i < tuner.size(); ++i) {
        Board board;
        ASSERT_TRUE(setPositionFromFen(board, Cases[i].fen, nullptr));
        const int engine = MasterEvaluation(board).evaluate();
        const int red = board.sideToMove == Red ? engine : -engine;
        // The engine rounds the blend toward zero.
        EXPECT_NEAR(tuner.evaluate(i, weights), red, 1.0) << Cases[i].fen;
    }
    // A chariot up is worth a lot more than nothing; the start is nearly level.
    EXPECT_GT(tuner.evaluate(2, weights), 500);
    EXPECT_LT(std::abs(tuner.evaluate(0, weights)), 50);
}

// From a chariot valued like a soldier, each step lowers the error, and tuning raises it.
TEST(Tuner, StepsLowerTheErrorOnAFixedSet) {
    Tuner tuner = fixedSet();
    Tuner::Weights weights = Tuner::fromTable(MasterWeights);
    const int chariot = 2 * (MasterTerm::Material + PieceType::Chariot);
    weights[chariot] = weights[chariot + 1] = 100;
    const double k = tuner.fitScale(weights);
    EXPECT_GT(k, 0.0001);
    EXPECT_LT(k, 0.05);
    const double start = tuner.error(weights, k);
    double before = start;
    for (int step = 0; step < 5; ++step) {
        tuner.train(weights, k, 1, 0.5);
        const double after = tuner.error(weights, k);
        EXPECT_LT(after, before) << "step " << step;
        before = after;
    }
    tuner.train(weights, k, 100, 2.0);
    EXPECT_LT(tuner.error(weights, k), start * 0.7);
    EXPECT_GT(weights[chariot], 115);
    EXPECT_GT(weights[chariot + 1], 115);
    // The king's material never moves: it is on the board in every position.
    EXPECT_EQ(weights[2 * MasterTerm::Material], 0);
}

// Blended targets lie between the result and the reference curve's view of the score.
TEST(Tuner, BlendedTargetsFollowTheReference) {
    Tuner tuner;
    const char* start = Cases[0].fen;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(tuner.addPosition(start, 1, 300, nullptr));
        ASSERT_TRUE(tuner.addPosition(start, 0, -300, nullptr));
    }
    EXPECT_FALSE(tuner.addPosition("not a position", 1, 0, nullptr));
    const double k = tuner.blendTargets(0.5);
    // The reference predicts every result: the steepest curve tried fits best.
    EXPECT_GT(k, 0.01);
}

// The weights file the engine is built from reads back as the table compiled in, and any
// table written reads back unchanged; broken tables are refused.
TEST(WeightFile, ReadsWhatItWrites) {
    MasterWeight read[MasterTerm::Count];
    std::string error;
    ASSERT_TRUE(
        readWeightFile(std::string(QUENDAR_SOURCE_DIR) + "/src/ai/MasterWeights.cpp", read, &error))
        << error;
    for (int t = 0; t < MasterTerm::Count; ++t) {
        EXPECT_EQ(read[t].mg, MasterWeights[t].mg) << t;
        EXPECT_EQ(read[t].eg, MasterWeights[t].eg) << t;
    }

    MasterWeight changed[MasterTerm::Count];
    for (int t = 0; t < MasterTerm::Count; ++t) changed[t] = {t * 3 - 500, -t};
    const std::string path = temporaryPath("quendar-weights-");
    ASSERT_TRUE(writeWeightFile(path, changed, &error)) << error;
    ASSERT_TRUE(readWeightFile(path, read, &error)) << error;
    std::remove(path.c_str());
    for (int t = 0; t < MasterTerm::Count; ++t) {
        EXPECT_EQ(read[t].mg, changed[t].mg) << t;
        EXPECT_EQ(read[t].eg, changed[t].eg) << t;
    }

    const std::string good = formatWeightFile(changed);
    const size_t last = good.rfind("{");
    const std::string broken[] = {
        good.substr(0, last) + "\n};\n",                // one pair short
        good.substr(0, last) + "{1, 2}, {3, 4},\n};\n", // one pair too many
        good.substr(0, last) + "{1, x},\n};\n",         // not a number
        "const int Other[3] = {1, 2, 3};\n",            // no table
    };
    for (const std::string& text : broken) {
        error.clear();
        EXPECT_FALSE(parseWeightFile(text, read, &error)) << text.substr(text.size() - 40);
        EXPECT_FALSE(error.empty());
    }
}
