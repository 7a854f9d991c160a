// The scene: where squares lie, the camera's transitions, sliding pieces, markers, the frame.
#include "GlTestSupport.h"

#include "render/Markers.h"
#include "render/Text.h"
#include "ui/StatusLine.h"

TEST(Scene, SquareToWorld) {
    struct Case {
        double file, rank, x, y;
    } cases[] = {
        {4, 9, 0, -0.439453125},
        {0, 0, -0.390625, 0.439453125},
        {8, 0, 0.390625, 0.439453125},
        {0, 9, -0.390625, -0.439453125},
        {4, 4.5, 0, 0},
        {1.25, 8.5, -0.2685546875, -0.390625},
    };
    for (const Case& c : cases) {
        const Vec3 p = squareToWorld(c.file, c.rank);
        EXPECT_DOUBLE_EQ(p.x, c.x) << c.file << "," << c.rank;
        EXPECT_DOUBLE_EQ(p.y, c.y) << c.file << "," << c.rank;
        EXPECT_DOUBLE_EQ(p.z, 0) << c.file << "," << c.rank;
    }
    EXPECT_DOUBLE_EQ(SquareSize, 0.09765625);
}

namespace {

void expectPose(const CameraPose& a, const CameraPose& b, const char* what) {
    const double got[9] = {a.eye.x,    a.eye.y, a.eye.z, a.center.x, a.center.y,
                           a.center.z, a.up.x,  a.up.y,  a.up.z};
    const double want[9] = {b.eye.x,    b.eye.y, b.eye.z, b.center.x, b.center.y,
                            b.center.z, b.up.x,  b.up.y,  b.up.z};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " value " << i;
}

} // namespace

TEST(Scene, CameraSwingsFromRedToBlueThroughASidewaysUpVector) {
    Camera camera;
    expectPose(camera.step(), CameraPose{{0, 0, 20}, {0, 0, 0}, {0, 1, 0}}, "at rest");
    camera.jumpTo(cameraViews[NormalRed]);
    camera.setView(NormalBlue);
    std::vector<CameraPose> frames;
    for (int i = 0; i < 13; ++i) frames.push_back(camera.step());
    expectPose(frames[0], cameraViews[NormalRed], "t = 0");
    expectPose(frames[5], CameraPose{{0, 0, 1.2}, {0, 0, 0}, {1, 0, 0}}, "t = 0.5");
    expectPose(frames[10], cameraViews[NormalBlue], "t = 1");
    expectPose(frames[12], cameraViews[NormalBlue], "at rest afterwards");
    EXPECT_FALSE(camera.moving());

    // A new view in the middle of a transition starts from where the camera is.
    camera.jumpTo(cameraViews[TopRed]);
    camera.setView(TopBlue);
    for (int i = 0; i < 4; ++i) camera.step();
    const CameraPose midway = camera.currentPose;
    camera.setView(NormalRed);
    expectPose(camera.step(), midway, "restart");
    for (int i = 0; i < 10; ++i) camera.step();
    expectPose(camera.currentPose, cameraViews[NormalRed], "after 11 frames");
}

TEST_F(AppTest, ASlideDrawsThreeFramesOnTheWay) {
    settings.slidePiece = true;
    PieceModel& horse = *app->pieceModels[Red][5]; // on (1, 9)
    std::vector<std::pair<float, float>> frames;
    app->onDisplay = [&] { frames.push_back({horse.file, horse.rank}); };
    ASSERT_TRUE(app->performMove(Red, 5, 2, 7));
    const std::vector<std::pair<float, float>> expected = {
        {1.25f, 8.5f}, {1.5f, 8.0f}, {1.75f, 7.5f}, {2.0f, 7.0f}};
    EXPECT_EQ(frames, expected);
}

