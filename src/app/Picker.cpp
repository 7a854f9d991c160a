#include "app/Picker.h"

#include "app/ChessApp.h"
#include "app/GlutWindow.h"
#include "game/Game.h"
#include "render/PieceModel.h"

#include <GL/freeglut.h>

Picker::Picker(ChessApp* owner_)
    : owner(owner_), heldModel(nullptr), heldBoard(nullptr), state(PickerState::Idle),
      selectBuffer(new GLuint[SelectBufferSize]()), hitCount(0), heldSide(0), heldIndex(0),
      originFile(0), originRank(0), targetFile(0), targetRank(0) {}

Picker::~Picker() {
    delete[] selectBuffer;
}

void Picker::beginPick(int x, int y) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glSelectBuffer(SelectBufferSize, selectBuffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(NoName);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPickMatrix(x, viewport[3] - y, PickRegion, PickRegion, viewport);
    owner->applyPerspective();
    // The model-view matrix stays as the last frame left it (the camera's view), so a pick
    // always matches what is on the screen.
    glMatrixMode(GL_MODELVIEW);
}

void Picker::endPick() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glFlush();
    hitCount = glRenderMode(GL_RENDER);
}

GLuint Picker::firstHit() const {
    // Every record holds exactly one name: count, minimum depth, maximum depth, name. The
    // first record wins; depths are not compared.
    if (hitCount <= 0) return NoName;
    return selectBuffer[3];
}

Piece* Picker::heldPiece() const {
    if (state != PickerState::PieceSelected) return nullptr;
    return heldBoard->pieces[heldSide][heldIndex];
}

bool Picker::click(int button, int buttonState, int x, int y) {
    if (state == PickerState::Idle) {
        if (button != GLUT_LEFT_BUTTON || buttonState != GLUT_DOWN) return false;
        beginPick(x, y);
        owner->drawPieces(GL_SELECT, true);
        endPick();
        const GLuint name = firstHit();
        if (name < FirstPieceName || name > LastPieceName) return false;
        heldSide = int(name - 1) / 16;
        heldIndex = int(name - 1) % 16;
        if (heldSide != owner->humanSide || !owner->isHuman(heldSide)) return false;

        heldModel = owner->pieceModels[heldSide][heldIndex];
        heldModel->highlight = PieceModel::Translucent;
        originFile = int(heldModel->file);
        originRank = int(heldModel->rank);
        heldBoard = &owner->shownBoard();
        state = PickerState::PieceSelected;
        Piece* piece = heldPiece();
        piece->generateMoves();
        piece->hoveredMove = -1;
        owner->selectedIndex = heldIndex;
        owner->requestFrame();
        return false; // picking a piece up is not yet a move
    }

    Piece* piece = heldPiece();
    bool confirm;
    if (button == GLUT_LEFT_BUTTON) {
        confirm =
            (targetFile != originFile || targetRank != originRank) && piece->hoveredMove != -1;
    } else if (button == GLUT_RIGHT_BUTTON) {
        confirm = false;
    } else {
        return false;
    }
    if (buttonState != GLUT_DOWN) return false; // the move is click, then click

    if (!confirm) {
        putBack();
        return false;
    }
    if (!piece->canMoveTo(targetFile, targetRank)) return false; // keep holding it
    heldModel->highlight = PieceModel::Opaque;
    state = PickerState::Idle;
    return true;
}

void Picker::hover(int x, int y) {
    if (state != PickerState::PieceSelected) return;
    beginPick(x, y);
    owner->drawPickSquares();
    endPick();
    Piece* piece = heldPiece();
    if (hitCount == 0) { // off the board: keep the last target square
        piece->hoveredMove = -1;
        return;
    }
    const GLuint name = firstHit();
    if (name < FirstSquareName || name > LastSquareName) return;
    targetFile = int(name - FirstSquareName) % 9;
    targetRank = int(name - FirstSquareName) / 9;
    piece->hoveredMove = -1;
    for (int i = 0; i < piece->moveCount; ++i) {
        if (piece->moves[i].toFile() == targetFile && piece->moves[i].toRank() == targetRank) {
            piece->hoveredMove = i;
            break;
        }
    }
    owner->requestFrame();
}

void Picker::drag(int x, int y) {
    hover(x, y);
}

void Picker::putBack() {
    if (heldModel) {
        heldModel->highlight = PieceModel::Opaque;
        heldModel->file = float(originFile);
        heldModel->rank = float(originRank);
    }
    owner->selectedIndex = -1;
    state = PickerState::Idle;
    owner->requestFrame();
}

bool Picker::refreshHeldPiece() {
    if (state != PickerState::PieceSelected) return false;
    const bool pointing = heldPiece()->hoveredMove != -1;
    heldBoard = owner->game;
    Piece* piece = heldPiece();
    if (!piece->alive || piece->file != originFile || piece->rank != originRank) {
        // Taken, or moved by a command that ran meanwhile: the model already follows the
        // board, so only let go of it.
        heldModel->highlight = PieceModel::Opaque;
        owner->selectedIndex = -1;
        state = PickerState::Idle;
        owner->requestFrame();
        return false;
    }
    piece->generateMoves();
    piece->hoveredMove = -1;
    if (pointing) {
        for (int i = 0; i < piece->moveCount; ++i) {
            if (piece->moves[i].toFile() == targetFile && piece->moves[i].toRank() == targetRank) {
                piece->hoveredMove = i;
                break;
            }
        }
    }
    owner->requestFrame();
    return true;
}
