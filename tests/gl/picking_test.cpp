// Picking through OpenGL's selection mode: names, the pick region, and the two-click rules.
#include "GlTestSupport.h"

namespace {

GLuint pickSquareAt(ChessApp& app, const Vec3& at) {
    const MousePoint m = mouseAt(at);
    app.picker->beginPick(m.x, m.y);
    app.drawPickSquares();
    app.picker->endPick();
    return app.picker->firstHit();
}

GLuint pickPieceAt(ChessApp& app, const Vec3& at) {
    const MousePoint m = mouseAt(at);
    app.picker->beginPick(m.x, m.y);
    app.drawPieces(GL_SELECT, true);
    app.picker->endPick();
    return app.picker->firstHit();
}

} // namespace

TEST_F(AppTest, PickAtTheCentreOfEverySquareHitsThatSquare) {
    for (int rank = 0; rank < RankCount; ++rank)
        for (int file = 0; file < FileCount; ++file)
            EXPECT_EQ(pickSquareAt(*app, squareToWorld(file, rank)), squareName(file, rank))
                << "square " << file << "," << rank;
}

TEST_F(AppTest, PickAtTheTopOfEveryPieceHitsThatPiece) {
    for (int side = 0; side < 2; ++side) {
        for (int index = 0; index < PiecesPerSide; ++index) {
            const Piece* p = game().pieces[side][index];
            EXPECT_EQ(pickPieceAt(*app, pieceTop(p->file, p->rank)), pieceName(side, index))
                << "piece " << side << "/" << index;
        }
    }
}

TEST_F(AppTest, PickRegionAcrossTwoSquaresTakesTheLowerName) {
    // Half-way between rank 4 and rank 5 on the centre file: both squares are in the region,
    // and rank 4's square is drawn (and so recorded) first.
    const Vec3 between = squareToWorld(4, 4.5);
    EXPECT_EQ(pickSquareAt(*app, between), squareName(4, 4));
    // Off the board nothing is hit, and a pick of the pieces on an empty square neither.
    EXPECT_EQ(pickSquareAt(*app, squareToWorld(-2, 4)), NoName);
    EXPECT_EQ(pickPieceAt(*app, squareToWorld(4, 4)), NoName);
}

TEST_F(AppTest, DeadPiecesAreNeitherDrawnNorPicked) {
    app->pieceModels[Blue][5]->visible = false; // Blue's horse on (1, 0)
    EXPECT_EQ(pickPieceAt(*app, pieceTop(1, 0)), NoName);
}

// The two-click dialogue of the picker, driven through the application's mouse handler.
class PickDialogue : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        app->humanSide = Red; // as after the human player's first request
    }
    Piece& cannon() { return *game().pieces[Red][9]; } // on (1, 7)
    PieceModel& cannonModel() { return *app->pieceModels[Red][9]; }
    void pickUpCannon() {
        press(pieceTop(1, 7));
        ASSERT_EQ(app->state, InteractionState::Picking);
        ASSERT_EQ(app->selectedIndex, 9);
    }
};

TEST_F(PickDialogue, PressesThatPickNothingUp) {
    struct Case {
        const char* what;
        Vec3 at;
        int button;
    } cases[] = {
        {"opponent's piece", pieceTop(1, 0), GLUT_LEFT_BUTTON},
        {"empty square", squareToWorld(4, 4), GLUT_LEFT_BUTTON},
        {"outside the board", squareToWorld(-3, 4), GLUT_LEFT_BUTTON},
        {"right button on own piece", pieceTop(1, 7), GLUT_RIGHT_BUTTON},
        {"middle button on own piece", pieceTop(1, 7), GLUT_MIDDLE_BUTTON},
    };
    for (const Case& c : cases) {
        press(c.at, c.button);
        EXPECT_EQ(app->state, InteractionState::Normal) << c.what;
        EXPECT_EQ(app->selectedIndex, -1) << c.what;
        EXPECT_EQ(app->picker->state, PickerState::Idle) << c.what;
    }
    // Nobody human to move yet: a press on a Red piece starts nothing.
    app->humanSide = -1;
    press(pieceTop(1, 7));
    EXPECT_EQ(app->state, InteractionState::Normal);
    EXPECT_EQ(app->selectedIndex, -1);
}

