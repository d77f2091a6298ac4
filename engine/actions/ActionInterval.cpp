/*
 * Animates node properties and combines actions, all from one progress value. A simple action sets
 * its property from a fixed start value on each update, so rounding errors don't build up and
 * progress may skip ahead; most read that start from the node in startWithTarget. Sequence, Spawn
 * and Repeat turn progress back into seconds and give each child its own local progress through
 * update, not step. They end a child with update(1) and then stop, and record it so that the child
 * isn't stopped twice.
 */
#include "engine/actions/ActionInterval.h"

#include "engine/nodes/Node.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Slack in seconds for end tests, since progress passes through float and may come back as a time
// just short of a boundary.
constexpr double kEps = 1e-5;

template <typename T> T* finishCreate(T* action, float duration) {
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}
} // namespace

// ---- Sequence ----

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    auto* seq = new Sequence();
    double total = 0.0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        seq->_actions.emplace_back(a);
        // _ends holds running totals: durations 1, 0 and 2 give ends 1, 1 and 3. Negative
        // durations count as 0 so that the ends never go down.
        total += std::max(0.f, a->getDuration());
        seq->_ends.push_back(total);
    }
    return finishCreate(seq, static_cast<float>(total));
}

Sequence::~Sequence() = default;

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No child starts here. update starts each when its turn comes, so a MoveTo after a MoveBy
    // reads the position the MoveBy left.
    _current = -1;
    _currentStopped = true;
}

void Sequence::stop() {
    // Only the running child needs a stop: those before it were stopped at handover and those
    // after it haven't started.
    if (_current >= 0 && !_currentStopped) {
        _actions[static_cast<size_t>(_current)]->stop();
        _currentStopped = true;
    }
    ActionInterval::stop();
}

void Sequence::update(float time) {
    // _ends is empty too, and back() on it would be undefined.
    if (_actions.empty()) return;
    // At the end the exact total is used, since time * _duration goes through a duration rounded
    // to float and might miss the last end.
    const double now = time >= 1.f ? _ends.back() : static_cast<double>(time) * _duration;
    // One update may pass several children. With ends 1, 1 and 3, time 0.5 gives now = 1.5: the
    // first ends, the second starts and ends, and the third starts with local progress (1.5 - 1) /
    // 2 = 0.25.
    for (;;) {
        if (_current < 0) {
            _current = 0;
            _actions[0]->startWithTarget(_target);
            _currentStopped = false;
        }
        const size_t i = static_cast<size_t>(_current);
        FiniteTimeAction* action = _actions[i].get();
        const double start = i == 0 ? 0.0 : _ends[i - 1];
        const double end = _ends[i];
        const bool last = i + 1 == _actions.size();
        if (!last && now + kEps >= end) {
            // This one is over: give it its end and hand over to the next in the same step.
            action->update(1.f);
            action->stop();
            _currentStopped = true;
            ++_current;
            _actions[static_cast<size_t>(_current)]->startWithTarget(_target);
            _currentStopped = false;
            continue;
        }
        const double length = end - start;
        double local = length > 0.0 ? (now - start) / length : 1.0;
        if (now + kEps >= end) local = 1.0;
        action->update(static_cast<float>(std::clamp(local, 0.0, 1.0)));
        // A child's stop may change the node, as Blink's does, so it follows the final update. The
        // flag keeps Sequence::stop from calling it again.
        if (last && time >= 1.f && !_currentStopped) {
            action->stop();
            _currentStopped = true;
        }
        break;
    }
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    // Children are cloned too, since each keeps its own target and start values while running.
    for (const RefPtr<FiniteTimeAction>& a : _actions) copies.push_back(a->clone());
    return createWithVector(copies);
}

// ---- Spawn ----

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    auto* spawn = new Spawn();
    float longest = 0.f;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        spawn->_actions.emplace_back(a);
        longest = std::max(longest, a->getDuration());
    }
    spawn->_finished.assign(spawn->_actions.size(), false);
    return finishCreate(spawn, longest);
}

Spawn::~Spawn() = default;

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (size_t i = 0; i < _actions.size(); ++i) {
        _actions[i]->startWithTarget(target);
        _finished[i] = false;
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < _actions.size(); ++i)
        if (!_finished[i]) {
            _actions[i]->stop();
            _finished[i] = true;
        }
    ActionInterval::stop();
}

void Spawn::update(float time) {
    const double now = static_cast<double>(time) * _duration;
    for (size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i]) continue;
        FiniteTimeAction* a = _actions[i].get();
        const double d = a->getDuration();
        // Durations 1 and 3 at time 0.5 give now = 1.5: the first is over and gets exactly 1, the
        // second gets 0.5. At time 1 every child ends, even if rounding leaves now short.
        const bool over = time >= 1.f || now + kEps >= d;
        a->update(over ? 1.f : static_cast<float>(now / d));
        if (over) {
            a->stop();
            _finished[i] = true;
        }
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const RefPtr<FiniteTimeAction>& a : _actions) copies.push_back(a->clone());
    return createWithVector(copies);
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    auto* r = new Repeat();
    r->_inner = action;
    // A count of 0 is raised to 1, so the action runs at least once.
    r->_times = std::max(1u, times);
    return finishCreate(r, action->getDuration() * static_cast<float>(r->_times));
}

