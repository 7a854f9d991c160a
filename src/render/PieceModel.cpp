#include "render/PieceModel.h"

#include "render/Texture.h"
#include "rules/Types.h"

#include <GL/glu.h>
#include <cmath>

GLuint gPieceLists = 0;

namespace {

// The angle between two corners of a disc: 2 pi / 16, rounded to the value the pieces have
// always been drawn with (the exact quotient moves a few edge pixels).
constexpr double SegmentAngle = 0.39269908125;
static_assert(PieceSegments == 16, "SegmentAngle is a sixteenth of a turn");

} // namespace

void buildPieceGeometry() {
    if (gPieceLists) return;
    gPieceLists = glGenLists(2);

    // The top face: a 16-sided disc with the whole texture square mapped onto it, centred.
    glNewList(gPieceLists, GL_COMPILE);
    glNormal3f(0, 0, 1);
    glBegin(GL_POLYGON);
    for (int i = 0; i < PieceSegments; ++i) {
        const double theta = i * SegmentAngle;
        const double c = std::cos(theta), s = std::sin(theta);
        glTexCoord2d((c + 1) / 2, (s + 1) / 2);
        glVertex3d(PieceRadius * c, PieceRadius * s, PieceHeight);
    }
    glEnd();
    glEndList();

    // The wall, open at the bottom; the body texture wraps once around and once upwards.
    GLUquadric* quadric = gluNewQuadric();
    gluQuadricDrawStyle(quadric, GLU_FILL);
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluQuadricTexture(quadric, GL_TRUE);
    glNewList(gPieceLists + 1, GL_COMPILE);
    gluCylinder(quadric, PieceRadius, PieceRadius, PieceHeight, PieceSegments, 1);
    glEndList();
    gluDeleteQuadric(quadric);
}

void deletePieceGeometry() {
    if (!gPieceLists) return;
    glDeleteLists(gPieceLists, 2);
    gPieceLists = 0;
}

PieceModel::PieceModel(PowerOfTwoTexture* engraving, PowerOfTwoTexture* body, int side_, int index_,
                       int file_, int rank_)
    : file(float(file_)), rank(float(rank_)), side(side_), index(index_), highlight(Opaque),
      engravingTexture(engraving), bodyTexture(body), slideFromFile(0), slideFromRank(0),
      slideToFile(0), slideToRank(0), slideStep(0) {}

void PieceModel::draw() {
    draw(true);
}

void PieceModel::draw(bool textured) const {
    glPushMatrix();
    const Vec3 at = squareToWorld(file, rank);
    glTranslated(at.x, at.y, at.z);
    const float unit = 1.0f / PieceUnitsPerWorldUnit;
    glScalef(unit, unit, unit);
    // Each side's engravings read upright from its own end of the board.
    if (side == Blue) glRotatef(180, 0, 0, 1);

    if (highlight == Opaque) {
        const GLfloat white[4] = {1, 1, 1, 1};
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, white);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const GLfloat halfWhite[4] = {1, 1, 1, 0.5f};
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, halfWhite);
    }

    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, engravingTexture ? engravingTexture->textureName : 0);
    }
    glCallList(gPieceLists);
    if (textured) glBindTexture(GL_TEXTURE_2D, bodyTexture ? bodyTexture->textureName : 0);
    glCallList(gPieceLists + 1);

    if (textured) glDisable(GL_TEXTURE_2D);
    if (highlight == Translucent) glDisable(GL_BLEND);
    glPopMatrix();
}

bool PieceModel::advanceSlide() {
    ++slideStep;
    file = slideFromFile + (slideToFile - slideFromFile) * slideStep * 0.25f;
    rank = slideFromRank + (slideToRank - slideFromRank) * slideStep * 0.25f;
    return slideStep < SlideSteps;
}
