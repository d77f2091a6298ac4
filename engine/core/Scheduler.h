// The scheduler: per-frame updates and keyed timers, plus work handed over from other threads.
//
// Each frame, in order: the action manager steps every running action, per-frame updates run, then
// the timers that are due, then functions posted from other threads. A timer created during frame F
// counts its time from F's frame time whatever phase of the frame created it, so a one-shot of delay d
// fires in the first frame whose time is at least F + d. Scheduling a key that is still pending
// keeps its first due time.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Scheduler {
public:
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;

    // Calls `callback` after `delay`, then every `interval`, `repeat` more times (REPEAT_FOREVER for
    // ever); repeat 0 with delay d is a one-shot after d.
    void schedule(const std::function<void(float)>& callback, const void* target, const std::string& key,
                  float interval, unsigned repeat, float delay, bool paused);
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    void unscheduleAllForTarget(const void* target);

    void scheduleUpdate(const void* target, const std::function<void(float)>& callback, bool paused, int priority = 0);
    void unscheduleUpdate(const void* target);

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Safe from any thread: runs `function` on the main thread during the next frame.
    void performFunctionInMainThread(std::function<void()> function);

    // The director's frame number, set at the start of each frame before input is dispatched.
    void setCurrentFrame(uint64_t frame) { _currentFrame = frame; }
    uint64_t getCurrentFrame() const { return _currentFrame; }
    // One frame of `dt` seconds.
    void update(float dt);

    void setTimeScale(float scale) { _timeScale = scale; }
    size_t timerCount() const;

private:
    struct Timer {
        const void* target;
        std::string key;
        std::function<void(float)> callback;
        double elapsed = 0.0;
        double interval = 0.0;
        double delay = 0.0;
        unsigned repeat = 0;
        unsigned executed = 0;
        uint64_t createdFrame = 0;
        bool useDelay = false;
        bool paused = false;
        bool dead = false;
    };
    struct Update {
        const void* target;
        std::function<void(float)> callback;
        int priority = 0;
        bool paused = false;
        bool dead = false;
    };

    Timer* findTimer(const std::string& key, const void* target) const;

    std::vector<Timer*> _timers;
    std::vector<Update*> _updates;
    std::vector<const void*> _pausedTargets;
    uint64_t _currentFrame = 0;
    bool _updating = false;
    float _timeScale = 1.f;
    std::mutex _postedMutex;
    std::vector<std::function<void()>> _posted;

public:
    ~Scheduler();
};

} // namespace engine