TEST_F(PickDialogue, PickingUpShowsThePieceHeldWithItsTargets) {
    pickUpCannon();
    EXPECT_EQ(cannonModel().highlight, 1);
    EXPECT_EQ(cannon().hoveredMove, -1);
    EXPECT_GT(cannon().moveCount, 0);
    pointAt(squareToWorld(1, 3));
    ASSERT_NE(cannon().hoveredMove, -1);
    EXPECT_EQ(cannon().moves[cannon().hoveredMove], MoveWord(1, 7, 1, 3));
    // Off the board the pointed target is cleared, the last square kept.
    pointAt(squareToWorld(-3, 4));
    EXPECT_EQ(cannon().hoveredMove, -1);
    EXPECT_EQ(app->picker->targetFile, 1);
    EXPECT_EQ(app->picker->targetRank, 3);
    // A square that is no target leaves nothing pointed at.
    pointAt(squareToWorld(2, 5));
    EXPECT_EQ(cannon().hoveredMove, -1);
}

TEST_F(PickDialogue, PressesThatPutThePieceBack) {
    struct Case {
        const char* what;
        bool pointFirst;
        Vec3 pointed;
        Vec3 pressAt;
        int button;
    } cases[] = {
        {"again without pointing at a target", false, {}, pieceTop(1, 7), GLUT_LEFT_BUTTON},
        {"on the own square", true, squareToWorld(1, 7), squareToWorld(1, 7), GLUT_LEFT_BUTTON},
        {"on a square that is no target", true, squareToWorld(2, 5), squareToWorld(2, 5),
         GLUT_LEFT_BUTTON},
        {"right button over a target", true, squareToWorld(1, 3), squareToWorld(1, 3),
         GLUT_RIGHT_BUTTON},
        {"pointer left the board", true, squareToWorld(-3, 4), squareToWorld(-3, 4),
         GLUT_LEFT_BUTTON},
    };
    for (const Case& c : cases) {
        pickUpCannon();
        if (c.pointFirst) pointAt(c.pointed);
        press(c.pressAt, c.button);
        EXPECT_EQ(app->state, InteractionState::Normal) << c.what;
        EXPECT_EQ(app->selectedIndex, -1) << c.what;
        EXPECT_EQ(cannonModel().highlight, 0) << c.what;
        EXPECT_EQ(cannonModel().file, 1.0f) << c.what;
        EXPECT_EQ(cannonModel().rank, 7.0f) << c.what;
        EXPECT_EQ(cannon().file, 1) << c.what;
    }
}

TEST_F(PickDialogue, OnlyASecondLeftPressOnATargetConfirms) {
    pickUpCannon();
    pointAt(squareToWorld(4, 7));
    const MousePoint m = mouseAt(squareToWorld(4, 7));
    // Neither the middle button nor a release does anything.
    app->mouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, m.x, m.y);
    app->mouse(GLUT_LEFT_BUTTON, GLUT_UP, m.x, m.y);
    EXPECT_EQ(app->state, InteractionState::Picking);
    EXPECT_EQ(app->selectedIndex, 9);
    app->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, m.x, m.y);
    EXPECT_EQ(app->state, InteractionState::MoveChosen);
    EXPECT_EQ(cannonModel().highlight, 0);
    EXPECT_EQ(cannon().file, 1) << "the move waits for the human player";
    // While the move waits, the mouse is ignored.
    press(pieceTop(7, 7));
    EXPECT_EQ(app->state, InteractionState::MoveChosen);

    // The human player's next request carries it out.
    EXPECT_TRUE(app->humanMove(Red));
    EXPECT_EQ(app->state, InteractionState::Normal);
    EXPECT_EQ(app->selectedIndex, -1);
    EXPECT_EQ(cannon().file, 4);
    EXPECT_EQ(cannon().rank, 7);
    EXPECT_EQ(cannonModel().file, 4.0f);
    EXPECT_EQ(game().sideToMove, Blue);
}
