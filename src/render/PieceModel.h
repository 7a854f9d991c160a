// The 32 piece models: lit discs with an engraving on top, able to slide between squares.
#pragma once

#include "render/Model.h"

#include <GL/gl.h>

class PowerOfTwoTexture;

// Piece units: 1536 to the world unit, so one square is 150.
constexpr int PieceUnitsPerWorldUnit = 1536;
constexpr int PieceRadius = 64;
constexpr int PieceHeight = 50;
constexpr int PieceSegments = 16;

// First of the two shared display lists: +0 the top face, +1 the wall. 0 while not built.
extern GLuint gPieceLists;

// Compiles the shared piece geometry once; needs the OpenGL context.
void buildPieceGeometry();
void deletePieceGeometry();

class PieceModel : public Model {
  public:
    static constexpr int SlideSteps = 4;

    float file;
    float rank;
    int side;
    int index;
    enum Highlight : int { Opaque = 0, Translucent = 1 };

    Highlight highlight; // Translucent while the player holds the piece
    PowerOfTwoTexture* engravingTexture;
    PowerOfTwoTexture* bodyTexture;
    int slideFromFile;
    int slideFromRank;
    int slideToFile;
    int slideToRank;
    int slideStep;

    PieceModel(PowerOfTwoTexture* engraving, PowerOfTwoTexture* body, int side, int index, int file,
               int rank);

    // The piece with its engraving and body textures.
    void draw() override;
    // The piece with its textures, or plain white (as in the mirror image below the board).
    void draw(bool textured) const;
    // Moves a quarter of the way along the slide; true while more steps remain.
    bool advanceSlide();
};
