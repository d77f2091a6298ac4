/*
 * Plays the game through its own touch input: it looks at the running scene, queues one finger
 * gesture in the window view and runs frames until the scene has answered. Player::playCake loops
 * over playStage, which hands the current stage to the matching method of Stages; that method
 * makes the gesture that is due and returns true, or names what it waits for and returns false.
 * Player::frame is where time passes: it asks the frame source for a frame, tracks the stage and
 * throws when the window closes or a stage lasts too long. What must be remembered between
 * gestures lives in Player. The monkey puts random touches between such stages and ends with a
 * whole cake.
 */
#include "Autoplay.h"

#include "front/MainScreen.h"
#include "front/Splash.h"
#include "shell/GameState.h"
#include "cakes/Cakes.h"
#include "toolkit/SavePopup.h"
#include "toolkit/Toolbar.h"
#include "workshop/CreamTable.h"
#include "workshop/StickerTable.h"
#include "workshop/BatterKitchen.h"
#include "workshop/CakeReady.h"
#include "workshop/CakeSelection.h"
#include "workshop/Oven.h"

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <malloc.h>
#include <unistd.h>

using namespace engine;

namespace autoplay {

namespace {

// The director's fixed step and the time handed to mainLoop both come from this value, so a fixed
// run has 60 frames to a game second.
constexpr float kFrame = 1.0f / 60.0f;

// A monotonic clock: changes of the system time cannot make a difference between two readings
// negative. Only such differences mean anything.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool inputOn() { return Director::getInstance().getEventDispatcher().isEnabled(); }

// A null node counts as busy, so callers may pass a button that was not built and simply go on
// waiting.
bool idle(const Node* node) { return node && node->getNumberOfRunningActions() == 0; }

// Null while a transition runs, before there is a scene, or when the scene's first child is not a
// layer. Callers treat null as "wait", which keeps the player from touching a scene that is still
// fading in.
Layer* runningLayer() {
    Scene* scene = Director::getInstance().getRunningScene();
    if (!scene || dynamic_cast<TransitionScene*>(scene) || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<Layer*>(scene->getChildren().front());
}

template <typename T> T* layerAs() { return dynamic_cast<T*>(runningLayer()); }

Vec2 centreOf(const Rect& r) { return Vec2(r.getMidX(), r.getMidY()); }

// Whether a point in the window (GL coordinates) lies well inside it.
bool inWindow(const Vec2& gl, float margin = 8.f) {
    // Both edges count as inside: with the default margin of 8, a 768 wide window accepts x from 8
    // to 760.
    const Size win = Director::getInstance().getWinSize();
    return gl.x >= margin && gl.y >= margin && gl.x <= win.width - margin && gl.y <= win.height - margin;
}

// Whether `node` is shown inside the window: visible up its parents, its middle on the screen.
bool onScreen(const Node* node) {
    if (!node) return false;
    // A hidden ancestor hides the node while the node's own flag stays true, hence the walk up to
    // the root.
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    const Rect box = node->getBoundingBox();
    // The bounding box is in the parent's coordinates, so the parent converts it; the box of a
    // node without a parent is taken as world coordinates.
    const Node* parent = node->getParent();
    const Vec2 mid(box.getMidX(), box.getMidY());
    return inWindow(parent ? parent->convertToWorldSpace(mid) : mid);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Frames

FixedFrames::FixedFrames() { Director::getInstance().setFixedStep(kFrame); }

// Returns false once the window is closed. Without a view the frame still runs, so a fixed run
// needs no window, unlike RealTimeFrames, which stops there.
bool FixedFrames::frame() {
    Director& director = Director::getInstance();
    GLView* view = director.getOpenGLView();
    if (view && (!view->pollEvents() || view->isCloseRequested())) return false;
    director.mainLoop(kFrame);
    // Picture writes run on a worker: finished here, a run does not depend on the machine's speed.
    RenderTexture::waitForPendingSaves();
    return true;
}

RealTimeFrames::RealTimeFrames() : _last(steadySeconds()) {}

// One frame at the pace of the wall clock, with the real time since the previous frame as its
// step. The first step counts from the construction of the object.
bool RealTimeFrames::frame() {
    Director& director = Director::getInstance();
    for (;;) {
        GLView* view = director.getOpenGLView();
        if (!view || !view->pollEvents() || view->isCloseRequested() || director.isEnding()) return false;
        // A minimised window keeps being polled every 50 ms without a mainLoop, so game time
        // stands still. _last is left alone meanwhile, which makes the first step after the pause
        // a long one.
        if (!view->isMinimised()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double start = steadySeconds();
    const float dt = static_cast<float>(start - _last);
    _last = start;
    director.mainLoop(dt); // the director clamps a stalled frame
    // The interval has a floor of 1 ms. The rest is measured from the start of the frame, so the
    // work counts: at 1/60 s, a frame that took 5 ms sleeps about 11.7 ms, and a late one does not
    // sleep at all.
    const double interval = std::max(0.001, static_cast<double>(director.getAnimationInterval()));
    const double rest = start + interval - steadySeconds();
    if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Stages

const char* stageName(Stage stage) {
    switch (stage) {
    case Stage::None: return "a change of scene";
    case Stage::Splash: return "splash";
    case Stage::MainMenu: return "main menu";
    case Stage::Selection: return "cake selection";
    case Stage::Kitchen: return "batter kitchen";
    case Stage::Oven: return "oven";
    case Stage::Decorating: return "decorating table";
    case Stage::StickerTable: return "sticker table";
    case Stage::CakeReady: return "cake ready";
    }
    return "?";
}

// Tells the stage by the type of the running layer. None covers both a transition and a layer of
// an unlisted type. The cake-ready presentation lies over the sticker table and is no scene of its
// own, so the table's flag tells those two stages apart.
Stage currentStage() {
    Layer* layer = runningLayer();
    if (!layer) return Stage::None;
    if (dynamic_cast<Splash*>(layer)) return Stage::Splash;
    if (dynamic_cast<MainScreen*>(layer)) return Stage::MainMenu;
    if (dynamic_cast<CakeSelection*>(layer)) return Stage::Selection;
    if (dynamic_cast<BatterKitchen*>(layer)) return Stage::Kitchen;
    if (dynamic_cast<Oven*>(layer)) return Stage::Oven;
    if (dynamic_cast<CreamTable*>(layer)) return Stage::Decorating;
    if (auto* table = dynamic_cast<StickerTable*>(layer))
        return table->isCakeReadyShown() ? Stage::CakeReady : Stage::StickerTable;
    return Stage::None;
}

namespace {
std::string stuckMessage(Stage stage, const std::string& what, double seconds) {
    // snprintf cuts a longer text at 511 characters instead of writing past the buffer.
    char text[512];
    std::snprintf(text, sizeof text, "stuck at the %s: waited %.1f s (game time) for %s", stageName(stage), seconds,
                  what.empty() ? "nothing in particular" : what.c_str());
    return text;
}
} // namespace

// The stage and the awaited thing are kept beside the message, so a catcher can use them without
// parsing text.
Stuck::Stuck(Stage s, const std::string& what, double seconds)
    : std::runtime_error(stuckMessage(s, what, seconds)), stage(s), waitingFor(what) {}

// ---------------------------------------------------------------------------------------------------
// The player's frames, clock and touches

Player::Player(FrameSource& frames) : _frames(frames) { restartStageClock(); }

// Game time, not wall time: waits and the stage limit therefore count the frames' steps, and stay
// the same on a slow machine in a fixed run.
double Player::now() const { return Director::getInstance().getTotalTime(); }

// A change of stage starts a new visit: the clock, the once-only picture, the sticker table's
// choices and the awaited text are all reset. A transition is a change too (to None), so coming
// back to the same table through one begins afresh.
Stage Player::trackStage() {
    const Stage s = currentStage();
    if (s != _stage) {
        _stage = s;
        _stageSince = now();
        _settledShot = false;
        _applied = 0;
        _waitingFor.clear();
    }
    return _stage;
}

// Gives the running stage its full time limit again and allows its settled picture once more.
// _applied and _waitingFor stay, unlike in trackStage, so a doll chosen before a burst of random
// touches still counts as chosen after it.
void Player::restartStageClock() {
    _stage = currentStage();
    _stageSince = now();
    _settledShot = false;
}

// Every wait and gesture passes through here, so loops elsewhere need no timeout of their own:
// both exceptions unwind through them. The stage is tracked before the limit is tested; a frame
// that changes the stage thus starts a new clock instead of tripping the old one.
void Player::frame() {
    if (!_frames.frame()) throw WindowClosed();
    trackStage();
    if (now() - _stageSince > stageLimit) throw Stuck(_stage, _waitingFor, now() - _stageSince);
}

void Player::wait(double seconds) {
    // The small slack absorbs rounding in the summed frame times: 0.1 s is six frames of 1/60 s,
    // and without it a sum just short of 0.1 would cost a seventh.
    const double end = now() + seconds - 1e-6;
    while (now() < end) frame();
}

// The condition is tested before the first frame, so one that already holds costs no time. If it
// never comes true, frame() ends the wait with Stuck and `what` in the message.
void Player::waitFor(const std::function<bool()>& done, const std::string& what) {
    _waitingFor = what;
    while (!done()) frame();
}

// Turns a point of `space` into world and then view coordinates; a null `space` means the point is
// in world coordinates already. Without a view the touch is dropped. The finger id is always 0, so
// gestures must not overlap.
void Player::queue(TouchInput::Phase phase, const Node* space, const Vec2& p) {
    GLView* view = Director::getInstance().getOpenGLView();
    if (!view) return;
    const Vec2 world = space ? space->convertToWorldSpace(p) : p;
    view->queueTouch(phase, 0, view->glToView(world));
}

// Takes view coordinates as they are, for touches that aim at the window and not at a node.
void Player::touchView(TouchInput::Phase phase, const Vec2& viewPoint) {
    if (GLView* view = Director::getInstance().getOpenGLView()) view->queueTouch(phase, 0, viewPoint);
    frame();
}

// A frame follows each queued phase, so the game handles the press before the next phase is
// queued. A tap takes two frames, a drag of 12 moves takes 14.
void Player::down(const Node* space, const Vec2& p) {
    queue(TouchInput::Phase::Began, space, p);
    frame();
}
void Player::move(const Node* space, const Vec2& p) {
    queue(TouchInput::Phase::Moved, space, p);
    frame();
}
void Player::up(const Node* space, const Vec2& p) {
    queue(TouchInput::Phase::Ended, space, p);
    frame();
}
// The point is converted anew for the press and for the release, so the finger goes along if
// `space` moves between the two.
void Player::tap(const Node* space, const Vec2& p) {
    down(space, p);
    up(space, p);
}
void Player::drag(const Node* space, const Vec2& from, const Vec2& to, int moves) {
    down(space, from);
    // The last move lands exactly on `to` before the release: from x 100 to 200 in 4 moves the
    // finger passes 125, 150, 175 and 200.
    for (int i = 1; i <= moves; ++i) move(space, from.lerp(to, float(i) / float(moves)));
    up(space, to);
}
// A null node makes neither a touch nor a frame.
void Player::tapNode(const Node* node) {
    if (!node) return;
    tapBox(node->getParent(), node->getBoundingBox());
}
// Presses the middle of the box when it is at least 2 points inside the window, else the middle of
// the part that shows. `box` is in the parent's coordinates, or in world coordinates without a
// parent.
void Player::tapBox(const Node* parent, const Rect& box) {
    const Vec2 mid(box.getMidX(), box.getMidY());
    if (!parent || inWindow(parent->convertToWorldSpace(mid), 2.f)) {
        tap(parent, mid);
        return;
    }
    // A finger reaches only what the screen shows: the shown part of the node, if any.
    const Vec2 a = parent->convertToWorldSpace(box.origin);
    const Vec2 b = parent->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY()));
    const Size win = Director::getInstance().getWinSize();
    // Cuts the box to the window. In a 768 wide window, a box from -150 to 50 has its middle at
    // -50, out of reach; the cut leaves 2 to 50 and the tap goes to 26. The corners are sorted
    // first, since a mirrored parent swaps them.
    const float x0 = std::max(std::min(a.x, b.x), 2.f), x1 = std::min(std::max(a.x, b.x), win.width - 2.f);
    const float y0 = std::max(std::min(a.y, b.y), 2.f), y1 = std::min(std::max(a.y, b.y), win.height - 2.f);
    if (x0 >= x1 || y0 >= y1) {
        std::fprintf(stderr, "autoplay: no tap: the node to tap is off the screen\n");
        // The frame keeps game time running although nothing was touched, so a caller that tries
        // again and again still reaches the stage limit.
        frame();
        return;
    }
    // Back into the parent's coordinates, because tap() converts from them to the world once more.
    tap(parent, parent->convertToNodeSpace(Vec2((x0 + x1) / 2.f, (y0 + y1) / 2.f)));
}

void Player::moment(const std::string& name) {
    if (onMoment) onMoment(_stage, name);
}

// ---------------------------------------------------------------------------------------------------
// Kitchen gesture points

namespace kitchen {
// Points on a flat ellipse inside the stir area: x swings between 10 % and 90 % of the width, y 10
// points about the middle. Each step turns 0.7 radians, so about nine moves make a round; i = 0 is
// the middle of the width, 10 points up.
Vec2 stirPoint(int i) {
    const Rect& r = BatterKitchen::kStirArea;
    const float t = 0.5f + 0.4f * std::sin(float(i) * 0.7f);
    return Vec2(r.getMinX() + r.size.width * t, r.getMidY() + 10.f * std::cos(float(i) * 0.7f));
}
// As stirPoint, but taller (20 points each way) and faster: 0.9 radians a step, about seven moves
// a round.
Vec2 mixPoint(int i) {
    const Rect& r = BatterKitchen::kMixArea;
    const float t = 0.5f + 0.4f * std::sin(float(i) * 0.9f);
    return Vec2(r.getMinX() + r.size.width * t, r.getMidY() + 20.f * std::cos(float(i) * 0.9f));
}
// In the kitchen layer's own coordinates, as carry() expects.
Vec2 eggDropPoint() { return Vec2(590, 687); }
} // namespace kitchen

// ---------------------------------------------------------------------------------------------------
// The stage players. Each looks at the scene, does the one gesture that is due (returning true), or
// says what it waits for (returning false: the caller makes a frame).

struct Stages {
    // A Stages object lives for one playStage call, so anything needed by a later call has to be
    // stored in the player.
    Player& p;
    int cake; // the cake to choose; from the kitchen on, the players make whichever cake was chosen

    // Set before returning false, so that a Stuck message names the wait the stage was in when its
    // time ran out.
    void wanting(const std::string& what) { p._waitingFor = what; }
    // The selection's page (from 1) that shows cake number `number`; 0 when the catalogue lacks it.
    static int pageOf(int number) {
        // Looks the cake up by its kind, so the catalogue need not be in the order of the numbers.
        // The entry at index 0 is page 1.
        const std::vector<CakeSpec>& cakes = cakeCatalogue();
        for (size_t i = 0; i < cakes.size(); ++i)
            if (cakes[i].kind == cakeKind(number)) return static_cast<int>(i) + 1;
        return 0;
    }
    void settledShot(const std::string& name) {
        // At most one picture for a visit of a stage; trackStage and restartStageClock arm it
        // again.
        if (p._settledShot) return;
        p._settledShot = true;
        p.moment(name);
    }

    // What every workshop scene may need first: input on, no saved notice over it, the preview off
    // and the settings panel folded. True when it did something (or must wait).
    bool tidy(Layer* layer, const WorkshopToolbar& toolbar, const std::function<bool()>& touchAllowed = {}) {
        // The checks go from what blocks everything to what merely lies in the way: input, notice,
        // preview, settings. Each branch that returns true has run at least one frame itself,
        // because playStage adds none after a true result.
        if (!inputOn()) {
            wanting("input to be switched on");
            p.frame();
            return true;
        }
        if (const auto* popup = coverOn<SavePopup>(layer)) {
            wanting("the saved notice to close");
            // A notice still moving or already closing is left alone and only gets a frame; it is
            // tapped on a later call.
            if (popup->closeButton() && idle(popup->closeButton()) && !popup->isClosing()) {
                p.tapNode(popup->closeButton());
                p.wait(0.2);
                return true;
            }
            p.frame();
            return true;
        }
        // An empty function means the scene has no such lock. It must not be called, as that would
        // throw.
        const bool allowed = !touchAllowed || touchAllowed();
        if (toolbar.previewToggle() && toolbar.isPreviewOn()) {
            wanting("the preview button to take a tap");
            if (allowed && !toolbar.isMoving(ToolbarButton::Preview) && !toolbar.isMoving(ToolbarButton::Map))
                p.tapNode(toolbar.previewToggle());
            else p.frame();
            return true;
        }
        if (toolbar.isSettingsOpen()) {
            wanting("the settings panel to fold");
            // The panel is tapped only when the settings button and all six others stand still.
            // The 1.2 s then give it time to fold before the scene is looked at again.
            const bool busy = toolbar.isMoving(ToolbarButton::Settings) || toolbar.isMoving(ToolbarButton::Map);
            bool moving = false;
            for (ToolbarButton b : {ToolbarButton::Map, ToolbarButton::Music, ToolbarButton::Sound,
                                    ToolbarButton::Preview, ToolbarButton::Share, ToolbarButton::Save})
                moving = moving || toolbar.isMoving(b);
            if (allowed && !busy && !moving) {
                p.tapNode(toolbar.settingsButton());
                p.wait(1.2);
            } else {
                p.frame();
            }
            return true;
        }
        return false;
    }

    // ---- splash ----
    bool splash() {
        // The splash is never touched, so this returns false every time and playStage makes the
        // frames. In a fixed run these would eat up the stage limit far faster than real time
        // passes, hence the short real sleep in each.
        settledShot("splash");
        wanting("the host to report the resources unpacked");
        // The unpack runs on the host's worker, in real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    }

    // ---- main menu ----
    bool mainMenu() {
        auto* menu = layerAs<MainScreen>();
        const Sprite* play = menu ? menu->playButton() : nullptr;
        wanting("the play button to idle");
        if (!menu || !play || !inputOn() || !menu->isIdle(MainScreen::Button::Play)) return false;
        // Returning false here is the signal playStage looks for; tapping play instead would start
        // another cake.
        if (p._saved && p._playingCake) return false; // the cake is done: playCake stops here
        settledShot("main-menu");
        p.tap(menu, play->getPosition());
        return true;
    }

    // ---- cake selection ----
    bool selection() {
        auto* sel = layerAs<CakeSelection>();
        if (!sel) return false;
        if (tidy(sel, sel->toolbar())) return true;
        // Pages count from 1, like pageOf's result. A call taps one arrow at most and the page is
        // read again on the next, so a random touch that turned the pages does no harm.
        const int page = sel->page();
        const int wanted = pageOf(cake);
        if (page < wanted) {
            wanting("the next arrow");
            // An arrow is tapped only while the first cake rests, whatever page shows, so the tap
            // does not fall into a running slide.
            if (sel->nextButton() && sel->isNextArrowOn() && sel->isCakeAtRest(0)) {
                settledShot("cake-selection");
                p.tap(sel, sel->nextButton()->getPosition());
                return true;
            }
            return false;
        }
        if (page > wanted) {
            wanting("the back arrow");
            if (sel->backButton() && sel->isBackArrowOn() && sel->isCakeAtRest(0)) {
                p.tap(sel, sel->backButton()->getPosition());
                return true;
            }
            return false;
        }
        if (wanted < 1 || wanted > static_cast<int>(sel->cakes().size())) {
            wanting("the cake to be offered");
            return false;
        }
        // Page 3 is index 2; the bounds were checked just above.
        const Sprite* chosen = sel->cakes()[static_cast<size_t>(wanted - 1)];
        wanting("the chosen cake to come to rest");
        // A cake at rest can still lie outside the window, so being on the screen is asked
        // separately.
        if (!chosen || !sel->isCakeAtRest(static_cast<size_t>(wanted - 1)) || !onScreen(chosen)) return false;
        settledShot("cake-selection");
        p.tap(sel, chosen->getPosition());
        return true;
    }

    // ---- batter kitchen ----
    // Everything here is read from the values the kitchen shows (where each item is, whether it moves
    // or shows); the touches go to those points in the kitchen's own coordinates.
    using Item = BatterKitchen::Item;
    using Tool = BatterKitchen::ToolState;
    // Picks `tool` up and moves the finger through `point(i)` while it is held (at most `limit` moves).
    void stirWith(BatterKitchen* k, Item tool, Vec2 (*point)(int), int limit) {
        // The stirring ends when the kitchen itself takes the tool out of the Held state, or after
        // `limit` moves. If the press did not take hold, no move is made and the finger just
        // lifts. At one frame a move, 1000 moves last about 16.7 s in a fixed run.
        p.down(k, k->look(tool).position);
        int i = 0;
        while (k->stateOf(tool) == Tool::Held && i < limit) p.move(k, point(i++));
        p.up(k, point(i));
    }
    // Still and inside the window, where a finger reaches it.
    static bool ready(const BatterKitchen* k, Item item) {
        // One snapshot serves all the tests, so they speak of the same moment.
        const BatterKitchen::Look look = k->look(item);
        if (!look.exists || look.animating || !look.visible) return false;
        return inWindow(k->convertToWorldSpace(Vec2(look.box.getMidX(), look.box.getMidY())));
    }
    // Weaker than ready(): the item may be hidden or missing, it just must not be moving. Used on
    // the in-hand items, so that no new gesture starts while the last one's still runs.
    static bool still(const BatterKitchen* k, Item item) { return !k->look(item).animating; }
    // Drags from where `item` is to `to`: each move goes its share of the way from where the item is at
    // that moment, so a tool that follows the finger eases into its place.
    void carry(BatterKitchen* k, Item item, const Vec2& to, int moves = 8) {
        p.down(k, k->look(item).position);
        // For an item that follows the finger the shares apply to what is left. With 8 moves the
        // first goes 1/8 of the way, the second 2/8 of the remaining 7/8; after four about 79 % is
        // done, and the eighth lands on `to`. For an item that stays put the path is evenly
        // spaced.
        for (int i = 1; i <= moves; ++i) p.move(k, k->look(item).position.lerp(to, float(i) / float(moves)));
        p.up(k, to);
    }

    // Makes the first gesture whose conditions hold, in a fixed order, so no recipe step is
    // stored: the kitchen's own state decides, and play resumes correctly after random touches.
    // The next button comes first because once it shows nothing else is left to do here.
    bool kitchen() {
        auto* k = layerAs<BatterKitchen>();
        if (!k) return false;
        if (tidy(k, k->toolbar())) return true;
        settledShot("kitchen");
        if (k->look(Item::NextButton).visible) {
            p.moment("kitchen-batter-poured");
            p.tap(k, k->look(Item::NextButton).position);
            return true;
        }
        if (!k->isGasOn()) {
            p.tap(k, k->look(Item::StoveKnob).position);
            return true;
        }
        // Nothing below is tried until the pan is placed; the call returns false while the pan is
        // on its way.
        if (k->stateOf(Item::FryPan) != Tool::Placed) {
            wanting("the pan to come up");
            if (!ready(k, Item::FryPan)) return false;
            carry(k, Item::FryPan, centreOf(BatterKitchen::kPanTarget));
            return true;
        }
        if (k->stateOf(Item::Bowl) == Tool::Placed && ready(k, Item::Bowl)) {
            carry(k, Item::Bowl, k->look(Item::PourBowl).position);
            return true;
        }
        if (ready(k, Item::Blender) && still(k, Item::BlenderInHand)) {
            stirWith(k, Item::Blender, &kitchen::mixPoint, 1000);
            return true;
        }
        if (ready(k, Item::FlourBag) && still(k, Item::FlourInHand)) {
            carry(k, Item::FlourBag, centreOf(BatterKitchen::kFlourTarget));
            return true;
        }
        // With the egg in the hand at rest, the first ready egg of the three is taken, one for
        // each call.
        if (still(k, Item::EggInHand))
            for (size_t i = 0; i < 3; ++i)
                if (ready(k, BatterKitchen::egg(i))) {
                    carry(k, BatterKitchen::egg(i), kitchen::eggDropPoint());
                    return true;
                }
        // Being ready is not enough for the spoon: it must also be idle, or a spoon in another
        // state would be picked up.
        if (ready(k, Item::Spoon) && k->stateOf(Item::Spoon) == Tool::Idle) {
            stirWith(k, Item::Spoon, &kitchen::stirPoint, 400);
            return true;
        }
        if (ready(k, Item::ButterDish) && still(k, Item::ButterPiece)) {
            carry(k, Item::ButterDish, centreOf(BatterKitchen::kButterTarget));
            return true;
        }
        wanting("the next tool to come into the kitchen");
        return false;
    }

    // ---- oven ----
    bool oven() {
        auto* o = layerAs<Oven>();
        if (!o) return false;
        if (tidy(o, o->toolbar())) return true;
        settledShot("oven");
        // The oven keeps the order of the steps; the player taps whichever of the three is visible
        // and Ready. The order of this table matters only if two are ready at once.
        const std::pair<const Sprite*, Oven::TapState> items[] = {{o->ovenDoorClosed(), o->closedDoorState()},
                                                                  {o->ovenDoorOpen(), o->openDoorState()},
                                                                  {o->timerDial(), o->dialState()}};
        for (const auto& [item, state] : items)
            if (item->isVisible() && state == Oven::TapState::Ready) {
                p.tap(o, item->getPosition());
                return true;
            }
        if (o->isNextOffered()) {
            p.moment("oven-baked");
            p.tap(o, o->nextButton()->getPosition());
            return true;
        }
        wanting("the oven to take its next tap (or the cake to bake)");
        return false;
    }

    // ---- the two decorating tables: a category, then a thumbnail in its strip ----
    // Of the thumbnails a table shows in its strip's window (well inside the window), the `pick`-th
    // (wrapping): the point to press in the table's layer.
    static std::optional<Vec2> shownThumb(const Layer* table, const std::vector<std::pair<int, Vec2>>& thumbs,
                                          int pick) {
        // The 40 point margin leaves out thumbnails close to the window's edge.
        std::vector<Vec2> shown;
        for (const auto& [item, at] : thumbs)
            if (inWindow(table->convertToWorldSpace(at), 40.f)) shown.push_back(at);
        // Also keeps the modulo below from dividing by zero. With five thumbnails shown, pick 7
        // gives index 2.
        if (shown.empty()) return std::nullopt;
        return shown[static_cast<size_t>(pick) % shown.size()];
    }

    // Works out from the table's own counts which category is still due, then makes one tap
    // towards it: open its strip, take a thumbnail, or close a strip that is in the way.
    bool decorating() {
        auto* d = layerAs<CreamTable>();
        if (!d) return false;
        if (tidy(d, d->toolbar(), [d] { return d->isTouchAllowed(); })) return true;
        wanting("the table to take taps again (the cream, the panel or the strip still moving)");
        if (!d->isTouchAllowed() || d->isApplying() || !d->isPanelAtRest()) return false;
        settledShot("decorating");
        using B = CreamTable::Button;
        const bool panelOpen = d->isPanelOpen();
        const int placed = d->placedCount();
        std::optional<B> want;
        // Cream, then pattern, then decor until it counts and at least three pieces are placed.
        // With nothing wanted the strip is closed and next is pressed.
        if (!d->isCreamCounted()) want = B::Cream;
        else if (!d->isPatternCounted()) want = B::Pattern;
        else if (!d->isDecorCounted() || placed < 3) want = B::Decor;

        if (!want) {
            if (panelOpen) {
                p.tapBox(d, d->buttonBox(B::Close));
                return true;
            }
            wanting("the next button");
            if (!d->isNextShown() || d->isNextPressed()) return false;
            p.moment("decorating-done");
            p.tapBox(d, d->buttonBox(B::Next));
            return true;
        }
        if (panelOpen && d->lastButton() == want) {
            wanting("the strip to come to rest on its first thumbnails");
            // Rest alone is not enough, as the strip can stand still for a moment before it glides
            // to its first items; the time since the category press covers that.
            if (p.now() - p._lastCategoryPress < 1.7) return false;
            // The pick moves on by two for each placed piece: for cake 3 it is 3, 5 and 7, which
            // over five shown thumbnails gives indexes 3, 0 and 2. Cream and pattern use the
            // cake's number.
            const std::optional<Vec2> thumb = shownThumb(d, d->shownThumbs(*want),
                                                         *want == B::Decor ? cake + 2 * placed : cake);
            if (!thumb) return false;
            p.tap(d, *thumb);
            // Gives the table a few frames to react before its state is read again.
            p.wait(0.1);
            return true;
        }
        // The strip of another category is open: it is closed now, and a later call opens the
        // right one.
        if (panelOpen) {
            p.tapBox(d, d->buttonBox(B::Close));
            return true;
        }
        p.tapBox(d, d->buttonBox(*want));
        p._lastCategoryPress = p.now();
        return true;
    }

    bool stickerTable();
    bool cakeReady();
};

// ---------------------------------------------------------------------------------------------------
// Sticker table and cake ready

// What the player did at this visit of the sticker table (Player::_applied).
constexpr unsigned kDollChosen = 1, kPhotoChosen = 2, kTagDragged = 4;

// Same scheme as decorating(): one tap towards the category that is due. The order is doll or
// photo if the cake offers them, birthday tag, the optional drag of the tag, then next.
bool Stages::stickerTable() {
    auto* t = layerAs<StickerTable>();
    if (!t) return false;
    if (tidy(t, t->toolbar(), [t] { return t->isTouchAllowed(); })) return true;
    wanting("the table to take taps again (the panel or the strip still moving)");
    if (!t->isTouchAllowed() || t->isApplying() || !t->isPanelAtRest()) return false;
    settledShot("sticker-table");
    using B = StickerTable::Button;
    const bool panelOpen = t->isPanelOpen();
    std::optional<B> want;
    // The doll or photo is chosen once at each visit of the table (an earlier cake's choice still shows),
    // and the birthday tag until the next button shows.
    // The table dresses the cake in the making (a random finger may have chosen another one).
    const CakeSpec::StickerTableSpec& offers = chosenCake().stickerTable;
    if (offers.dolls.offered() && !(p._applied & kDollChosen)) want = B::Doll;
    else if (offers.photos.offered() && !(p._applied & kPhotoChosen)) want = B::Photo;
    else if (!t->isTagOnCake()) want = B::Tag;

    if (!want) {
        if (panelOpen) {
            p.tapBox(t, t->buttonBox(B::Close));
            return true;
        }
        // The drag happens only when a target was set, once for each visit, and after the strip is
        // closed.
        if (p.tagDragTo && !(p._applied & kTagDragged)) {
            wanting("the birthday tag to rest on the cake");
            if (!t->isTagOnCake()) return false;
            p.drag(t, t->tagPoint(), *p.tagDragTo, 12);
            p._applied |= kTagDragged;
            return true;
        }
        wanting("the next button");
        // The next button counts as shown when its position is inside the window; a second press
        // is avoided by asking the table whether it was pressed.
        if (!inWindow(t->convertToWorldSpace(t->buttonPoint(B::Next))) || t->isNextPressed()) return false;
        p.moment("sticker-table-dressed");
        p.tapBox(t, t->buttonBox(B::Next));
        // The dressed cake is written, then the presentation comes over the table.
        p.waitFor([t] { return t->isCakeReadyShown() || currentStage() != Stage::StickerTable; },
                  "the cake-ready layer after next");
        return true;
    }
    if (panelOpen && t->lastButton() == want) {
        wanting("the strip to come to rest on its first thumbnails");
        // This strip starts sliding to its first items 0.6 s after it opens, so a thumbnail picked
        // earlier could move away under the finger.
        if (p.now() - p._lastCategoryPress < 1.7) return false;
        // For cake 2 the pick is 3: the fourth of six shown thumbnails, or the first of three.
        const std::optional<Vec2> thumb = shownThumb(t, t->shownThumbs(*want), cake + 1);
        if (!thumb) return false;
        p.tap(t, *thumb);
        // The choices are bits of one number: doll and dragged tag together are 1 + 4 = 5. They
        // are set only after a thumbnail was really tapped.
        if (want == B::Doll) p._applied |= kDollChosen;
        if (want == B::Photo) p._applied |= kPhotoChosen;
        p.wait(0.1);
        return true;
    }
    if (panelOpen) {
        p.tapBox(t, t->buttonBox(B::Close));
        return true;
    }
    const Vec2 category = t->buttonPoint(*want);
    const Vec2 at = t->convertToWorldSpace(category);
    // The button may still be sliding in, or be parked far outside. Its position goes into the
    // awaited text, so a Stuck message shows where it stood.
    if (!inWindow(at)) {
        char text[160];
        std::snprintf(text, sizeof text, "the %s button to show (now at %.0f,%.0f; close button at %.0f)",
                      want == B::Doll    ? "doll"
                      : want == B::Photo ? "photo"
                                         : "birthday tag",
                      at.x, at.y, t->convertToWorldSpace(t->buttonPoint(B::Close)).y);
        wanting(text);
        return false;
    }
    p.tapBox(t, t->buttonBox(*want));
    p._lastCategoryPress = p.now();
    return true;
}

// Goes through save, saved notice and home over several calls. The presentation is looked up as a
// cover on the sticker table, and the saved notice as a cover on the presentation.
bool Stages::cakeReady() {
    auto* t = layerAs<StickerTable>();
    const auto* r = coverOn<CakeReady>(t);
    if (!r) return false;
    wanting("input to be switched on");
    if (!inputOn()) return false;
    if (const auto* popup = coverOn<SavePopup>(r)) {
        wanting("the saved picture and the saved notice's close button");
        const std::string picture = FileUtils::getInstance().getWritablePath() + "my_image.jpg";
        // The notice alone does not prove the save: _saved is set only when the picture file
        // exists too.
        if (!FileUtils::getInstance().isFileExist(picture)) return false;
        if (!popup->closeButton() || !idle(popup->closeButton()) || popup->isClosing()) return false;
        // The notice can be seen by more than one call, but the moment is reported once for each
        // cake.
        if (!p._saved) {
            p._saved = true;
            p.moment("cake-ready-saved");
        }
        p.tapNode(popup->closeButton());
        p.wait(0.2);
        return true;
    }
    wanting("the cake-ready buttons to idle");
    // Both buttons must be at rest before either is tapped.
    if (!idle(r->saveButton()) || !idle(r->homeButton())) return false;
    if (!p._saved) {
        // _settledShot is still false only at the first look of a visit, so the extra second is
        // spent once.
        if (!p._settledShot) p.wait(1.0); // the confetti bursts
        settledShot("cake-ready");
        // The stale picture of an earlier save must not pass for this one.
        std::remove((FileUtils::getInstance().getWritablePath() + "my_image.jpg").c_str());
        p.tapNode(r->saveButton());
        p.wait(0.1);
        return true;
    }
    // Reached only after a save and with the notice gone; the main menu that follows is where
    // playCake finishes.
    p.tapNode(r->homeButton());
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Playing

Stage Player::playStage(int cake) {
    Stages stages{*this, cake};
    // The stage at the start is fixed here and the loop ends as soon as another one runs. A
    // transition counts as a stage too, so one call may do nothing but wait for the next scene.
    const Stage stage = trackStage();
    while (trackStage() == stage) {
        bool acted = false;
        switch (stage) {
        case Stage::None: _waitingFor = "the next scene to fade in"; break;
        case Stage::Splash: acted = stages.splash(); break;
        case Stage::MainMenu:
            acted = stages.mainMenu();
            // The one way out without a change of stage: the cake is saved and the menu is back,
            // so nothing is left to tap.
            if (_saved && _playingCake && !acted) return stage;
            break;
        case Stage::Selection: acted = stages.selection(); break;
        case Stage::Kitchen: acted = stages.kitchen(); break;
        case Stage::Oven: acted = stages.oven(); break;
        case Stage::Decorating: acted = stages.decorating(); break;
        case Stage::StickerTable: acted = stages.stickerTable(); break;
        case Stage::CakeReady: acted = stages.cakeReady(); break;
        }
        // A gesture has already run its own frames; only an idle look needs one here, or the loop
        // would spin without time passing.
        if (!acted) frame();
    }
    return trackStage();
}

void Player::playCake(int cake) {
    // Refused before any state changes, so an unknown number leaves the player as it was.
    if (!isKnownCake(cakeKind(cake))) throw std::invalid_argument("no such cake in the catalogue");
    _saved = false;
    _playingCake = true;
    // Clears the flag however playCake is left, also when frame() throws WindowClosed or Stuck.
    // Left standing, it would make mainMenu() refuse to start a cake in a later playStage.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{_playingCake};
    restartStageClock();
    for (;;) {
        // Starts from whatever stage is running and plays on until the menu comes back after a
        // save, so the caller need not be at the main menu.
        const Stage stage = trackStage();
        if (stage == Stage::MainMenu && _saved) {
            // Home again: the menu settles before the last picture.
            auto* menu = layerAs<MainScreen>();
            waitFor([menu] { return menu->playButton() && menu->isIdle(MainScreen::Button::Play); },
                    "the main menu to settle");
            moment("main-menu-home");
            // Counts only cakes that were saved and brought home; one cut short by an exception is
            // not counted.
            ++_finished;
            return;
        }
        playStage(cake);
    }
}

// ---------------------------------------------------------------------------------------------------
// The monkey

MonkeyReport runMonkey(Player& player, int cake, const MonkeyOptions& options) {
    MonkeyReport report;
    // Xorshift never leaves zero, so a seed of 0 is replaced by 1.
    uint32_t state = options.seed ? options.seed : 1;
    auto next = [&state] { // xorshift32: the same run for the same seed on every machine
        // From state 1: the first shift gives 8193, the second changes nothing, the third gives
        // 270369, the first number drawn.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    // Ten thousand equal steps, `lo` included and `hi` not: across 768 the points lie 0.0768
    // apart.
    auto uniform = [&next](float lo, float hi) { return lo + (hi - lo) * float(next() % 10000) / 10000.f; };
    bool seen[9] = {};
    GLView* view = Director::getInstance().getOpenGLView();
    const Size frameSize = view ? view->getFrameSize() : Size(768, 1024);
    using Phase = TouchInput::Phase;

    // Bursts of random touches take turns with one played stage until the budget is spent; 250
    // events in bursts of 100 make rounds of 100, 100 and 50. The burst must be at least 1, or the
    // count would not grow.
    while (report.events < options.events) {
        player.restartStageClock();
        for (int i = 0; i < options.burst && report.events < options.events; ++i, ++report.events) {
            const Stage at = player.trackStage();
            // None is left out, so transitions do not count as a stage seen.
            if (at != Stage::None && !seen[static_cast<int>(at)]) {
                seen[static_cast<int>(at)] = true;
                ++report.stagesSeen;
            }
            const Vec2 from(uniform(0, frameSize.width), uniform(0, frameSize.height));
            player.touchView(Phase::Began, from);
            // About one event in three is a drag, of 2 to 21 moves; the others are taps. Either
            // counts as one event, however many frames it takes.
            if (next() % 3 == 0) { // a drag
                const Vec2 to(uniform(0, frameSize.width), uniform(0, frameSize.height));
                const int moves = 2 + static_cast<int>(next() % 20);
                for (int m = 1; m <= moves; ++m) player.touchView(Phase::Moved, from.lerp(to, float(m) / float(moves)));
                player.touchView(Phase::Ended, to);
            } else {
                player.touchView(Phase::Ended, from);
            }
            // Up to 11 idle frames, so touches also fall at uneven moments of the game's
            // animations.
            const int rest = static_cast<int>(next() % 12);
            for (int f = 0; f < rest; ++f) player.frame();
        }
        // The autoplay moves the game on by one stage.
        player.restartStageClock();
        // Throws Stuck if the random touches left the game in a state the player cannot lead on
        // from.
        player.playStage(cake);
        ++report.stagesPlayed;
    }
    player.restartStageClock();
    // A whole cake at the end shows that the game can still be played through from wherever the
    // touches left it.
    player.playCake(cake);
    return report;
}

uint64_t residentBytes(bool trim) {
    // Freed heap pages the allocator still holds would count as resident: handed back first.
#if defined(__GLIBC__)
    if (trim) malloc_trim(0);
#else
    (void)trim; // a browser's memory is the page's: nothing to hand back, and no /proc to read
#endif
    // The first two numbers of statm are the total and the resident size, counted in pages: 25000
    // resident pages of 4096 bytes make 102400000 bytes. A result of 0 means the size could not be
    // read.
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long size = 0, resident = 0;
    const int n = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    if (n != 2) return 0;
    return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

} // namespace autoplay
