/*
 * Counts references to engine objects, deletes an object when its last reference goes, and lets
 * the pool release the references handed to it in batches.
 */
#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

std::atomic<long> Ref::s_live{0};

Ref::Ref() { ++s_live; }

Ref::~Ref() { --s_live; }

void Ref::retain() {
    assert(_referenceCount > 0);
    ++_referenceCount;
}

void Ref::release() {
    assert(_referenceCount > 0);
    if (--_referenceCount == 0) delete this;
}

// The pool takes over a reference the caller already has, so nothing is retained here; each call
// leads to one release in a later drain().
Ref* Ref::autorelease() {
    AutoreleasePool::instance().addObject(this);
    return this;
}

long Ref::liveObjectCount() { return s_live.load(); }

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) { _objects.push_back(object); }

void AutoreleasePool::drain() {
    // Releasing may destroy objects whose destructors autorelease others; those wait a frame.
    std::vector<Ref*> batch;
    batch.swap(_objects);
    for (Ref* object : batch) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

} // namespace engine
