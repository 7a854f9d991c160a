// Provisional: replaced by the menu widget.
#include "ui/MenuItem.h"

#include <cstdio>

MenuItem::MenuItem(const char* label_, int id_, MenuReceiver* receiver_, int x_, int y_)
    : label(), expanded(false), id(id_), x(x_), y(y_), width(0), spin(0), hovered(false),
      glyphLists(0), receiver(receiver_), children(), childCount(0), showArrow(false) {
    setLabel(label_);
}
MenuItem::~MenuItem() {}
void MenuItem::setLabel(const char* text) {
    std::snprintf(label, sizeof label, "%s", text);
}
void MenuItem::addChild(MenuItem* item) {
    if (childCount < MaxChildren) children[childCount++] = item;
}
int MenuItem::layout() {
    return y - RowHeight;
}
void MenuItem::draw() {}
bool MenuItem::click(int, int, int, int) {
    return false;
}
bool MenuItem::hover(int, int) {
    return false;
}
bool MenuItem::tick() {
    return false;
}
bool MenuItem::contains(int, int) const {
    return false;
}
