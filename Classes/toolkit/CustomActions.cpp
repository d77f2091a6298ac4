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
    if (!target) return;
    Animation* animation = Animation::create();
    animation->addSpriteFrameWithFile(_fileName);
    if (animation->getFrames().empty()) {
        log("ImageChange: cannot load %s", _fileName.c_str());
        return;
    }
    animation->setDelayPerUnit(0.1f);
    animation->setRestoreOriginalFrame(false);
    target->runAction(Sequence::create(DelayTime::create(_duration), Animate::create(animation), nullptr));
}

void ImageChange::stop() { ActionInterval::stop(); }

ImageChange* ImageChange::clone() const { return create(_fileName, _duration); }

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
