// Measures, in a real window on whatever OpenGL the display offers (Mesa's software renderer
// under Xvfb):
//   1. the time from the start of the program to the end of its first frame;
//   2. the time display() takes in the opening position at 640 x 480 with the board picture,
//      the textures and the mirror effect on (median of many frames);
//   3. what the event pump and the frames drawn during a search cost the computer's search,
//      over the engine's bench positions;
//   4. the processor time the game takes per second while it waits for a human move, while
//      paused, after the game has ended and during camera moves (the real event loop, 10 s
//      each, all threads of the process counted);
//   5. frames per second during a level-8 search, and the search's speed with and without
//      them (10 s each from the opening after Red's central cannon).
// Usage: render_bench [level] [frames] [seconds]; it runs in the game's run folder (pictures
// in gfx/).
#include "BenchSuite.h"
#include "ai/ComputerPlayer.h"
#include "app/ChessApp.h"
#include "app/GlutWindow.h"
#include "app/Settings.h"
#include "render/Camera.h"
#include "render/TitleSequence.h"
#include "rules/Fen.h"
#include "rules/Game.h"
#include "ui/PlayControls.h"

#include <GL/freeglut.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point programStart = Clock::now();

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double cpuSeconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double threadSeconds() {
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}
// Every thread of the process: the renderer's own threads included.
double processSeconds() {
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// Milliseconds since the kernel started this process (10 ms resolution).
double msSinceExec() {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char buffer[1024];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    const char* p = std::strrchr(buffer, ')');
    if (!p) return -1;
    // Field 22 (starttime) counts from field 3, right after the name.
    long long startTicks = 0;
    int field = 2;
    for (const char* c = p + 1; *c; ++c) {
        if (*c == ' ') {
            ++field;
            if (field == 22) {
                startTicks = std::atoll(c + 1);
                break;
            }
        }
    }
    timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    return nowMs - double(startTicks) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

class BenchApp : public ChessApp {
  public:
    using ChessApp::ChessApp;
    bool firstFrameDone = false;
    bool pumpOn = true;  // let the window system in while searching
    bool flashOn = true; // repaint the status line for every progress message
    long long pumpCalls = 0;
    long long messages = 0;
    // A search stops (as if paused) once the clock passes this; 0 for none.
    Clock::time_point searchDeadline{};

    long long frames = 0;

    void display() override {
        ChessApp::display();
        firstFrameDone = true;
        ++frames;
    }
    // The bench measures the search alone: the chosen move is not played.
    bool computerMove(int, int, int, int) override { return true; }
    void showMessage(const char* text) override {
        ++messages;
        if (flashOn) ChessApp::showMessage(text);
    }
    void pumpMessage() override {
        ++pumpCalls;
        if (pumpOn) ChessApp::pumpMessage();
        if ((pumpCalls & 1023) == 0 && searchDeadline != Clock::time_point{} &&
            Clock::now() >= searchDeadline)
            game->paused = true;
    }
};

BenchApp* gApp = nullptr;

void leaveLoop(int) {
    glutLeaveMainLoop();
}

// The camera swings between the two normal views, a new move as soon as one ends.
bool gSwinging = false;
int gSwingView = NormalRed;
void swingCamera(int) {
    if (!gSwinging) return;
    if (!gApp->camera->moving()) {
        gSwingView = gSwingView == NormalRed ? NormalBlue : NormalRed;
        gApp->camera->setView(gSwingView);
        gApp->afterEvent();
    }
    glutTimerFunc(10, swingCamera, 0);
}

struct LoopFigures {
    double cpuPerSecond; // processor seconds per second, all threads
    double framesPerSecond;
};

// Runs the game's own event loop for `seconds` and reports what it cost.
LoopFigures runLoop(double seconds) {
    gApp->afterEvent();
    const long long frames = gApp->frames;
    const Clock::time_point wall = Clock::now();
    const double cpu = processSeconds();
    glutTimerFunc(unsigned(seconds * 1000), leaveLoop, 0);
    glutMainLoop();
    const double elapsed = msSince(wall) / 1e3;
    return {(processSeconds() - cpu) / elapsed, double(gApp->frames - frames) / elapsed};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int level = argc > 1 ? std::atoi(argv[1]) : 4;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 300;
    const double loopSeconds = argc > 3 ? std::atof(argv[3]) : 10;
    if (chdir(QUENDAR_RUN_DIR) != 0) {
        std::fprintf(stderr, "render_bench: cannot enter %s\n", QUENDAR_RUN_DIR);
        return 1;
    }

    // 1. The program's own start-up sequence, up to the end of the first frame.
    const double execToMain = msSinceExec() - msSince(programStart);
    Settings* settings = new Settings();
    settings->load();
    settings->boardTexture = true;
    settings->mirrorEffect = true;
    settings->redPlayer = 0;
    settings->bluePlayer = 1;
    settings->maxDepth = level;
    settings->bookMove = false;
    gLinearMapping = settings->linearMapping;
    gTextureBorder = settings->textureBorder;
    char name[] = "";
    char* glutArgv[] = {name, nullptr};
    initGlut(1, glutArgv, GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    createWindow("Tabbin's Chinese Chess (OpenGL Edition) v1.00", WindowWidth, WindowHeight,
                 centredPosition(glutGet(GLUT_SCREEN_WIDTH), WindowWidth),
                 centredPosition(glutGet(GLUT_SCREEN_HEIGHT), WindowHeight));
    BenchApp* app = new BenchApp(settings);
    gApp = app;
    setCurrentWindow(app);
    while (!app->firstFrameDone) {
        glutMainLoopEvent();
        if (!app->firstFrameDone) app->idle();
    }
    glFinish();
    const double firstFrame = msSince(programStart);
    std::printf("start-up: first frame %.1f ms after main() (%.0f ms after exec, of which "
                "%.0f ms before main)\n",
                firstFrame, firstFrame + execToMain, execToMain);

    // 2. Frames of the opening position in the normal view.
    app->titleScreen->skip();
    app->state = Normal;
    app->camera->jumpTo(cameraViews[NormalRed]);
    app->reshape(WindowWidth, WindowHeight);
    for (int i = 0; i < 20; ++i) app->display(); // warm up
    glFinish();
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        const Clock::time_point t = Clock::now();
        app->display();
        glFinish();
        times.push_back(msSince(t));
    }
    double sum = 0;
    for (double t : times) sum += t;
    std::printf("display: median %.2f ms, mean %.2f ms over %d frames at %d x %d "
                "(board picture, textures, mirror effect) on %s\n",
                median(times), sum / frames, frames, WindowWidth, WindowHeight,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    // 3. The search over the bench positions: as the game runs it, without the event pump,
    //    and without the pump and the status repaints. Alternated to share the machine's noise.
    struct Variant {
        const char* name;
        bool pump, flash;
        double cpu = 0, wall = 0;
    } variants[] = {{"as played", true, true},
                    {"no pump (no frames)", false, true},
                    {"pump, no repaint", true, false},
                    {"no pump, no repaint", false, false}};
    Game& game = *app->game;
    // Each position is searched `Rounds` times per variant, in turn; the quickest run of
    // each counts (the least disturbed by whatever else the machine is doing).
    constexpr int Rounds = 3;
    long long nodes = 0, calls = 0, messages = 0, searchFrames = 0;
    double searchSeconds = 0;
    for (int i = 0; i < BenchPositionCount; ++i) {
        double bestCpu[4] = {1e9, 1e9, 1e9, 1e9}, bestWall[4] = {1e9, 1e9, 1e9, 1e9};
        for (int round = 0; round < Rounds; ++round) {
            for (int k = 0; k < 4; ++k) {
                const Variant& v = variants[k];
                std::string error;
                if (!setPositionFromFen(game, BenchPositions[i].fen, &error)) {
                    std::fprintf(stderr, "bench position %d: %s\n", i + 1, error.c_str());
                    return 1;
                }
                app->pumpOn = v.pump;
                app->flashOn = v.flash;
                app->pumpCalls = app->messages = 0;
                app->searchStartPosition->copyPositionFrom(game);
                app->searching = true;
                const long long swaps = app->frames;
                const Clock::time_point wall = Clock::now();
                const double cpu = threadSeconds();
                game.computerPlayer->play();
                bestCpu[k] = std::min(bestCpu[k], threadSeconds() - cpu);
                bestWall[k] = std::min(bestWall[k], msSince(wall) / 1e3);
                app->searching = false;
                if (k == 0 && round == 0) {
                    nodes += game.computerPlayer->nodes;
                    calls += app->pumpCalls;
                    messages += app->messages;
                    searchFrames += app->frames - swaps;
                    searchSeconds += msSince(wall) / 1e3;
                }
            }
        }
        for (int k = 0; k < 4; ++k) {
            variants[k].cpu += bestCpu[k];
            variants[k].wall += bestWall[k];
        }
    }
    std::printf("search at level %d over %d positions (quickest of %d runs each): %lld nodes, "
                "%lld pump calls, %lld status messages, %.1f frames per second as played\n",
                level, BenchPositionCount, Rounds, nodes, calls, messages,
                searchSeconds > 0 ? double(searchFrames) / searchSeconds : 0.0);
    for (const Variant& v : variants)
        std::printf("  %-20s processor %.3f s, wall %.3f s\n", v.name, v.cpu, v.wall);
    auto overhead = [](double a, double b) { return 100.0 * (a - b) / b; };
    std::printf("  pump and frames: %+.2f %% processor, %+.2f %% wall\n",
                overhead(variants[2].cpu, variants[3].cpu),
                overhead(variants[2].wall, variants[3].wall));
    std::printf("  status repaints: %+.2f %% processor, %+.2f %% wall\n",
                overhead(variants[1].cpu, variants[3].cpu),
                overhead(variants[1].wall, variants[3].wall));
    std::printf("  both, as played: %+.2f %% processor, %+.2f %% wall\n",
                overhead(variants[0].cpu, variants[3].cpu),
                overhead(variants[0].wall, variants[3].wall));

    // The pump's own cost per call while the window is idle.
    const int n = 2000000;
    app->pumpOn = true;
    const Clock::time_point t = Clock::now();
    for (int i = 0; i < n; ++i) app->pumpMessage();
    std::printf("pumpMessage: %.1f ns per call (it looks for events at most every 5 ms)\n",
                msSince(t) * 1e6 / n);
    const int events = 2000;
    const Clock::time_point te = Clock::now();
    for (int i = 0; i < events; ++i) glutMainLoopEvent();
    std::printf("glutMainLoopEvent: %.1f us per call with nothing waiting\n",
                msSince(te) * 1e3 / events);

    // 4. The game's own loop, title over, camera at rest, the pointer outside the window.
    struct Idle {
        const char* name;
        bool paused, over, swing;
    } idles[] = {{"waiting for a human move", false, false, false},
                 {"paused", true, false, false},
                 {"game over", false, true, false},
                 {"camera moves", true, false, true}};
    std::printf("event loop, %.0f s each (processor time per second, all threads):\n", loopSeconds);
    for (const Idle& idle : idles) {
        game.newGame();
        game.paused = idle.paused;
        game.gameOver = idle.over;
        app->state = Normal;
        app->humanSide = Red;
        app->camera->jumpTo(cameraViews[NormalRed]);
        app->frameWanted = true;
        gSwinging = idle.swing;
        if (idle.swing) glutTimerFunc(10, swingCamera, 0);
        const LoopFigures f = runLoop(loopSeconds);
        gSwinging = false;
        std::printf("  %-26s %5.1f %% of one core, %5.1f frames per second\n", idle.name,
                    100 * f.cpuPerSecond, f.framesPerSecond);
    }

    // 5. A level-8 search from the opening after Red's central cannon, stopped after the
    //    same time with and without the window's frames.
    settings->maxDepth = 8;
    struct Timed {
        const char* name;
        bool pump, hover;
    } timed[] = {{"frames (turn marker)", true, false},
                 {"frames (pointer on a button)", true, true},
                 {"no pump, no frames", false, false}};
    std::printf("level-8 search for %.0f s from the opening after Red's central cannon:\n",
                loopSeconds);
    for (const Timed& t : timed) {
        game.newGame();
        game.makeMove(MoveWord(1, 7, 4, 7));
        app->syncModels();
        app->humanSide = Red;
        app->pumpOn = t.pump;
        app->flashOn = true;
        app->playControls->hover(t.hover ? WindowWidth - 110 : -1, t.hover ? 450 : -1);
        app->searchStartPosition->copyPositionFrom(game);
        app->searching = true;
        app->searchDeadline = Clock::now() + std::chrono::milliseconds(long(loopSeconds * 1000));
        const long long swaps = swapCount(), frames = app->frames;
        const Clock::time_point wall = Clock::now();
        game.computerPlayer->play();
        const double elapsed = msSince(wall) / 1e3;
        app->searching = false;
        app->searchDeadline = {};
        game.paused = false;
        std::printf("  %-30s %8.0f nodes per second, %5.1f frames and %5.1f status repaints "
                    "per second\n",
                    t.name, game.computerPlayer->nodes / elapsed, (app->frames - frames) / elapsed,
                    (swapCount() - swaps - (app->frames - frames)) / elapsed);
    }
    app->playControls->hover(-1, -1);
    std::exit(0);
}
