// Intrusive reference counting and the per-frame autorelease pool.
// Every engine object derives from Ref. create() functions return an object whose one reference is
// owned by the autorelease pool; whoever keeps it holds it in a RefPtr<T> (a field, a cache, a
// callback's capture), and a parent node keeps its children. The director drains the pool at the end of
// each frame.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>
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
    // Keeps this object alive until the end of the frame, whoever lets go of it meanwhile (a node that
    // removes itself from its parent inside its own update or callback).
    void keepUntilEndOfFrame() {
        retain();
        autorelease();
    }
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

// One owning reference to a reference-counted object: retains what it is given or copied from, releases
// it when it is reset, reassigned or destroyed. Moving hands the reference over without touching the
// count. It is how anything that keeps an object past the frame holds it (a field, a cache, a
// callback's capture); a plain pointer is a pointer into the node tree.
template <typename T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}             // NOLINT: null converts
    RefPtr(T* object) : _object(object) { // NOLINT: a create()d object converts, and is retained
        if (_object) _object->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other._object) {}
    RefPtr(RefPtr&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    template <typename U> RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {} // NOLINT: upcasts
    ~RefPtr() {
        if (_object) _object->release();
    }

    RefPtr& operator=(const RefPtr& other) {
        reset(other._object);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(_object, std::exchange(other._object, nullptr));
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }

    // Retains the new object before releasing the old one, so resetting to the object held is safe.
    void reset(T* object = nullptr) {
        if (object) object->retain();
        T* old = std::exchange(_object, object);
        if (old) old->release();
    }

    T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    explicit operator bool() const { return _object != nullptr; }
    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a._object == b._object; }
    friend bool operator!=(const RefPtr& a, const RefPtr& b) { return a._object != b._object; }
    friend bool operator==(const RefPtr& a, const T* b) { return a._object == b; }
    friend bool operator!=(const RefPtr& a, const T* b) { return a._object != b; }

private:
    T* _object = nullptr;
};

// A RefPtr that travels through other threads (a picture save's completion): copies share the one
// RefPtr, so the reference count is touched only where the handle is made and where its last copy goes,
// both on the main thread.
template <typename T> using SharedRef = std::shared_ptr<RefPtr<T>>;
template <typename T> SharedRef<T> shareRef(T* object) { return std::make_shared<RefPtr<T>>(object); }

} // namespace engine
