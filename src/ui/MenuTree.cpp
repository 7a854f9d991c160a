// The menu tree's items, their commands and their labels.
#include "ui/MenuTree.h"

#include "ai/ComputerPlayer.h"
#include "ai/HumanPlayer.h"
#include "app/ChessApp.h"
#include "app/GlutWindow.h"
#include "app/Settings.h"
#include "platform/DocumentOpener.h"
#include "platform/FileDialog.h"
#include "render/BoardModel.h"
#include "render/Camera.h"
#include "render/InfoPanel.h"
#include "rules/Game.h"

#include <GL/freeglut.h>
#include <cstdio>

namespace {

enum MenuId {
    MainMenuId = 0,
    FileId = 1,
    NewId = 2,
    OpenId = 3,
    SaveId = 4,
    SaveAsId = 5,
    QuitId = 6,
    GameId = 7,
    RedPlayerId = 8,
    BluePlayerId = 9,
    LevelId = 10,
    BookMoveId = 11,
    CameraId = 12,
    NormalRedViewId = 13,
    TopBlueViewId = 16,
    DisplayId = 17,
    FullScreenId = 18,
    BoardTextureId = 19,
    MirrorEffectId = 20,
    SlidePieceId = 21,
    GameInfoId = 22,
    AdvancedId = 23,
    LinearMappingId = 24,
    TextureBorderId = 25,
    HelpId = 26
};

const char* onOff(bool value) {
    return value ? "on" : "off";
}

const char* playerKind(int player) {
    return player == 1 ? "computer" : "human";
}

void setFormatted(MenuItem* item, const char* format, const char* value) {
    char text[sizeof item->label];
    std::snprintf(text, sizeof text, format, value);
    item->setLabel(text);
}

} // namespace

MenuTree::MenuTree(ChessApp* app_, int x_, int y_)
    : MenuItem("Main Menu", MainMenuId, this, x_, y_), app(app_) {
    // Each item joins its parent as soon as it exists, so children stand in creation order.
    auto make = [this](MenuItem* parent, const char* text, int itemId) {
        MenuItem* item = new MenuItem(text, itemId, this, 0, 0);
        parent->addChild(item);
        return item;
    };
    fileItem = make(this, "File", FileId);
    newItem = make(fileItem, "New", NewId);
    openItem = make(fileItem, "Open", OpenId);
    saveItem = make(fileItem, "Save", SaveId);
    saveAsItem = make(fileItem, "Save as", SaveAsId);
    quitItem = make(fileItem, "Quit", QuitId);
    gameItem = make(this, "Game", GameId);
    redPlayerItem = make(gameItem, "", RedPlayerId);
    bluePlayerItem = make(gameItem, "", BluePlayerId);
    levelItem = make(gameItem, "", LevelId);
    bookMoveItem = make(gameItem, "", BookMoveId);
    cameraItem = make(this, "Camera", CameraId);
    for (int i = 0; i < 4; ++i) cameraViewItems[i] = make(cameraItem, "", NormalRedViewId + i);
    displayItem = make(this, "Display", DisplayId);
    fullScreenItem = make(displayItem, "", FullScreenId);
    boardTextureItem = make(displayItem, "", BoardTextureId);
    mirrorEffectItem = make(displayItem, "", MirrorEffectId);
    slidePieceItem = make(displayItem, "", SlidePieceId);
    gameInfoItem = make(displayItem, "", GameInfoId);
    advancedItem = make(displayItem, "Advanced settings", AdvancedId);
    linearMappingItem = make(advancedItem, "", LinearMappingId);
    textureBorderItem = make(advancedItem, "", TextureBorderId);
    helpItem = make(this, "Help", HelpId);
    refreshLabels();
}

MenuTree::~MenuTree() {
    MenuItem* items[] = {fileItem,           newItem,
                         openItem,           saveItem,
                         saveAsItem,         quitItem,
                         gameItem,           redPlayerItem,
                         bluePlayerItem,     levelItem,
                         bookMoveItem,       cameraItem,
                         cameraViewItems[0], cameraViewItems[1],
                         cameraViewItems[2], cameraViewItems[3],
                         displayItem,        fullScreenItem,
                         boardTextureItem,   mirrorEffectItem,
                         slidePieceItem,     gameInfoItem,
                         advancedItem,       linearMappingItem,
                         textureBorderItem,  helpItem};
    for (MenuItem* item : items) delete item;
}

