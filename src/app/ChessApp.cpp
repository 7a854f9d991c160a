// The application object: construction, input, the game flow and the game's listener.
#include "app/ChessApp.h"

#include "app/Picker.h"
#include "app/TitleSequence.h"
#include "config/Settings.h"
#include "game/ComputerPlayer.h"
#include "game/Game.h"
#include "game/HumanPlayer.h"
#include "render/BoardModel.h"
#include "render/Camera.h"
#include "render/Markers.h"
#include "render/PieceModel.h"
#include "render/Texture.h"
#include "render/TgaImage.h"
#include "ui/InfoPanel.h"
#include "ui/MenuTree.h"
#include "ui/PlayControls.h"
#include "ui/StatusLine.h"

#include <GL/freeglut.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// How often the search lets the window system in: often enough for a responsive window,
// rarely enough that looking costs the search next to nothing.
constexpr long long PumpIntervalNanos = 5'000'000;
constexpr int PumpClockEvery = 16;
// How often the status line may repaint during a search.
constexpr long long FlashIntervalNanos = 40'000'000;

long long steadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ChessApp::ChessApp(Settings* settings_)
    : GlutWindow(), GameListener(), settings(settings_), game(nullptr), camera(nullptr),
      boardModel(nullptr), pieceModels(), targetMarker(nullptr), turnMarker(nullptr),
      statusLine(nullptr), menu(nullptr), playControls(nullptr), infoPanel(nullptr), sideTextures(),
      pieceTexture(nullptr), picker(nullptr), titleScreen(nullptr),
      aspect(float(WindowWidth) / WindowHeight), state(InteractionState::TitleScreen),
      humanSide(-1), selectedIndex(-1), windowWidth(WindowWidth), windowHeight(WindowHeight) {
    game = new Game(this);
    game->players[Red] = settings->redPlayer == 1 ? static_cast<Player*>(game->computerPlayer)
                                                  : static_cast<Player*>(game->humanPlayer);
    game->players[Blue] = settings->bluePlayer == 1 ? static_cast<Player*>(game->computerPlayer)
                                                    : static_cast<Player*>(game->humanPlayer);
    game->updatePaused();

    makeScene();
    targetMarker = new TargetMarker();
    turnMarker = new TurnMarker(game);
    picker = new Picker(this);
    titleScreen = new TitleSequence(this);
    statusLine = new StatusLine();
    menu = new MenuTree(this, 0, 0);
    playControls = new PlayControls(this);
    infoPanel = new InfoPanel(this);

    if (!settings->loaded)
        statusLine->setText("Config file loading error.");
    else if (game->paused)
        statusLine->setText("Press play button to start");
}

void ChessApp::makeScene() {
    camera = new Camera();

    const TextureOptions textureOptions{settings->linearMapping, settings->textureBorder};
    {
        TgaImage image("gfx/board.TGA");
        boardModel = new BoardModel(image, textureOptions);
    }
    boardModel->useTexture = settings->boardTexture;
    boardModel->visible = true;

    {
        TgaImage image("gfx/piecetex.TGA");
        pieceTexture = new PowerOfTwoTexture(image, textureOptions);
    }
    for (int side = 0; side < 2; ++side) {
        for (int type = 0; type < 7; ++type) {
            char path[32];
            std::snprintf(path, sizeof path, side == Red ? "gfx/red%d.TGA" : "gfx/blue%d.TGA",
                          type);
            TgaImage image(path);
            sideTextures[side][type] = new PowerOfTwoTexture(image, textureOptions);
        }
    }

    buildPieceGeometry();
    for (int side = 0; side < 2; ++side) {
        for (int index = 0; index < PiecesPerSide; ++index) {
            const Piece* piece = game->pieces[side][index];
            PieceModel* model = new PieceModel(sideTextures[side][piece->type], pieceTexture, side,
                                               index, piece->file, piece->rank);
            model->visible = piece->alive;
            pieceModels[side][index] = model;
        }
    }
}

ChessApp::~ChessApp() {
    for (auto& side : pieceModels)
        for (PieceModel*& model : side) delete model;
    delete boardModel;
    for (auto& side : sideTextures)
        for (PowerOfTwoTexture*& texture : side) delete texture;
    delete pieceTexture;
    deletePieceGeometry();
    delete statusLine;
    delete menu;
    delete playControls;
    delete infoPanel;
    delete picker;
    delete titleScreen;
    delete targetMarker;
    delete turnMarker;
    delete camera;
    delete game;
}

