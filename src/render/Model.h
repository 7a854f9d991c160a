// The base of every drawable object of the scene, and where the squares lie in the world.
#pragma once

#include "render/Camera.h"

// One square of the board in world units (50 board units of 512 to the world unit).
constexpr double SquareSize = 50.0 / 512.0;

class Model {
  public:
    bool visible = false;

    virtual ~Model() = default;
    virtual void draw() = 0;
};

// Centre of a square in the board plane; fractional values place a sliding piece between
// squares. Files run along x, rank 9 (Red's back rank) lies at -y.
inline Vec3 squareToWorld(double file, double rank) {
    return Vec3{(file - 4.0) * SquareSize, (4.5 - rank) * SquareSize, 0.0};
}