TEST_F(AppTest, ACaptureWithoutSlideShowsOneFrameWithTheTakenPieceGone) {
    PieceModel& cannon = *app->pieceModels[Red][9]; // (1, 7)
    PieceModel& horse = *app->pieceModels[Blue][5]; // (1, 0), behind Blue's cannon
    std::vector<std::pair<float, bool>> frames;
    app->onDisplay = [&] { frames.push_back({cannon.rank, horse.visible}); };
    ASSERT_TRUE(app->performMove(Red, 9, 1, 0));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].first, 0.0f);
    EXPECT_FALSE(frames[0].second);
    EXPECT_FALSE(game().pieces[Blue][5]->alive);
}

TEST_F(AppTest, MarkersShowTargetsCapturesAndTheSideToMove) {
    // Mean colour around the projected centre of a marker (its very centre is where its
    // translucent faces meet): red, blue or yellow over the white scene.
    auto colourAt = [&](const Vec3& p) {
        app->display();
        const MousePoint m = mouseAt(p);
        Rgba sum{0, 0, 0, 0};
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const Rgba c = readPixel(m.x + dx, WindowHeight - m.y + dy);
                sum = Rgba{sum.r + c.r, sum.g + c.g, sum.b + c.b, 0};
            }
        }
        return Rgba{sum.r / 25, sum.g / 25, sum.b / 25, 0};
    };
    auto reddish = [](Rgba c) { return c.r > c.g + 25 && c.r > c.b + 25; };
    auto bluish = [](Rgba c) { return c.b > c.r + 25 && c.b > c.g + 25; };
    auto yellowish = [](Rgba c) { return c.r > c.b + 25 && c.g > c.b + 25; };

    const Vec3 redTurn{0.55, -0.25, 0}, blueTurn{0.55, 0.25, 0};
    EXPECT_TRUE(reddish(colourAt(redTurn)));
    EXPECT_FALSE(bluish(colourAt(blueTurn)));

    // Red's cannon held: red markers just above the empty targets, a yellow one higher up
    // over Blue's horse, which it can take.
    app->humanSide = Red;
    press(pieceTop(1, 7));
    ASSERT_EQ(app->selectedIndex, 9);
    Vec3 empty = squareToWorld(1, 4);
    empty.z = TargetMarker::Height;
    Vec3 capture = squareToWorld(1, 0);
    capture.z = TargetMarker::CaptureHeight;
    EXPECT_TRUE(reddish(colourAt(empty)));
    EXPECT_TRUE(yellowish(colourAt(capture)));
    press(pieceTop(1, 7)); // put back: no markers any more
    EXPECT_FALSE(reddish(colourAt(empty)));

    ASSERT_TRUE(app->performMove(Red, 9, 4, 7));
    EXPECT_TRUE(bluish(colourAt(blueTurn)));
    EXPECT_FALSE(reddish(colourAt(redTurn)));
}

TEST_F(AppTest, ARefusedHumanMoveIsExplainedAndChangesNothing) {
    // With both centre soldiers gone the kings face each other: every Red move that does
    // not close the file is refused.
    game().pieces[Red][13]->alive = false;
    game().pieces[Blue][13]->alive = false;
    game().rebuildGrid();
    app->syncModels();
    app->humanSide = Red;
    press(pieceTop(1, 9)); // Red's horse
    pointAt(squareToWorld(2, 7));
    press(squareToWorld(2, 7));
    ASSERT_EQ(app->state, InteractionState::MoveChosen);
    app->displayCalls = 0;
    EXPECT_FALSE(app->humanMove(Red));
    EXPECT_EQ(app->state, InteractionState::Normal);
    EXPECT_EQ(app->selectedIndex, -1);
    EXPECT_STREQ(app->statusLine->text,
                 "Invalid move (your king would be in check after that move)");
    EXPECT_EQ(app->displayCalls, 0) << "no slide for a refused move";
    EXPECT_EQ(app->pieceModels[Red][5]->file, 1.0f);
    EXPECT_EQ(app->pieceModels[Red][5]->rank, 9.0f);
    EXPECT_EQ(app->pieceModels[Red][5]->highlight, 0);
    EXPECT_EQ(game().historyCount, 0);
    EXPECT_EQ(game().sideToMove, Red);
}

