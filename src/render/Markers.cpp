#include "render/Markers.h"

#include "rules/Board.h"

#include <GL/freeglut.h>
#include <cmath>

const GLfloat markerColours[3][4] = {
    {1, 0, 0, 0.5f}, // Red
    {0, 0, 1, 0.5f}, // Blue
    {1, 1, 0, 0.5f}, // a capture
};

namespace {

void setMarkerMaterial(const GLfloat colour[4], float shininess) {
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, colour);
    glMaterialfv(GL_FRONT, GL_SPECULAR, colour);
    glMaterialf(GL_FRONT, GL_SHININESS, shininess);
}

} // namespace

TargetMarker::TargetMarker() : displayList(glGenLists(1)), spinAngle(0) {
    glNewList(displayList, GL_COMPILE);
    glScalef(Radius, Radius, Radius);
    glutSolidOctahedron();
    glEndList();
}

TargetMarker::~TargetMarker() {
    glDeleteLists(displayList, 1);
}

void TargetMarker::draw() {
    glCallList(displayList);
}

void TargetMarker::drawTargets(const Board& board, const Piece& piece) {
    for (int i = 0; i < piece.moveCount; ++i)
        drawTarget(board, piece.side, piece.moves[i].toFile(), piece.moves[i].toRank(),
                   i == piece.hoveredMove);
}

void TargetMarker::drawTarget(const Board& board, int side, int file, int rank, bool spinning) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const bool capture = board.pieceAt(file, rank) != nullptr;
    const GLfloat* colour = markerColours[capture ? CaptureColour : side];
    const Vec3 at = squareToWorld(file, rank);
    glPushMatrix();
    glTranslated(at.x, at.y, at.z + (capture ? CaptureHeight : Height));
    if (spinning) glRotatef(spinAngle, 0, 0, 1);
    setMarkerMaterial(colour, 25);
    draw();
    glPopMatrix();
    glDisable(GL_BLEND);
}

TurnMarker::TurnMarker() : displayList(glGenLists(1)), side(Red), spinAngle(0) {
    glNewList(displayList, GL_COMPILE);
    glScalef(Radius, Radius, Radius);
    glutSolidIcosahedron();
    glEndList();
}

TurnMarker::~TurnMarker() {
    glDeleteLists(displayList, 1);
}

void TurnMarker::draw() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Drawn over everything; the next frame turns the depth test on again.
    glDisable(GL_DEPTH_TEST);
    setMarkerMaterial(markerColours[side], 10);
    glPushMatrix();
    glTranslatef(0.55f, side == Red ? -0.25f : 0.25f, 0);
    glRotatef(spinAngle, 0, 0, 1);
    glCallList(displayList);
    glPopMatrix();
    glDisable(GL_BLEND);
}

void TurnMarker::turn(double seconds) {
    spinAngle = float(std::fmod(spinAngle + DegreesPerSecond * seconds, 360.0));
}