Repeat::~Repeat() = default;

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _run = 0;
    _inner->startWithTarget(target);
    _innerRunning = true;
}

void Repeat::stop() {
    if (_innerRunning) {
        _inner->stop();
        _innerRunning = false;
    }
    ActionInterval::stop();
}

void Repeat::update(float time) {
    const double one = _inner->getDuration();
    const double now = static_cast<double>(time) * _duration;
    // Finish every run that is over by now.
    while (_run + 1 < _times && (one <= 0.0 || now + kEps >= (_run + 1) * one)) {
        // With 3 runs of 0.5 s, time 0.8 gives now = 1.2: two runs end here, at 0.5 and 1.0, and
        // the third gets (1.2 - 1.0) / 0.5 = 0.4. The last run is left to the code below, which
        // doesn't restart it.
        _inner->update(1.f);
        _inner->stop();
        ++_run;
        // A fresh start makes the inner action read the node again, so a repeated MoveBy goes on
        // from where the last run ended.
        _inner->startWithTarget(_target);
    }
    // Ends the last run and clears _innerRunning so that Repeat::stop doesn't stop it again.
    if (time >= 1.f) {
        _inner->update(1.f);
        if (_innerRunning) {
            _inner->stop();
            _innerRunning = false;
        }
        return;
    }
    const double local = one > 0.0 ? (now - _run * one) / one : 1.0;
    _inner->update(static_cast<float>(std::clamp(local, 0.0, 1.0)));
}

Repeat* Repeat::clone() const { return create(_inner->clone(), _times); }

// ---- simple transforms ----

DelayTime* DelayTime::create(float duration) { return finishCreate(new DelayTime(), duration); }

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->_end = position;
    return finishCreate(a, duration);
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
}
void MoveTo::update(float t) {
    if (_target) _target->setPosition(_start.lerp(_end, t));
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->_delta = delta;
    return finishCreate(a, duration);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
}
void MoveBy::update(float t) {
    // Sets start plus offset and overwrites other changes of position, so two moves running
    // together don't add up.
    if (_target) _target->setPosition(_start + _delta * t);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo();
    a->_endX = sx;
    a->_endY = sy;
    return finishCreate(a, duration);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (_target) _target->setScale(_startX + (_endX - _startX) * t, _startY + (_endY - _startY) * t);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new ScaleBy();
    a->_byX = sx;
    a->_byY = sy;
    return finishCreate(a, duration);
}
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}
void ScaleBy::update(float t) {
    if (!_target) return;
    // The factors multiply the start scale: 2 scaled by 1.5 ends at 3 and is 2.5 halfway.
    const float ex = _startX * _byX, ey = _startY * _byY;
    _target->setScale(_startX + (ex - _startX) * t, _startY + (ey - _startY) * t);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->_end = degrees;
    return finishCreate(a, duration);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = std::fmod(target->getRotation(), 360.f);
    _delta = _end - _start;
    // Takes the shorter way round: from 350 to 10 the difference -340 becomes 20, so the node
    // turns on to 370, the same heading as 10.
    if (_delta > 180.f) _delta -= 360.f;
    if (_delta < -180.f) _delta += 360.f;
}
void RotateTo::update(float t) {
    if (_target) _target->setRotation(_start + _delta * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy();
    a->_delta = degrees;
    return finishCreate(a, duration);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The angle isn't wrapped here, so a delta of 720 gives two full turns.
    _start = target->getRotation();
}
void RotateBy::update(float t) {
    if (_target) _target->setRotation(_start + _delta * t);
}

SkewTo* SkewTo::create(float duration, float sx, float sy) {
    auto* a = new SkewTo();
    a->_endX = sx;
    a->_endY = sy;
    return finishCreate(a, duration);
}
void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getSkewX();
    _startY = target->getSkewY();
}
void SkewTo::update(float t) {
    if (!_target) return;
    _target->setSkewX(_startX + (_endX - _startX) * t);
    _target->setSkewY(_startY + (_endY - _startY) * t);
}

