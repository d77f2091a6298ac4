// Autoplay: plays the game the way a player does, through the same touches a finger makes, found from
// the live scene's nodes (a tool is dragged from where it lies now, a button tapped once it is idle
// and visible). The players never count frames: each one looks at the running scene, waits until the
// next thing to touch is ready, and touches it. That also lets them pick a cake up from any state a
// random finger (the monkey) left it in.
//
// Frames come from a FrameSource: fixed 1/60 s steps as fast as possible (headless runs, tests), or
// real-time frames in the desktop window. Every wait counts game time against a limit per stage; a
// player that waits too long throws Stuck, naming the stage and what it waited for.
#pragma once

#include "engine/Engine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace autoplay {

using engine::Node;
using engine::Vec2;

// ---- frames ----

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Makes one frame; false once the window was closed.
    virtual bool frame() = 0;
};

// Fixed 1/60 s frames as fast as the machine goes. Picture writes finish between frames, so a run is
// the same every time.
class FixedFrames : public FrameSource {
public:
    FixedFrames();
    bool frame() override;
};

// Frames at the game's real pace: the platform's events, then a frame of the real elapsed time, then
// a sleep to the next frame's start (as the desktop main loop does).
class RealTimeFrames : public FrameSource {
public:
    RealTimeFrames();
    bool frame() override;

private:
    double _last = 0.0;
};

// ---- stages ----

enum class Stage { None, Splash, MainMenu, Selection, Kitchen, Oven, Decorating, StickerTable, CakeReady };
const char* stageName(Stage stage);
// The stage the running scene shows (None during a fade between scenes).
Stage currentStage();

// A player that waited longer than its stage allows.
class Stuck : public std::runtime_error {
public:
    Stuck(Stage stage, const std::string& waitingFor, double seconds);
    Stage stage;
    std::string waitingFor;
};

// The window was closed while playing.
class WindowClosed : public std::runtime_error {
public:
    WindowClosed() : std::runtime_error("the window was closed") {}
};

// ---- the player ----

class Player {
public:
    explicit Player(FrameSource& frames);

    // Game seconds one stage may take before the player gives up (Stuck).
    double stageLimit = 120.0;
    // Where the player leaves the birthday tag on the sticker table once it is on the cake, before
    // pressing next: a point of the table's layer, where the tag's centre follows the finger. None:
    // the tag stays at its place.
    std::optional<Vec2> tagDragTo;
    // Called at each moment worth a picture: a stage shown and settled, a stage's work done. The
    // frame just drawn shows it.
    std::function<void(Stage stage, const std::string& moment)> onMoment;

    // Plays cake `cake` (1 to 3) from whatever is running to the finished cake, saves its picture and
    // goes home to the main menu. Throws Stuck.
    void playCake(int cake);
    // Plays the running stage for cake `cake` until another stage runs. Returns the new stage.
    Stage playStage(int cake);

    // ---- frames and the clock ----
    void frame();
    void wait(double seconds);
    // Frames until `done` holds; `what` is what the stuck message names.
    void waitFor(const std::function<bool()>& done, const std::string& what);
    double now() const;
    // The stage the player is in and since when (the stage clock); restarts the clock on a change.
    Stage trackStage();
    void restartStageClock();

    // ---- touches at a point in `space`'s coordinates (null: GL coordinates), one frame each ----
    void down(const Node* space, const Vec2& p);
    void move(const Node* space, const Vec2& p);
    void up(const Node* space, const Vec2& p);
    void tap(const Node* space, const Vec2& p);
    // Down at `from`, `moves` moves on the way, up at `to`.
    void drag(const Node* space, const Vec2& from, const Vec2& to, int moves = 8);
    // A tap on the middle of `node`'s box, in its parent's space.
    void tapNode(const Node* node);
    // Taps the middle of what the window shows of `box` (in `parent`'s coordinates), as a finger does.
    void tapBox(const Node* parent, const engine::Rect& box);
    // A touch straight in view pixels (the monkey's).
    void touchView(engine::TouchInput::Phase phase, const Vec2& viewPoint);

    // Whether the cake of the last playCake was saved.
    bool cakeSaved() const { return _saved; }
    int cakesFinished() const { return _finished; }

private:
    friend struct Stages;
    void moment(const std::string& name);
    void queue(engine::TouchInput::Phase phase, const Node* space, const Vec2& p);

    FrameSource& _frames;
    Stage _stage = Stage::None;
    double _stageSince = 0.0;
    std::string _waitingFor;
    bool _saved = false;
    bool _playingCake = false; // playCake stops at the main menu once the cake is saved
    bool _settledShot = false; // the settled picture of the current stage was taken
    int _finished = 0;
    unsigned _applied = 0; // what the player did at this visit of the sticker table (see Stages)
    double _lastCategoryPress = -10.0;
};

// ---- gesture points the players share with the scene tests ----

namespace kitchen {
// A point inside the butter's stirring area, swinging from side to side (move number i).
Vec2 stirPoint(int i);
// A point inside the blender's mixing area, swinging from side to side (move number i).
Vec2 mixPoint(int i);
// Where a carried egg is let go over the bowl: where the hint points.
Vec2 eggDropPoint();
} // namespace kitchen

// ---- the monkey ----

struct MonkeyOptions {
    uint32_t seed = 1;
    int events = 2000; // random taps and drags in all
    int burst = 25;    // random events between two stages the autoplay plays
};

struct MonkeyReport {
    int events = 0;
    int stagesPlayed = 0;
    int stagesSeen = 0; // distinct stages (of the eight) the random events reached
};

// Random taps and drags at random points of the window, in bursts; between bursts the autoplay plays
// the running stage so the later scenes are reached too. At the end the autoplay finishes a cake: the
// one in the making, or `cake` when none is.
MonkeyReport runMonkey(Player& player, int cake, const MonkeyOptions& options);

// Resident memory of this process in bytes (from /proc/self/statm); 0 when unknown. With `trim`, the
// heap's free pages are first handed back to the system, so the figure is what the game holds.
uint64_t residentBytes(bool trim = false);

} // namespace autoplay