void MenuTree::onCommand(MenuItem* item) {
    if (item->childCount > 0) {
        item->toggle();
        layout();
        return;
    }
    Settings* settings = app->settings;
    Game* game = app->game;
    switch (item->id) {
    case NewId:
        app->runBoardCommand(DeferredCommand::NewGame);
        break;
    case OpenId:
        app->runBoardCommand(DeferredCommand::Open);
        break;
    case SaveId:
        app->runBoardCommand(DeferredCommand::Save);
        break;
    case SaveAsId:
        app->runBoardCommand(DeferredCommand::SaveAs);
        break;
    case QuitId:
        settings->save();
        app->quit();
    case RedPlayerId:
    case BluePlayerId: {
        int side = item->id == RedPlayerId ? Red : Blue;
        int& player = side == Red ? settings->redPlayer : settings->bluePlayer;
        player = player == 1 ? 0 : 1;
        game->players[side] = player == 1 ? static_cast<Player*>(game->computerPlayer)
                                          : static_cast<Player*>(game->humanPlayer);
        // A running search sees the flag and gives up.
        game->paused = true;
        app->showMessage("Press Play button to continue");
        settings->save();
        refreshLabels();
        break;
    }
    case LevelId:
        settings->maxDepth = settings->maxDepth % 6 + 1;
        settings->save();
        refreshLabels();
        break;
    case BookMoveId:
        settings->bookMove = !settings->bookMove;
        settings->save();
        refreshLabels();
        break;
    case NormalRedViewId:
    case NormalRedViewId + 1:
    case NormalRedViewId + 2:
    case TopBlueViewId:
        settings->cameraType = item->id - NormalRedViewId;
        app->camera->setView(settings->cameraType);
        settings->save();
        refreshLabels();
        break;
    case FullScreenId:
        settings->fullScreen = !settings->fullScreen;
        if (settings->fullScreen) {
            enterFullScreen();
            app->requestFrame();
        } else {
            glutReshapeWindow(WindowWidth, WindowHeight);
            glutPositionWindow(centredPosition(glutGet(GLUT_SCREEN_WIDTH), WindowWidth),
                               centredPosition(glutGet(GLUT_SCREEN_HEIGHT), WindowHeight));
        }
        settings->save();
        refreshLabels();
        break;
    case BoardTextureId:
        settings->boardTexture = !settings->boardTexture;
        settings->save();
        app->boardModel->useTexture = settings->boardTexture;
        refreshLabels();
        break;
    case MirrorEffectId:
        settings->mirrorEffect = !settings->mirrorEffect;
        settings->save();
        refreshLabels();
        break;
    case SlidePieceId:
        settings->slidePiece = !settings->slidePiece;
        settings->save();
        refreshLabels();
        break;
    case GameInfoId:
        settings->gameInfo = !settings->gameInfo;
        settings->save();
        app->infoPanel->expanded = settings->gameInfo;
        refreshLabels();
        break;
    case LinearMappingId:
    case TextureBorderId: {
        bool& option =
            item->id == LinearMappingId ? settings->linearMapping : settings->textureBorder;
        option = !option;
        settings->save();
        // Textures take these options only when they are created at start-up.
        app->showMessage("This option will be changed next time");
        refreshLabels();
        break;
    }
    case HelpId:
        if (!openDocument("UserGuide.txt"))
            app->showMessage("Cannot open 'UserGuide.txt': xdg-open is not available");
        break;
    default:
        break;
    }
}

void MenuTree::refreshLabels() {
    const Settings* s = app->settings;
    setFormatted(redPlayerItem, "Red: %s", playerKind(s->redPlayer));
    setFormatted(bluePlayerItem, "Blue: %s", playerKind(s->bluePlayer));
    char text[sizeof label];
    std::snprintf(text, sizeof text, "Level: %d", s->maxDepth);
    levelItem->setLabel(text);
    setFormatted(bookMoveItem, "Book move: %s", onOff(s->bookMove));
    static const char* const viewNames[4] = {"Normal Red", "Normal Blue", "Top Red", "Top Blue"};
    for (int i = 0; i < 4; ++i) {
        std::snprintf(text, sizeof text, "%c%s", i == s->cameraType ? '*' : ' ', viewNames[i]);
        cameraViewItems[i]->setLabel(text);
    }
    setFormatted(fullScreenItem, "Full screen: %s", onOff(s->fullScreen));
    setFormatted(boardTextureItem, "Board texture: %s", onOff(s->boardTexture));
    setFormatted(mirrorEffectItem, "Mirror effect: %s", onOff(s->mirrorEffect));
    setFormatted(slidePieceItem, "Slide piece: %s", onOff(s->slidePiece));
    setFormatted(gameInfoItem, "Game info: %s", onOff(s->gameInfo));
    setFormatted(linearMappingItem, "Linear mapping: %s", onOff(s->linearMapping));
    setFormatted(textureBorderItem, "Texture border: %s", onOff(s->textureBorder));
}

void MenuTree::openGame() {
    char path[Game::FileNameSize];
    DialogResult result = chooseFileToOpen(path, sizeof path, processWindowEvents);
    if (result == DialogResult::Confirmed)
        app->game->loadGame(path);
    else
        reportDialogProblem(result);
}

void MenuTree::saveGame() {
    Game* game = app->game;
    if (game->fileName[0] == 0) {
        saveGameAs();
        return;
    }
    // saveGame copies the path into fileName, so it must not be handed fileName itself.
    char path[Game::FileNameSize];
    std::snprintf(path, sizeof path, "%s", game->fileName);
    game->saveGame(path);
}

void MenuTree::saveGameAs() {
    char path[Game::FileNameSize];
    DialogResult result = chooseFileToSave(path, sizeof path, processWindowEvents);
    if (result == DialogResult::Confirmed)
        app->game->saveGame(path);
    else
        reportDialogProblem(result);
}

void MenuTree::reportDialogProblem(DialogResult result) {
    switch (result) {
    case DialogResult::Unavailable:
        app->showMessage("No file dialog available: install zenity");
        break;
    case DialogResult::Failed:
        app->showMessage("The file dialog could not be shown");
        break;
    case DialogResult::TooLong:
        app->showMessage("The chosen file name is too long");
        break;
    default: // confirmed or cancelled: nothing to say
        break;
    }
}
