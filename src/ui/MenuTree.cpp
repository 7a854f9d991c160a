// Provisional: replaced by the menu commands.
#include "ui/MenuTree.h"

MenuTree::MenuTree(ChessApp* app_, int x_, int y_)
    : MenuItem("Main Menu", 0, this, x_, y_), app(app_), fileItem(), newItem(), openItem(),
      saveItem(), saveAsItem(), quitItem(), gameItem(), redPlayerItem(), bluePlayerItem(),
      levelItem(), bookMoveItem(), cameraItem(), cameraViewItems(), displayItem(), fullScreenItem(),
      boardTextureItem(), mirrorEffectItem(), slidePieceItem(), gameInfoItem(), advancedItem(),
      linearMappingItem(), textureBorderItem(), helpItem() {}
MenuTree::~MenuTree() {}
void MenuTree::onCommand(MenuItem*) {}
void MenuTree::refreshLabels() {}
void MenuTree::openGame() {}
void MenuTree::saveGame() {}
void MenuTree::saveGameAs() {}