void ChessApp::quit() {
    std::exit(0);
}

// ---- Events ----

void ChessApp::idle() {
    const bool computerTurn = !game->paused && !game->gameOver &&
                              game->players[game->sideToMove]->kind == Player::ComputerKind;
    searching = computerTurn;
    game->takeTurn();
    searching = false;

    if (pendingCommand != DeferredCommand::None) {
        const DeferredCommand command = pendingCommand;
        pendingCommand = DeferredCommand::None;
        executeBoardCommand(command);
    }
    // A piece picked up during the search had its targets made on a trial position.
    if (computerTurn && state == InteractionState::Picking && !picker->refreshHeldPiece())
        state = InteractionState::Normal;
    if (frameDeferred) {
        frameDeferred = false;
        postRedisplay();
    }
    // Nothing will ever take a move chosen for a game that has ended meanwhile.
    if (state == InteractionState::MoveChosen && game->gameOver) dropChosenMove();

    switch (state) {
    case InteractionState::Normal:
        menu->tick();
        infoPanel->tick();
        postRedisplay();
        break;
    case InteractionState::TitleScreen:
        if (!titleScreen->advance()) state = InteractionState::Normal;
        postRedisplay();
        break;
    case InteractionState::Picking:
        postRedisplay();
        break;
    case InteractionState::MoveChosen:
        break;
    }
}

void ChessApp::mouse(int button, int buttonState, int x, int y) {
    switch (state) {
    case InteractionState::TitleScreen:
        titleScreen->skip();
        state = InteractionState::Normal;
        break;
    case InteractionState::Normal: {
        if (buttonState != GLUT_DOWN) return;
        const int overlayY = windowHeight - y;
        if (menu->click(button, GLUT_DOWN, x, overlayY) ||
            playControls->click(button, GLUT_DOWN, x, overlayY) ||
            infoPanel->click(button, GLUT_DOWN, x, overlayY)) {
            postRedisplay();
            return;
        }
        if (humanSide == -1 || game->gameOver || game->paused) return;
        state = InteractionState::Picking;
        picker->click(button, GLUT_DOWN, x, y);
        break;
    }
    case InteractionState::Picking:
        if (picker->click(button, buttonState, x, y))
            state = InteractionState::MoveChosen;
        else if (selectedIndex == -1)
            state = InteractionState::Normal;
        break;
    case InteractionState::MoveChosen:
        break;
    }
}

void ChessApp::motion(int x, int y) {
    if (state == InteractionState::Picking) picker->drag(x, y);
}

void ChessApp::passiveMotion(int x, int y) {
    if (state == InteractionState::Normal) {
        const int overlayY = windowHeight - y;
        if (menu->hover(x, overlayY) || playControls->hover(x, overlayY) ||
            infoPanel->hover(x, overlayY))
            postRedisplay();
    } else if (state == InteractionState::Picking) {
        picker->hover(x, y);
    }
}

void ChessApp::keyboard(unsigned char key, int, int) {
    if (key == 'Q' || key == 'q') quit(); // without saving the settings
}

// ---- Moves ----

bool ChessApp::performMove(int side, int pieceIndex, int toFile, int toRank) {
    selectedIndex = -1;
    const Piece* piece = game->pieces[side][pieceIndex];
    if (!game->makeMove(MoveWord(piece->file, piece->rank, toFile, toRank))) return false;

    PieceModel* model = pieceModels[side][pieceIndex];
    if (settings->slidePiece) {
        // Three in-between frames, drawn right here; the fourth step lands on the target.
        model->slideFromFile = int(model->file);
        model->slideFromRank = int(model->rank);
        model->slideToFile = toFile;
        model->slideToRank = toRank;
        model->slideStep = 0;
        while (model->advanceSlide()) display();
    } else {
        model->file = float(toFile);
        model->rank = float(toRank);
    }

    for (PieceModel* other : pieceModels[side ^ 1]) {
        if (other->visible && int(other->file) == toFile && int(other->rank) == toRank) {
            other->visible = false;
            break;
        }
    }
    display();
    return true;
}

