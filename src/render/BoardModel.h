// The playing board: its picture, or a plain white board with the black grid lines.
#pragma once

#include "render/Model.h"

#include <GL/gl.h>

class Image;
class TiledTexture;
struct TextureOptions;

// 512 board units make one world unit; the board is (0, 0)-(462, 512) in board units.
constexpr int BoardUnitsPerWorldUnit = 512;
constexpr int BoardWidthUnits = 462;
constexpr int BoardHeightUnits = 512;

class BoardModel : public Model {
  public:
    TiledTexture* picture;
    GLuint displayList; // the plain board, compiled at its first draw
    bool useTexture;

    BoardModel(const Image& image, TextureOptions options);
    ~BoardModel() override;
    BoardModel(const BoardModel&) = delete;
    BoardModel& operator=(const BoardModel&) = delete;

    // Draws under the material the frame has set.
    void draw() override;

  private:
    void compilePlainBoard();
};
