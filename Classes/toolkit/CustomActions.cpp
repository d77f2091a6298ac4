#include "toolkit/CustomActions.h"

#include "engine/Engine.h"

#include <new>

using namespace engine;

namespace {
// Creates, initialises and autoreleases; null when the initialisation fails.
template <typename T, typename... Args> T* finish(T* action, Args&&... args) {
    if (!action) return nullptr;
    if (!action->init(std::forward<Args>(args)...)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}
} // namespace

// ---- PendingImageSwap ----

// The swap an ImageChange leaves on its target: a wait until the due time, then the one-frame
// animation played once (0.1 s). It runs on its own, so stopping the ImageChange's sequence leaves it.
// The wait follows the frame clock rather than its own steps, so it ends in the same frame as the
// ImageChange that set it, however that one was started.
class PendingImageSwap : public ActionInterval {
public:
    static PendingImageSwap* create(Animation* animation, double dueTime) {
        auto* swap = new PendingImageSwap();
        swap->initWithDuration(0.1f);
        swap->_animate = Animate::create(animation);
        swap->_due = dueTime;
        swap->autorelease();
        return swap;
    }
    void setDueTime(double due) { _due = due; }

    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        _swapped = false;
    }
    void step(float dt) override {
        if (!_swapped) {
            if (Director::getInstance().getTotalTime() + 1e-5 < _due) return;
            _swapped = true;
            _animate->startWithTarget(_target);
            _animate->step(0.f);
        } else {
            _animate->step(dt);
        }
        if (_animate->isDone()) _done = true;
    }
    void stop() override {
        if (_swapped && _target && !_animate->isDone()) _animate->stop();
        ActionInterval::stop();
    }
    void update(float) override {}
    PendingImageSwap* clone() const override { return create(_animate->getAnimation()->clone(), _due); }

private:
    RefPtr<Animate> _animate;
    double _due = 0.0;
    bool _swapped = false;
};

// ---- SoundAction ----

SoundAction* SoundAction::create(const std::string& file, float duration, int loop) {
    return finish(new (std::nothrow) SoundAction(), file, duration, loop);
}

bool SoundAction::init(const std::string& file, float duration, int loop) {
    if (!initWithDuration(duration)) return false;
    _fileName = file;
    _loop = loop;
    return true;
}

void SoundAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _soundId = AudioEngine::playEffect(_fileName, _loop != 0, 1.0f, 0.0f, 1.0f);
    _sounding = true;
}

void SoundAction::stop() {
    ActionInterval::stop();
    // Stop exactly once per start: a sequence and the action manager may both report the end.
    if (_sounding) {
        _sounding = false;
        if (_soundId != 0) AudioEngine::stopEffect(_soundId);
    }
}

SoundAction* SoundAction::clone() const { return create(_fileName, _duration, _loop); }
SoundAction* SoundAction::reverse() const { return create(_fileName, _duration, _loop); }

// ---- ImageChange ----

ImageChange* ImageChange::create(const std::string& file, float duration) {
    return finish(new (std::nothrow) ImageChange(), file, duration);
}

bool ImageChange::init(const std::string& file, float duration) {
    if (!initWithDuration(duration)) return false;
    _fileName = file;
    return true;
}

bool ImageChange::init(const std::string& file) {
    _fileName = file;
    return true;
}

void ImageChange::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _timed = false;
    _pending.reset();
    if (!target) return;
    Animation* animation = Animation::create();
    animation->addSpriteFrameWithFile(_fileName);
    if (animation->getFrames().empty()) {
        log("ImageChange: cannot load %s", _fileName.c_str());
        return;
    }
    animation->setDelayPerUnit(0.1f);
    animation->setRestoreOriginalFrame(false);
    const double now = Director::getInstance().getTotalTime();
    _pending = PendingImageSwap::create(animation, now + _duration);
    target->runAction(_pending.get());
}

void ImageChange::update(float time) {
    // The first update says how long ago this action began by its own timeline (a sequence may start
    // it part-way into a frame): the swap is due exactly one duration after that.
    if (_timed || !_pending) return;
    _timed = true;
    const double began = Director::getInstance().getTotalTime() - static_cast<double>(time) * _duration;
    _pending->setDueTime(began + _duration);
}

void ImageChange::stop() { ActionInterval::stop(); }

ImageChange* ImageChange::clone() const { return create(_fileName, _duration); }

ImageChange::~ImageChange() = default;

// ---- ZorderLocal ----

ZorderLocal* ZorderLocal::create(unsigned z) { return finish(new (std::nothrow) ZorderLocal(), z); }

bool ZorderLocal::init(unsigned z) {
    if (!initWithDuration(0.f)) return false;
    _value = z;
    return true;
}

void ZorderLocal::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) target->setLocalZOrder(static_cast<int>(_value));
}

// ---- TagChange ----

TagChange* TagChange::create(unsigned tag) { return finish(new (std::nothrow) TagChange(), tag); }

bool TagChange::init(unsigned tag) {
    if (!initWithDuration(0.f)) return false;
    _value = tag;
    return true;
}

void TagChange::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) target->setTag(static_cast<int>(_value));
}