SkewBy* SkewBy::create(float duration, float dx, float dy) {
    auto* a = new SkewBy();
    a->_dX = dx;
    a->_dY = dy;
    return finishCreate(a, duration);
}
void SkewBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getSkewX();
    _startY = target->getSkewY();
}
void SkewBy::update(float t) {
    if (!_target) return;
    _target->setSkewX(_startX + _dX * t);
    _target->setSkewY(_startY + _dY * t);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->_end = opacity;
    return finishCreate(a, duration);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getOpacity();
}
void FadeTo::update(float t) {
    if (!_target) return;
    const float v = static_cast<float>(_start) + (static_cast<float>(_end) - static_cast<float>(_start)) * t;
    // An easing curve can push v outside 0 to 255, which uint8_t can't hold, so it is clamped
    // before the cast. Rounding turns 127.5 into 128.
    _target->setOpacity(static_cast<uint8_t>(std::lround(clampf(v, 0.f, 255.f))));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->_end = 255;
    return finishCreate(a, duration);
}

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->_end = 0;
    return finishCreate(a, duration);
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* a = new TintTo();
    a->_end = color;
    return finishCreate(a, duration);
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getColor();
}
void TintTo::update(float t) {
    if (!_target) return;
    // The difference is taken in float, so a falling channel works too: 200 to 100 at t = 0.25
    // gives 175.
    auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (float(b) - float(a)) * t)); };
    _target->setColor(Color3B(mix(_start.r, _end.r), mix(_start.g, _end.g), mix(_start.b, _end.b)));
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->_delta = delta;
    a->_height = height;
    a->_jumps = std::max(1, jumps);
    return finishCreate(a, duration);
}
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
}
void JumpBy::update(float t) {
    if (!_target) return;
    // frac is the position within the current jump. 4 * frac * (1 - frac) is 0 at both ends and 1
    // in the middle: with 2 jumps, t = 0.25 gives frac 0.5 and the full height.
    const float frac = std::fmod(t * static_cast<float>(_jumps), 1.0f);
    const float y = t >= 1.f ? 0.f : _height * 4.f * frac * (1.f - frac);
    _target->setPosition(_start + Vec2(_delta.x * t, _delta.y * t + y));
}

Blink* Blink::create(float duration, int blinks) {
    auto* a = new Blink();
    a->_blinks = std::max(1, blinks);
    return finishCreate(a, duration);
}
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _originalVisible = target->isVisible();
}
void Blink::stop() {
    // Must come before the base stop, which clears _target.
    if (_target) _target->setVisible(_originalVisible);
    ActionInterval::stop();
}
void Blink::update(float t) {
    // The end state is left to stop, which restores the original visibility.
    if (!_target || t >= 1.f) return;
    const float slice = 1.f / static_cast<float>(_blinks);
    // Hidden for the first half of a blink, visible for the second: with 2 blinks a slice is 0.5,
    // so t = 0.1 hides and t = 0.3 shows.
    _target->setVisible(std::fmod(t, slice) > slice / 2.f);
}

// ---- Animate ----

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate();
    a->_animation = animation;
    return finishCreate(a, animation->getDuration());
}

Animate::~Animate() = default;

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // -1 matches no index, so the first update sets a frame even if it is frame 0.
    _shown = -1;
    _loopsDone = 0;
    _originalFrame.reset();
    if (auto* sprite = dynamic_cast<Sprite*>(target)) _originalFrame = sprite->getSpriteFrame();
}

void Animate::stop() {
    if (_animation->getRestoreOriginalFrame() && _originalFrame)
        if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setSpriteFrame(_originalFrame.get());
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    const auto& frames = _animation->getFrames();
    if (!sprite || frames.empty()) return;
    const unsigned loops = std::max(1u, _animation->getLoops());
    float local = t;
    if (t < 1.f) {
        // With 2 loops and 4 frames, t = 0.75 gives scaled = 1.5: loop 1, local 0.5 and index 2.
        // Frames get equal shares of the time.
        const float scaled = t * static_cast<float>(loops);
        const unsigned loop = static_cast<unsigned>(scaled);
        if (loop > _loopsDone) {
            _loopsDone = loop;
            // A new loop sets its frame again even when the index hasn't changed, as with a single
            // frame.
            _shown = -1;
        }
        local = scaled - static_cast<float>(loop);
    }
    const size_t n = frames.size();
    // The product may round up to n when local is just under 1; min keeps the index in range.
    size_t index = std::min(n - 1, static_cast<size_t>(local * static_cast<float>(n)));
    if (t >= 1.f) index = n - 1;
    if (static_cast<int>(index) != _shown) {
        sprite->setSpriteFrame(frames[index].get());
        _shown = static_cast<int>(index);
    }
}

Animate* Animate::clone() const { return create(_animation->clone()); }

// ---- progress ----

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* a = new ProgressTo();
    a->_to = percent;
    return finishCreate(a, duration);
}
void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // For a node that isn't a ProgressTimer _from isn't read, and update does nothing.
    if (auto* bar = dynamic_cast<ProgressTimer*>(target)) _from = bar->getPercentage();
    if (_from == 100.f) _from = 0.f; // a full bar runs again from empty
}
void ProgressTo::update(float t) {
    if (auto* bar = dynamic_cast<ProgressTimer*>(_target)) bar->setPercentage(_from + (_to - _from) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    auto* a = new ProgressFromTo();
    // The start is given, so the first update moves the bar there whatever it showed before.
    a->_from = from;
    a->_to = to;
    return finishCreate(a, duration);
}
void ProgressFromTo::update(float t) {
    if (auto* bar = dynamic_cast<ProgressTimer*>(_target)) bar->setPercentage(_from + (_to - _from) * t);
}

} // namespace engine