void ChessApp::dropChosenMove() {
    selectedIndex = -1;
    state = InteractionState::Normal;
    postRedisplay();
}

// ---- The game's listener ----

bool ChessApp::humanMove(int side) {
    if (state != InteractionState::MoveChosen) {
        humanSide = side; // from now on the picker takes pieces of this side
        return false;
    }
    // A target confirmed while the computer was thinking was checked against one of the
    // search's trial positions; check it again against the real one.
    const Piece* piece = game->pieces[picker->heldSide][picker->heldIndex];
    if (picker->heldSide != side || !piece->alive || piece->file != picker->originFile ||
        piece->rank != picker->originRank ||
        !piece->canMoveTo(picker->targetFile, picker->targetRank)) {
        dropChosenMove();
        return false;
    }
    if (performMove(side, picker->heldIndex, picker->targetFile, picker->targetRank)) {
        postRedisplay();
        state = InteractionState::Normal;
        return true;
    }
    if (game->lastRefusal == 1)
        showMessage("Invalid move (you will be in checkmate after that move)");
    else if (game->lastRefusal == 2)
        showMessage("Invalid move (loop move)");
    state = InteractionState::Normal;
    return false;
}

bool ChessApp::computerMove(int side, int pieceIndex, int toFile, int toRank) {
    // The search is over and the board holds the real position again: frames may be drawn.
    searching = false;
    performMove(side, pieceIndex, toFile, toRank);
    postRedisplay();
    return true;
}

void ChessApp::syncModels() {
    for (int side = 0; side < 2; ++side) {
        for (int index = 0; index < PiecesPerSide; ++index) {
            const Piece* piece = game->pieces[side][index];
            PieceModel* model = pieceModels[side][index];
            model->file = float(piece->file);
            model->rank = float(piece->rank);
            model->visible = piece->alive;
        }
    }
}

void ChessApp::announceWinner(int side) {
    char text[StatusLine::TextSize];
    std::snprintf(text, sizeof text, "Winner is %s", side == Red ? "red" : "blue");
    statusLine->setText(text);
    postRedisplay();
}

void ChessApp::showMessage(const char* text) {
    statusLine->setText(text);
    // No frame is drawn while the computer thinks, so the status line repaints itself now.
    // The search reports its progress every thousand nodes, far more often than a screen
    // can show; a repaint (a buffer swap, which may wait for the screen) then costs more
    // than the search itself, so during a search it repaints at most 25 times a second. The
    // latest text is always kept and shows with the next repaint or frame.
    if (searching) {
        const long long now = steadyNanos();
        if (now - lastFlashTime < FlashIntervalNanos) return;
        lastFlashTime = now;
    }
    beginOverlay();
    statusLine->flash();
    endOverlay();
}

int ChessApp::maxDepth() {
    return settings->maxDepth;
}

bool ChessApp::useBook() {
    return settings->bookMove;
}

void ChessApp::pumpMessage() {
    // The search calls this at every interior node, about every microsecond or two: even
    // reading the clock each time would cost it a few per cent.
    if (++pumpCallsUnchecked < PumpClockEvery) return;
    pumpCallsUnchecked = 0;
    const long long now = steadyNanos();
    if (now - lastPumpTime < PumpIntervalNanos) return;
    lastPumpTime = now;
    glutMainLoopEvent();
}

// ---- Board commands ----

void ChessApp::runBoardCommand(DeferredCommand command) {
    if (searching) {
        // The search has trial moves on the board: stop it and act once it has unwound.
        game->paused = true;
        pendingCommand = command;
        return;
    }
    executeBoardCommand(command);
}

void ChessApp::executeBoardCommand(DeferredCommand command) {
    switch (command) {
    case DeferredCommand::None:
        break;
    case DeferredCommand::NewGame:
        game->newGame();
        break;
    case DeferredCommand::Open:
        menu->openGame();
        break;
    case DeferredCommand::Save:
        menu->saveGame();
        break;
    case DeferredCommand::SaveAs:
        menu->saveGameAs();
        break;
    case DeferredCommand::Back:
    case DeferredCommand::Forward:
        if (command == DeferredCommand::Back)
            game->back();
        else
            game->forward();
        game->paused = true;
        showMessage("Press play button to continue");
        break;
    }
}
