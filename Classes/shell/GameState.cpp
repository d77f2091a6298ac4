#include "shell/GameState.h"

#include "engine/core/Director.h"

int selectedCake = 1;
int WhichCream = 1;
int WhichPattern = 1;
int WhichSticker = 1;
int WhichDoll = 1;
int WhichPhoto = 1;
bool IsBgMusic = true;
bool isEffectOn = true;
bool tallLayout = false;
float I5Height = 0.f;
std::atomic<float> scaleRatio{1.0f};
std::atomic<int> zipFlag{0};

namespace {
// The divisor follows the window's orientation at every call: the long side is 1024.
float divisorX(const engine::Size& win) { return win.width < win.height ? 768.f : 1024.f; }
float divisorY(const engine::Size& win) { return win.width > win.height ? 768.f : 1024.f; }
} // namespace

float designX(float x) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    return win.width * x / divisorX(win);
}

float designY(float y) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    return win.height * y / divisorY(win);
}

void resetGameState() {
    selectedCake = 1;
    WhichCream = WhichPattern = WhichSticker = WhichDoll = WhichPhoto = 1;
    IsBgMusic = true;
    isEffectOn = true;
    tallLayout = false;
    I5Height = 0.f;
    scaleRatio = 1.0f;
    zipFlag = 0;
}