TEST_F(AppTest, WinnerAndFirstMessages) {
    // Each result names the winner and the reason.
    const struct {
        GameResult result;
        int winner;
        const char* text;
    } results[] = {
        {GameResult::Checkmate, Red, "Red wins by checkmate"},
        {GameResult::NoLegalMove, Blue, "Blue wins: Red has no legal move"},
        {GameResult::Time, Red, "Blue lost on time"},
        {GameResult::Resignation, Blue, "Red resigns; Blue wins"},
    };
    for (const auto& r : results) {
        game().gameOver = true;
        game().result = r.result;
        game().winner = r.winner;
        app->announceWinner(r.winner);
        EXPECT_STREQ(app->statusLine->text, r.text);
    }
    game().finish(GameResult::AgreedDraw, -1);
    EXPECT_STREQ(app->statusLine->text, "Draw agreed");
    game().newGame();

    // The first message: the settings were not read here.
    EXPECT_FALSE(settings.loaded);
    TestApp unread(&settings);
    EXPECT_STREQ(unread.statusLine->text, "Config file loading error.");
    settings.loaded = true;
    settings.redPlayer = 1;
    TestApp paused(&settings);
    EXPECT_TRUE(paused.game->paused);
    EXPECT_STREQ(paused.statusLine->text, "Press play button to start");
    settings.redPlayer = 0;
    TestApp running(&settings);
    EXPECT_FALSE(running.game->paused);
    EXPECT_STREQ(running.statusLine->text, "");
}

TEST_F(AppTest, FlashRepaintsOnlyTheStatusStripAtOnce) {
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    app->showMessage("Iteration: 3  Nodes: 12345");
    // The strip was cleared and written and shown without a frame; the rest of the window
    // is what the buffer held.
    EXPECT_EQ(readPixel(320, 240).g, 255);
    EXPECT_EQ(readPixel(320, 240).r, 0);
    EXPECT_EQ(readPixel(630, 10).g, 0);
    int white = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x) white += readPixel(x, y).r > 200;
    EXPECT_GT(white, 50) << "no text in the strip";
    EXPECT_STREQ(app->statusLine->text, "Iteration: 3  Nodes: 12345");
}

TEST_F(AppTest, AMinimisedWindowKeepsASaneProjection) {
    app->reshape(0, 0);
    EXPECT_FLOAT_EQ(app->aspect, 640.0f / 480.0f);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (GLfloat v : projection) EXPECT_TRUE(std::isfinite(v));
    app->reshape(800, 0);
    EXPECT_FLOAT_EQ(app->aspect, 640.0f / 480.0f);
    app->reshape(800, 400);
    EXPECT_FLOAT_EQ(app->aspect, 2.0f);
    EXPECT_EQ(app->windowHeight, 400);
}

TEST(Text, WidthsFollowTheGivenFont) {
    EXPECT_EQ(textWidth(GLUT_BITMAP_HELVETICA_12, ""), 0);
    const int wide = textWidth(GLUT_BITMAP_HELVETICA_12, "Main Menu");
    EXPECT_EQ(wide, glutBitmapLength(GLUT_BITMAP_HELVETICA_12,
                                     reinterpret_cast<const unsigned char*>("Main Menu")));
    EXPECT_LT(textWidth(GLUT_BITMAP_HELVETICA_10, "Main Menu"), wide);
    // Characters past 127 are measured as the font's own, not as negative codes.
    EXPECT_EQ(textWidth(GLUT_BITMAP_HELVETICA_10, "\xe9"),
              glutBitmapWidth(GLUT_BITMAP_HELVETICA_10, 0xe9));
}
