// Feedback in the scene: the held piece's targets and the side to move.
#pragma once

#include "render/Model.h"

#include <GL/gl.h>

class Board;
class Piece;
class Game;

// Translucent marker colours: Red, Blue, and a target that would capture.
extern const GLfloat markerColours[3][4];
constexpr int CaptureColour = 2;

// Small octahedrons over every target of the held piece; the one under the cursor spins.
class TargetMarker : public Model {
  public:
    static constexpr float Radius = 0.02f;
    static constexpr float Height = 0.02f;        // over an empty square
    static constexpr float CaptureHeight = 0.06f; // above the piece that would be taken

    GLuint displayList;
    float spinAngle;

    TargetMarker();
    ~TargetMarker() override;
    TargetMarker(const TargetMarker&) = delete;
    TargetMarker& operator=(const TargetMarker&) = delete;

    void draw() override;
    // One marker per entry of the piece's move list.
    void drawTargets(const Board& board, const Piece& piece);
};

// An icosahedron beside the board on the half of the side to move, turning while play runs.
class TurnMarker : public Model {
  public:
    static constexpr float Radius = 0.04f;

    Game* game;
    GLuint displayList;
    int spinAngle;

    explicit TurnMarker(Game* game);
    ~TurnMarker() override;
    TurnMarker(const TurnMarker&) = delete;
    TurnMarker& operator=(const TurnMarker&) = delete;

    void draw() override;
};
