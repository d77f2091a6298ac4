/*
 * Keeps timers and per-frame updates in two lists and steps both once per frame, updates first,
 * then runs the functions posted from other threads. Unscheduling only marks an entry dead; the
 * sweep in update frees it after both loops, so callbacks can unschedule anything, themselves
 * included. Paused targets are remembered apart from their entries, so that work scheduled later
 * starts paused too. The current frame number has to be set before update, since timers compare it
 * with the frame they were created in. Only the posted list is guarded by a mutex; the rest
 * belongs to one thread.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace engine {
namespace {
// Absorbs rounding in the summed frame times: a timer due at 0.5 whose elapsed time came to
// 0.499995 fires now, not a frame late.
constexpr double kEps = 1e-5;
}

Scheduler::~Scheduler() {
    for (Timer* t : _timers) delete t;
    for (Update* u : _updates) delete u;
}

// Dead timers are passed over, so a key can be scheduled again before the old entry has been
// freed.
Scheduler::Timer* Scheduler::findTimer(const std::string& key, const void* target) const {
    for (Timer* t : _timers)
        if (!t->dead && t->target == target && t->key == key) return t;
    return nullptr;
}

void Scheduler::schedule(const std::function<void(float)>& callback, const void* target, const std::string& key,
                         float interval, unsigned repeat, float delay, bool paused) {
    if (Timer* existing = findTimer(key, target)) {
        // Still pending: keep its first due time, take the new interval.
        existing->interval = std::max(0.f, interval);
        return;
    }
    auto* t = new Timer();
    t->target = target;
    t->key = key;
    t->callback = callback;
    t->interval = std::max(0.f, interval);
    t->delay = std::max(0.f, delay);
    // Without a delay the first call comes after one interval: interval 1 and delay 0 fire first
    // at 1 second, while delay 3 fires at 3 seconds and then every second.
    t->useDelay = delay > 0.f;
    t->repeat = repeat;
    t->createdFrame = _currentFrame;
    t->paused = paused || isTargetPaused(target);
    _timers.push_back(t);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    if (Timer* t = findTimer(key, target)) t->dead = true;
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(key, target) != nullptr;
}

// Also forgets that the target was paused, so work scheduled for it afterwards runs unless it is
// asked to start paused.
void Scheduler::unscheduleAllForTarget(const void* target) {
    for (Timer* t : _timers)
        if (t->target == target) t->dead = true;
    unscheduleUpdate(target);
    _pausedTargets.erase(std::remove(_pausedTargets.begin(), _pausedTargets.end(), target), _pausedTargets.end());
}

// One update per target: a second call while the first is live is ignored, its callback and
// priority included.
void Scheduler::scheduleUpdate(const void* target, const std::function<void(float)>& callback, bool paused,
                               int priority) {
    for (Update* u : _updates)
        if (!u->dead && u->target == target) return;
    auto* u = new Update();
    u->target = target;
    u->callback = callback;
    u->priority = priority;
    u->paused = paused || isTargetPaused(target);
    // Lower priorities run first; equal priorities in the order they were scheduled.
    auto pos = std::upper_bound(_updates.begin(), _updates.end(), u,
                                [](const Update* a, const Update* b) { return a->priority < b->priority; });
    _updates.insert(pos, u);
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (Update* u : _updates)
        if (u->target == target) u->dead = true;
}

// The target is noted even when it has nothing scheduled yet, which is how later timers and
// updates come to start paused.
void Scheduler::pauseTarget(const void* target) {
    if (!isTargetPaused(target)) _pausedTargets.push_back(target);
    for (Timer* t : _timers)
        if (t->target == target) t->paused = true;
    for (Update* u : _updates)
        if (u->target == target) u->paused = true;
}

// Clears the pause on every entry of the target, including those that were scheduled as paused one
// by one.
void Scheduler::resumeTarget(const void* target) {
    _pausedTargets.erase(std::remove(_pausedTargets.begin(), _pausedTargets.end(), target), _pausedTargets.end());
    for (Timer* t : _timers) {
        if (t->target != target) continue;
        // A timer made while its node was not running counts from the frame the node starts.
        if (t->paused && t->executed == 0 && t->elapsed == 0.0) t->createdFrame = _currentFrame;
        t->paused = false;
    }
    for (Update* u : _updates)
        if (u->target == target) u->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    return std::find(_pausedTargets.begin(), _pausedTargets.end(), target) != _pausedTargets.end();
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(_postedMutex);
    _posted.push_back(std::move(function));
}

size_t Scheduler::timerCount() const {
    size_t n = 0;
    for (const Timer* t : _timers)
        if (!t->dead) ++n;
    return n;
}

void Scheduler::update(float dtIn) {
    const uint64_t frame = _currentFrame;
    const float dt = dtIn * _timeScale;
    _updating = true;

    // Per-frame updates, in priority order (the action manager runs first at the lowest priority).
    const size_t updateCount = _updates.size();
    for (size_t i = 0; i < updateCount && i < _updates.size(); ++i) {
        Update* u = _updates[i];
        if (!u->dead && !u->paused) u->callback(dt);
    }

    // Timers. Ones created during this loop are looked at from the next frame on (with this frame's
    // dt counted, since they were created during this frame).
    const size_t timerCount = _timers.size();
    for (size_t i = 0; i < timerCount && i < _timers.size(); ++i) {
        Timer* t = _timers[i];
        if (t->dead || t->paused) continue;
        // Created in frame 10 with a delay of 0.5 and frames of 0.1, a timer gathers time from
        // frame 11 and fires in frame 15.
        if (t->createdFrame == frame) continue; // starts counting from this frame's time
        t->elapsed += dt;
        if (t->useDelay) {
            if (t->elapsed + kEps < t->delay) continue;
            // The excess is carried over so that repeats do not drift. A timer fires at most once
            // per frame: with interval 0.1, an elapsed time of 0.25 fires now and leaves 0.15,
            // which fires in the next frame.
            t->elapsed -= t->delay;
            t->useDelay = false;
        } else if (t->elapsed + kEps < t->interval) {
            continue;
        } else {
            t->elapsed -= t->interval;
        }
        // Tested before the count goes up, so repeat 2 gives three calls: executed is 0, 1, then
        // 2, and the third is the last.
        const bool last = t->repeat != REPEAT_FOREVER && t->executed >= t->repeat;
        ++t->executed;
        if (last) t->dead = true; // a callback may schedule the same key again
        const std::function<void(float)> callback = t->callback;
        // The callback is given the nominal interval, not the time really passed, even on the
        // first call after a delay. With interval 0 it gets the scaled frame time.
        callback(static_cast<float>(t->interval > 0.0 ? t->interval : dt));
    }

    _updating = false;
    // Safe to delete here because neither list is being walked any more. Entries that posted
    // functions mark dead below stay until the next frame's sweep.
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(),
                                 [](Timer* t) {
                                     if (!t->dead) return false;
                                     delete t;
                                     return true;
                                 }),
                  _timers.end());
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(),
                                  [](Update* u) {
                                      if (!u->dead) return false;
                                      delete u;
                                      return true;
                                  }),
                   _updates.end());

    // Swapped out under the lock but run without it, so a posted function can post another without
    // deadlock; that one runs in the next frame.
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard<std::mutex> lock(_postedMutex);
        posted.swap(_posted);
    }
    for (auto& f : posted) f();
}

} // namespace engine
