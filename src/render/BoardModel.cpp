#include "render/BoardModel.h"

#include "render/Texture.h"
#include "render/TgaImage.h"

BoardModel::BoardModel(const Image& image, TextureOptions options)
    : picture(new TiledTexture(image, options)), displayList(0), useTexture(false) {}

BoardModel::~BoardModel() {
    if (displayList) glDeleteLists(displayList, 1);
    delete picture;
}

void BoardModel::draw() {
    glPushMatrix();
    const float unit = 1.0f / BoardUnitsPerWorldUnit;
    glScalef(unit, unit, unit);
    glTranslatef(-BoardWidthUnits / 2.0f, -BoardHeightUnits / 2.0f, 0);
    if (useTexture && picture->tileCount > 0) {
        // One board unit per pixel, the picture's first row along Red's edge. Without a
        // readable picture the plain board stands in, rather than no board at all.
        picture->draw(0, 0, 0, 0, picture->width, picture->height);
    } else {
        if (!displayList) compilePlainBoard();
        glCallList(displayList);
    }
    glPopMatrix();
}

void BoardModel::compilePlainBoard() {
    displayList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);

    // The surface takes the board material.
    glNormal3f(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3i(0, 0, 0);
    glVertex3i(BoardWidthUnits, 0, 0);
    glVertex3i(BoardWidthUnits, BoardHeightUnits, 0);
    glVertex3i(0, BoardHeightUnits, 0);
    glEnd();

    // The lines, unlit and opaque, two units above the surface so that they never sink in.
    glDisable(GL_LIGHTING);
    glColor4f(0, 0, 0, 1);
    glBegin(GL_LINES);
    auto line = [](int x0, int y0, int x1, int y1) {
        glVertex3i(x0, y0, 2);
        glVertex3i(x1, y1, 2);
    };
    // The outer files run through the river.
    line(31, 31, 31, 481);
    line(431, 31, 431, 481);
    // The palace diagonals.
    line(181, 31, 281, 131);
    line(281, 31, 181, 131);
    line(181, 481, 281, 381);
    line(281, 481, 181, 381);
    // The inner files stop at the river's banks.
    for (int x = 81; x <= 381; x += 50) {
        line(x, 281, x, 481);
        line(x, 231, x, 31);
    }
    for (int y = 31; y <= 481; y += 50) line(31, y, 431, y);
    glEnd();
    glEnable(GL_LIGHTING);

    glEndList();
}
