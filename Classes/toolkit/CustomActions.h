// The small interval actions the scenes put inside their action sequences: a sound effect that lasts
// exactly the action's duration, an image swap at the end of the action, and instant changes of a
// node's local z-order and tag.
#pragma once

#include "engine/actions/Action.h"

#include <cstdint>
#include <string>

// Plays `file` when it starts and stops that effect when it stops (its duration is over, or the
// sequence or repeat holding it moves past it or is stopped). The sound switch is not consulted: a
// muted effect plays at effects volume 0.
class SoundAction : public engine::ActionInterval {
public:
    static SoundAction* create(const std::string& file, float duration, int loop);

    void startWithTarget(engine::Node* target) override;
    void stop() override;
    void update(float) override {}

    virtual const std::string& getFileName() const { return _fileName; }
    // The handle of the effect it started (0 before it started).
    virtual uint32_t soundId() const { return _soundId; }
    // The loop flag (non-zero: the effect loops until the action stops it).
    virtual bool isLooping() const { return _loop != 0; }
    [[nodiscard]] virtual bool init(const std::string& file, float duration, int loop);
    SoundAction* clone() const override;
    virtual SoundAction* reverse() const;

protected:
    SoundAction() = default;
    std::string _fileName;
    int _loop = 0;
    uint32_t _soundId = 0;
    bool _sounding = false;
};

// When it starts, gives its target a separate action: wait the ImageChange's duration, then show the
// whole image `file` (kept afterwards). Stopping only the enclosing sequence leaves that swap pending;
// stopping all the target's actions cancels it.
class PendingImageSwap;

class ImageChange : public engine::ActionInterval {
public:
    static ImageChange* create(const std::string& file, float duration);
    ~ImageChange() override;

    void startWithTarget(engine::Node* target) override;
    void stop() override;
    void update(float time) override;

    virtual const std::string& getFileName() const { return _fileName; }
    [[nodiscard]] virtual bool init(const std::string& file, float duration);
    [[nodiscard]] virtual bool init(const std::string& file);
    ImageChange* clone() const override;

protected:
    ImageChange() = default;
    std::string _fileName;
    engine::RefPtr<PendingImageSwap> _pending; // the swap it left on its target
    bool _timed = false;
};

// Sets the target's local z-order when it starts; takes no time inside a sequence.
class ZorderLocal : public engine::ActionInterval {
public:
    static ZorderLocal* create(unsigned z);

    void startWithTarget(engine::Node* target) override;
    void update(float) override {}

    unsigned value() const { return _value; }
    [[nodiscard]] virtual bool init(unsigned z);
    ZorderLocal* clone() const override { return create(_value); }

protected:
    ZorderLocal() = default;
    unsigned _value = 0;
};

// Sets the target's tag when it starts; takes no time inside a sequence.
class TagChange : public engine::ActionInterval {
public:
    static TagChange* create(unsigned tag);

    void startWithTarget(engine::Node* target) override;
    void update(float) override {}

    unsigned value() const { return _value; }
    [[nodiscard]] virtual bool init(unsigned tag);
    TagChange* clone() const override { return create(_value); }

protected:
    TagChange() = default;
    unsigned _value = 0;
};
