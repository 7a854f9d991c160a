// Prints the game's screen geometry as JSON: the window size, the projection, the four
// camera views and where squares and piece tops lie in the world. The scripts that click on
// the real window project squares to pixels with these figures.
#include "app/GlutWindow.h"
#include "render/Camera.h"
#include "render/Model.h"
#include "render/PieceModel.h"

#include <cstdio>

namespace {

void printVec(const char* name, const Vec3& v, const char* after) {
    std::printf("\"%s\": [%.17g, %.17g, %.17g]%s", name, v.x, v.y, v.z, after);
}

} // namespace

int main() {
    std::printf("{\n  \"window\": [%d, %d],\n", WindowWidth, WindowHeight);
    std::printf("  \"field_of_view\": %.17g,\n", FieldOfView);
    std::printf("  \"square_size\": %.17g,\n", SquareSize);
    std::printf("  \"piece_top\": %.17g,\n", double(PieceHeight) / PieceUnitsPerWorldUnit);
    const Vec3 origin = squareToWorld(0, 0);
    std::printf("  ");
    printVec("square_0_0", origin, ",\n");
    std::printf("  \"cameras\": [\n");
    for (int i = 0; i < 4; ++i) {
        std::printf("    {");
        printVec("eye", cameraViews[i].eye, ", ");
        printVec("center", cameraViews[i].center, ", ");
        printVec("up", cameraViews[i].up, i < 3 ? "},\n" : "}\n");
    }
    std::printf("  ]\n}\n");
    return 0;
}
