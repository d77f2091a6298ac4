// Intrusive reference counting and the per-frame autorelease pool.
// Every engine object derives from Ref. create() functions return an object whose one reference is
// owned by the autorelease pool; whoever keeps it (a parent node, an action manager, a layer field that
// means to own it) retains it. The director drains the pool at the end of each frame.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    // Hands one reference to the current autorelease pool; returns this for chaining.
    Ref* autorelease();
    unsigned getReferenceCount() const { return _referenceCount; }

    // Objects alive right now, over the whole process: the soak and leak tests read it.
    static long liveObjectCount();

protected:
    Ref();

private:
    unsigned _referenceCount = 1;
    static std::atomic<long> s_live;
};

class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void addObject(Ref* object);
    // Releases every object added so far (objects added while draining wait for the next drain).
    void drain();
    bool contains(const Ref* object) const;
    std::size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
};

// Retains the new value before releasing the old one, so assigning an object to itself is safe.
template <typename T> void assignRetained(T*& slot, T* value) {
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

template <typename T> void releaseAndClear(T*& slot) {
    if (slot) slot->release();
    slot = nullptr;
}

} // namespace engine
