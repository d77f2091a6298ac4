/*
 * Builds a SkeletonModel from JSON text and provides the name look-ups and curve easing used with
 * it. parseSkeletonJson parses the text and passes the root to readModel, which reads bones,
 * slots, skins and animations in that order, because later sections refer to earlier ones by name
 * and store the index found. The look-ups that resolve those names work on the half-built model
 * during the read and on the finished one afterwards. A problem found in the data is thrown by
 * fail and turned into an error string at the entry point, so the helpers in between need no error
 * returns. A per-thread counter totals attachments and keys across the helpers.
 */
#include "engine/formats/SkeletonJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>

namespace engine {
namespace {

using json = nlohmann::json;

// Carries the reason from fail up to parseSkeletonJson. It does not derive from std::exception, so
// it needs its own catch clause there.
struct Failure {
    std::string why;
};

// Being noreturn lets callers go straight on after a check: the code below a failed test is not
// reached.
[[noreturn]] void fail(const std::string& why) { throw Failure{why}; }

// What the reader has taken so far, against SkeletonLimits.
struct Counts {
    size_t attachments = 0;
    size_t keys = 0;
    void key() {
        // Counts before comparing, so the key that reaches the limit is accepted and the next one
        // is refused.
        if (++keys > SkeletonLimits::kMaxKeys)
            fail("more than " + std::to_string(SkeletonLimits::kMaxKeys) + " animation keys");
    }
};
// Totals for the parse running on this thread. parseSkeletonJson resets them first; otherwise the
// counts of one skeleton would be charged to the next.
thread_local Counts count;

// A JSON number as a float, refused past +-1e9 (a double past a float's range has no float value).
float finiteNumber(const json& n, const std::string& what) {
    const double v = n.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 1e9) fail(what + " is out of range");
    return static_cast<float>(v);
}

// An absent field and an explicit null both give the fallback; a value of another type is an
// error, not a fallback.
float number(const json& obj, const char* key, float fallback) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return fallback;
    if (!it->is_number()) fail(std::string("\"") + key + "\" is not a number");
    return finiteNumber(*it, std::string("\"") + key + "\"");
}

std::string text(const json& obj, const char* key, const std::string& fallback) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return fallback;
    if (!it->is_string()) fail(std::string("\"") + key + "\" is not a string");
    return it->get<std::string>();
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "RRGGBBAA" (or "RRGGBB", opaque).
Color4F parseColor(const std::string& s) {
    if (s.size() != 8 && s.size() != 6) fail("colour \"" + s + "\" is not RRGGBBAA");
    // Alpha starts at 1 and is overwritten only when a fourth pair of digits is present.
    float c[4] = {1.f, 1.f, 1.f, 1.f};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        const int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) fail("colour \"" + s + "\" is not hexadecimal");
        // Two digits make one channel: in "FF8000" the pair "80" is 8 * 16 + 0 = 128, so green is
        // 128 / 255, about 0.502, and the colour is opaque.
        c[i] = float(hi * 16 + lo) / 255.f;
    }
    return Color4F(c[0], c[1], c[2], c[3]);
}

Color4F color(const json& obj, const char* key, const Color4F& fallback) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return fallback;
    if (!it->is_string()) fail(std::string("\"") + key + "\" is not a colour string");
    return parseColor(it->get<std::string>());
}

// Gives a shared null for an absent member, so callers treat absent and null alike, and a loop
// over the result runs zero times. The reference otherwise points into obj and is valid only while
// obj lives.
const json& member(const json& obj, const char* key) {
    static const json empty;
    auto it = obj.find(key);
    return it == obj.end() ? empty : *it;
}

// A key's curve: "stepped", [cx1, cy1, cx2, cy2] (the first four of a longer array), or the
// older split form curve: cx1, c2: cy1, c3: cx2, c4: cy2.
SkeletonCurve readCurve(const json& key) {
    SkeletonCurve curve;
    auto it = key.find("curve");
    if (it == key.end() || it->is_null()) return curve;
    if (it->is_string()) {
        const std::string s = it->get<std::string>();
        if (s == "stepped") curve.type = SkeletonCurve::Type::Stepped;
        else if (s != "linear") fail("unknown curve \"" + s + "\"");
        return curve;
    }
    // Left uninitialised: the array and number branches fill all four entries, and the last branch
    // does not return.
    float v[4];
    if (it->is_array()) {
        if (it->size() < 4) fail("a bezier curve needs four numbers");
        for (size_t i = 0; i < 4; ++i) {
            const json& n = (*it)[i];
            if (!n.is_number()) fail("a bezier curve needs four numbers");
            v[i] = finiteNumber(n, "a bezier handle");
        }
    } else if (it->is_number()) {
        v[0] = finiteNumber(*it, "a bezier handle");
        // Missing parts default to the handles of a straight line, so "curve": 0.25 alone means
        // (0.25, 0) and (1, 1).
        v[1] = number(key, "c2", 0.f);
        v[2] = number(key, "c3", 1.f);
        v[3] = number(key, "c4", 1.f);
    } else {
        fail("a curve is neither a name nor numbers");
    }
    for (float f : v)
        if (!std::isfinite(f)) fail("a bezier handle is not finite");
    curve.type = SkeletonCurve::Type::Bezier;
    // Time handles outside [0, 1] would make the curve run backwards in time.
    curve.cx1 = v[0] < 0.f ? 0.f : (v[0] > 1.f ? 1.f : v[0]);
    // Value handles are not clamped, so an eased value may overshoot its range and come back.
    curve.cy1 = v[1];
    curve.cx2 = v[2] < 0.f ? 0.f : (v[2] > 1.f ? 1.f : v[2]);
    curve.cy2 = v[3];
    return curve;
}

// Callers start last at 0 for each timeline. Equal times pass: 0, 0.5, 0.5 is accepted, and a
// following 0.3 fails.
void checkTimeOrder(float time, float& last, const std::string& what) {
    if (time < 0.f) fail(what + ": a key before time 0");
    if (time < last) fail(what + ": keys out of time order");
    last = time;
}

// Sets isRegion to tell the caller whether the result counts. For other attachment types the
// result is a default value and their remaining fields are not checked.
SkeletonRegionAttachment readAttachment(const std::string& name, const json& a, float scale, bool& isRegion) {
    if (!a.is_object()) fail("attachment \"" + name + "\" is not an object");
    const std::string type = text(a, "type", "region");
    isRegion = type == "region";
    SkeletonRegionAttachment r;
    if (!isRegion) return r; // meshes, bounding boxes, paths... are not drawn by this runtime
    r.name = name;
    // The path falls back to the "name" field and then to the skin key. The inner call runs even
    // when "path" is present, so a mistyped "name" is refused either way.
    r.path = text(a, "path", text(a, "name", name));
    // Only lengths take the scale; rotation and the scale factors are independent of units.
    r.x = number(a, "x", 0.f) * scale;
    r.y = number(a, "y", 0.f) * scale;
    r.rotation = number(a, "rotation", 0.f);
    r.scaleX = number(a, "scaleX", 1.f);
    r.scaleY = number(a, "scaleY", 1.f);
    r.width = number(a, "width", 32.f) * scale;
    r.height = number(a, "height", 32.f) * scale;
    r.color = color(a, "color", Color4F(1, 1, 1, 1));
    return r;
}

// Needs m.skin and m.attachmentIndex already sized to one entry per slot. It adds to what is
// there, so it may run more than once on a model.
void readSkinAttachments(const json& slots, SkeletonModel& m, float scale) {
    if (slots.is_null()) return;
    if (!slots.is_object()) fail("a skin's attachments are not an object");
    for (auto it = slots.begin(); it != slots.end(); ++it) {
        const int slot = m.findSlot(it.key());
        if (slot < 0) fail("skin names unknown slot \"" + it.key() + "\"");
        if (!it->is_object()) fail("skin slot \"" + it.key() + "\" is not an object");
        for (auto at = it->begin(); at != it->end(); ++at) {
            bool isRegion = false;
            SkeletonRegionAttachment r = readAttachment(at.key(), *at, scale, isRegion);
            // The first region with a given name in a slot wins; later ones are skipped and not
            // counted.
            if (isRegion && m.findAttachment(slot, r.name) < 0) {
                if (++count.attachments > SkeletonLimits::kMaxAttachments)
                    fail("more than " + std::to_string(SkeletonLimits::kMaxAttachments) + " attachments");
                auto& list = m.skin[size_t(slot)];
                // The size before the push is the index the attachment is about to get. The name
                // must be copied into the index before the move empties r. Growing both together
                // keeps their sizes equal, which lookUp relies on.
                m.attachmentIndex[size_t(slot)].emplace(r.name, int(list.size()));
                list.push_back(std::move(r));
            }
        }
    }
}

// Turns one animation's bone section into timelines that refer to bones by index, so the model's
// bones must be complete. Values are stored as written apart from the scale; nothing is combined
// with the setup pose here.
void readBoneTimelines(const json& bones, SkeletonModel& m, SkeletonAnimationData& anim, float scale) {
    if (bones.is_null()) return;
    if (!bones.is_object()) fail("animation \"" + anim.name + "\": \"bones\" is not an object");
    for (auto it = bones.begin(); it != bones.end(); ++it) {
        const int bone = m.findBone(it.key());
        if (bone < 0) fail("animation \"" + anim.name + "\" names unknown bone \"" + it.key() + "\"");
        if (!it->is_object()) fail("animation \"" + anim.name + "\": bone timelines are not an object");
        for (auto tl = it->begin(); tl != it->end(); ++tl) {
            SkeletonBoneTimeline timeline;
            timeline.bone = bone;
            // What a missing x or y means, and whether values are lengths, depends on the kind.
            // With a scale of 0.5, a translate key holding only x: 10 becomes (5, 0), while a
            // scale key holding only y: 2 becomes (1, 2).
            float fallback = 0.f, valueScale = 1.f;
            if (tl.key() == "rotate") timeline.kind = SkeletonBoneTimeline::Kind::Rotate;
            else if (tl.key() == "translate") timeline.kind = SkeletonBoneTimeline::Kind::Translate, valueScale = scale;
            else if (tl.key() == "scale") timeline.kind = SkeletonBoneTimeline::Kind::Scale, fallback = 1.f;
            else continue; // shear and later kinds are not animated by this runtime
            if (!tl->is_array()) fail("animation \"" + anim.name + "\": a timeline is not an array");
            float last = 0.f;
            for (const json& k : *tl) {
                if (!k.is_object()) fail("animation \"" + anim.name + "\": a key is not an object");
                SkeletonKey key;
                key.time = number(k, "time", 0.f);
                checkTimeOrder(key.time, last, "animation \"" + anim.name + "\"");
                if (timeline.kind == SkeletonBoneTimeline::Kind::Rotate) {
                    // The angle is read from "angle" when the key has it, otherwise from "value".
                    key.value[0] = k.contains("angle") ? number(k, "angle", 0.f) : number(k, "value", 0.f);
                } else {
                    key.value[0] = number(k, "x", fallback) * valueScale;
                    key.value[1] = number(k, "y", fallback) * valueScale;
                }
                key.curve = readCurve(k);
                count.key();
                timeline.keys.push_back(key);
                // The duration is the latest key time over the animation's stored timelines, both
                // bone and slot ones; skipped kinds do not extend it.
                if (key.time > anim.duration) anim.duration = key.time;
            }
            // Empty timelines are dropped, so a stored one has at least one key.
            if (!timeline.keys.empty()) anim.boneTimelines.push_back(std::move(timeline));
        }
    }
}

// Works like readBoneTimelines, but must also run after the skins are read, because attachment
// keys are resolved to indexes in the slot's skin list.
void readSlotTimelines(const json& slots, SkeletonModel& m, SkeletonAnimationData& anim) {
    if (slots.is_null()) return;
    if (!slots.is_object()) fail("animation \"" + anim.name + "\": \"slots\" is not an object");
    for (auto it = slots.begin(); it != slots.end(); ++it) {
        const int slot = m.findSlot(it.key());
        if (slot < 0) fail("animation \"" + anim.name + "\" names unknown slot \"" + it.key() + "\"");
        if (!it->is_object()) fail("animation \"" + anim.name + "\": slot timelines are not an object");
        for (auto tl = it->begin(); tl != it->end(); ++tl) {
            // Other kinds are skipped before the array check, so their contents may have any
            // shape.
            if (tl.key() != "color" && tl.key() != "rgba" && tl.key() != "attachment") continue;
            if (!tl->is_array()) fail("animation \"" + anim.name + "\": a timeline is not an array");
            float last = 0.f;
            if (tl.key() == "attachment") {
                SkeletonAttachmentTimeline timeline;
                timeline.slot = slot;
                for (const json& k : *tl) {
                    if (!k.is_object()) fail("animation \"" + anim.name + "\": a key is not an object");
                    SkeletonAttachmentKey key;
                    key.time = number(k, "time", 0.f);
                    checkTimeOrder(key.time, last, "animation \"" + anim.name + "\"");
                    key.name = text(k, "name", "");
                    // Both an empty name and a name not in the skin give -1; key.name is kept and
                    // tells the two apart. Attachment keys have no curve, as there is nothing to
                    // blend between two names.
                    key.attachment = key.name.empty() ? -1 : m.findAttachment(slot, key.name);
                    count.key();
                    timeline.keys.push_back(std::move(key));
                    if (key.time > anim.duration) anim.duration = key.time;
                }
                if (!timeline.keys.empty()) anim.attachmentTimelines.push_back(std::move(timeline));
            } else {
                SkeletonColorTimeline timeline;
                timeline.slot = slot;
                for (const json& k : *tl) {
                    if (!k.is_object()) fail("animation \"" + anim.name + "\": a key is not an object");
                    SkeletonKey key;
                    key.time = number(k, "time", 0.f);
                    checkTimeOrder(key.time, last, "animation \"" + anim.name + "\"");
                    // Both timeline names, "color" and "rgba", hold their value under "color". A
                    // key without it is opaque white.
                    const Color4F c = color(k, "color", Color4F(1, 1, 1, 1));
                    key.value[0] = c.r;
                    key.value[1] = c.g;
                    key.value[2] = c.b;
                    key.value[3] = c.a;
                    key.curve = readCurve(k);
                    count.key();
                    timeline.keys.push_back(key);
                    if (key.time > anim.duration) anim.duration = key.time;
                }
                if (!timeline.keys.empty()) anim.colorTimelines.push_back(std::move(timeline));
            }
        }
    }
}

// Fills m section by section and throws on the first problem, leaving m half filled, so the caller
// passes a model it can discard.
void readModel(const json& root, float scale, SkeletonModel& m) {
    if (!root.is_object()) fail("the top level is not an object");
    const json& skeleton = member(root, "skeleton");
    if (skeleton.is_object()) {
        m.width = number(skeleton, "width", 0.f) * scale;
        m.height = number(skeleton, "height", 0.f) * scale;
    }

    const json& bones = member(root, "bones");
    if (!bones.is_array() || bones.empty()) fail("no \"bones\"");
    for (const json& b : bones) {
        if (!b.is_object()) fail("a bone is not an object");
        SkeletonBoneData bone;
        bone.name = text(b, "name", "");
        if (bone.name.empty()) fail("a bone without a name");
        if (m.bones.size() >= SkeletonLimits::kMaxBones)
            fail("more than " + std::to_string(SkeletonLimits::kMaxBones) + " bones");
        // Unique names matter beyond the message: emplace ignores a repeat, so a duplicate would
        // leave the index smaller than the list and push lookUp into its slow search.
        if (m.findBone(bone.name) >= 0) fail("bone \"" + bone.name + "\" is listed twice");
        const std::string parent = text(b, "parent", "");
        if (!parent.empty()) {
            // The bone is not in the list yet, so only earlier bones can match and a bone cannot
            // be its own parent. A stored parent index is therefore smaller than the bone's own,
            // and one forward pass over the list meets parents first.
            bone.parent = m.findBone(parent);
            if (bone.parent < 0) fail("bone \"" + bone.name + "\" comes before its parent \"" + parent + "\"");
        } else if (!m.bones.empty()) {
            fail("bone \"" + bone.name + "\" has no parent (only the first bone is the root)");
        }
        bone.length = number(b, "length", 0.f) * scale;
        bone.x = number(b, "x", 0.f) * scale;
        bone.y = number(b, "y", 0.f) * scale;
        bone.rotation = number(b, "rotation", 0.f);
        bone.scaleX = number(b, "scaleX", 1.f);
        bone.scaleY = number(b, "scaleY", 1.f);
        bone.shearX = number(b, "shearX", 0.f);
        bone.shearY = number(b, "shearY", 0.f);
        // Runs before the push, while the list size equals the new bone's index and its name has
        // not been moved away.
        m.boneIndex.emplace(bone.name, int(m.bones.size()));
        m.bones.push_back(std::move(bone));
    }

    const json& slots = member(root, "slots");
    if (!slots.is_null() && !slots.is_array()) fail("\"slots\" is not an array");
    for (const json& s : slots) {
        if (!s.is_object()) fail("a slot is not an object");
        SkeletonSlotData slot;
        slot.name = text(s, "name", "");
        if (slot.name.empty()) fail("a slot without a name");
        if (m.slots.size() >= SkeletonLimits::kMaxSlots)
            fail("more than " + std::to_string(SkeletonLimits::kMaxSlots) + " slots");
        if (m.findSlot(slot.name) >= 0) fail("slot \"" + slot.name + "\" is listed twice");
        const std::string bone = text(s, "bone", "");
        // A missing "bone" gives an empty name, which no bone has, so it fails just like an
        // unknown one.
        slot.bone = m.findBone(bone);
        if (slot.bone < 0) fail("slot \"" + slot.name + "\" names unknown bone \"" + bone + "\"");
        slot.color = color(s, "color", Color4F(1, 1, 1, 1));
        slot.attachment = text(s, "attachment", "");
        const std::string blend = text(s, "blend", "normal");
        if (blend == "normal") slot.blend = SkeletonBlendMode::Normal;
        else if (blend == "additive") slot.blend = SkeletonBlendMode::Additive;
        else if (blend == "multiply") slot.blend = SkeletonBlendMode::Multiply;
        else if (blend == "screen") slot.blend = SkeletonBlendMode::Screen;
        else fail("slot \"" + slot.name + "\" has unknown blend \"" + blend + "\"");
        m.slotIndex.emplace(slot.name, int(m.slots.size()));
        m.slots.push_back(std::move(slot));
    }
    // Gives each slot an empty list and index before any skin is read, since readSkinAttachments
    // indexes both by slot number.
    m.skin.assign(m.slots.size(), {});
    m.attachmentIndex.assign(m.slots.size(), {});

    const json& skins = member(root, "skins");
    // The object form maps skin names to attachments directly; the array form has a "name" and an
    // "attachments" member in each entry. Only the skin called "default" is loaded from either.
    if (skins.is_object()) {
        readSkinAttachments(member(skins, "default"), m, scale);
    } else if (skins.is_array()) {
        for (const json& skin : skins) {
            if (!skin.is_object()) fail("a skin is not an object");
            if (text(skin, "name", "") == "default") readSkinAttachments(member(skin, "attachments"), m, scale);
        }
    } else if (!skins.is_null()) {
        fail("\"skins\" is neither an object nor an array");
    }

    // Has to wait for the skins, as the indexes do not exist earlier. A name not in the skin is no
    // error and leaves -1.
    for (size_t i = 0; i < m.slots.size(); ++i)
        if (!m.slots[i].attachment.empty())
            m.slots[i].setupAttachment = m.findAttachment(static_cast<int>(i), m.slots[i].attachment);

    const json& animations = member(root, "animations");
    if (!animations.is_null() && !animations.is_object()) fail("\"animations\" is not an object");
    // nlohmann's default object type is sorted by key, so animations are stored in name order
    // rather than file order. The keys are unique, so no check for duplicates is needed.
    for (auto it = animations.begin(); it != animations.end(); ++it) {
        if (!it->is_object()) fail("animation \"" + it.key() + "\" is not an object");
        if (m.animations.size() >= SkeletonLimits::kMaxAnimations)
            fail("more than " + std::to_string(SkeletonLimits::kMaxAnimations) + " animations");
        SkeletonAnimationData anim;
        anim.name = it.key();
        readBoneTimelines(member(*it, "bones"), m, anim, scale);
        readSlotTimelines(member(*it, "slots"), m, anim);
        m.animationIndex.emplace(anim.name, int(m.animations.size()));
        m.animations.push_back(std::move(anim));
    }
}

} // namespace

// The ends are fixed before the type is looked at, so a stepped curve gives 0 right up to t = 1
// and then 1. Bezier curves are solved by Newton steps first and bisection second.
float SkeletonCurve::apply(float t) const {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    switch (type) {
    case Type::Linear: return t;
    case Type::Stepped: return 0.f;
    case Type::Bezier: break;
    }
    // Find the curve parameter whose x is t (x(s) is monotonic: both time handles are in [0, 1]),
    // then return y at that parameter.
    auto bez = [](float p1, float p2, float s) {
        // One axis of a cubic Bezier from 0 to 1 with handles p1 and p2. The start point is 0, so
        // its term drops out, and the end point is 1, which leaves s cubed.
        const float u = 1.f - s;
        return 3.f * u * u * s * p1 + 3.f * u * s * s * p2 + s * s * s;
    };
    // The derivative of bez with respect to s, used as the divisor of the Newton step.
    auto slope = [](float p1, float p2, float s) {
        const float u = 1.f - s;
        return 3.f * u * u * p1 + 6.f * u * s * (p2 - p1) + 3.f * s * s * (1.f - p2);
    };
    // Newton steps from s = t converge in a few iterations on ordinary easing handles; flat spots
    // (handles at the ends) fall back to bisection, which always converges.
    float s = t;
    for (int i = 0; i < 6; ++i) {
        // Example with cx1 = 0.5, cx2 = 1 and t = 0.5: x at s = 0.5 is 0.6875, so the error is
        // 0.1875; the slope is 1.125, and s moves to about 0.333, where x is about 0.481.
        const float err = bez(cx1, cx2, s) - t;
        if (std::fabs(err) < 1e-6f) return bez(cy1, cy2, s);
        const float d = slope(cx1, cx2, s);
        // Dividing by a slope near zero would throw s far away, so the search moves on to
        // bisection.
        if (std::fabs(d) < 1e-4f) break;
        s -= err / d;
        // Outside this range the curve is not defined for the easing, so the guess is dropped
        // instead of being clamped.
        if (s < 0.f || s > 1.f) break;
    }
    // Starts over from the whole range, not from the last Newton guess. x is 0 at one end and 1 at
    // the other with t strictly between, so a solution is always enclosed.
    float lo = 0.f, hi = 1.f;
    // Thirty halvings narrow the interval to about 1e-9, finer than a float needs here.
    for (int i = 0; i < 30; ++i) {
        s = 0.5f * (lo + hi);
        if (bez(cx1, cx2, s) < t) lo = s;
        else hi = s;
    }
    return bez(cy1, cy2, 0.5f * (lo + hi));
}

namespace {

// The index when it covers the whole list, else a search in order.
template <typename List, typename Name>
int lookUp(const std::unordered_map<std::string, int>& index, const List& list, const std::string& name, Name nameOf) {
    // Equal sizes are taken as proof that the index is complete; the contents are not compared.
    // Code that renames, reorders or replaces entries must update or clear the index too. The
    // reader adds to both in step, so its own checks for duplicates and parents use the hash
    // look-up and avoid a scan per entry.
    if (index.size() == list.size() && !list.empty()) {
        const auto it = index.find(name);
        return it == index.end() ? -1 : it->second;
    }
    for (size_t i = 0; i < list.size(); ++i)
        if (nameOf(list[i]) == name) return static_cast<int>(i);
    return -1;
}

} // namespace

int SkeletonModel::findBone(const std::string& name) const {
    // The lambda names a reference as its return type; without that it would return a copy of the
    // string for each entry compared.
    return lookUp(boneIndex, bones, name, [](const SkeletonBoneData& b) -> const std::string& { return b.name; });
}

int SkeletonModel::findSlot(const std::string& name) const {
    return lookUp(slotIndex, slots, name, [](const SkeletonSlotData& s) -> const std::string& { return s.name; });
}

const SkeletonAnimationData* SkeletonModel::findAnimation(const std::string& name) const {
    const int i = lookUp(animationIndex, animations, name,
                         [](const SkeletonAnimationData& a) -> const std::string& { return a.name; });
    // Points into the model's animation list, so it stops being valid when that list is changed or
    // the model goes away.
    return i < 0 ? nullptr : &animations[size_t(i)];
}

int SkeletonModel::findAttachment(int slot, const std::string& name) const {
    // Accepts the -1 of a failed findSlot, so the two calls can be chained without a check between
    // them.
    if (slot < 0 || size_t(slot) >= skin.size()) return -1;
    // Stands in for the index of a model that has none for this slot; its size of 0 sends lookUp
    // to the search in order.
    static const std::unordered_map<std::string, int> none;
    const auto& index = size_t(slot) < attachmentIndex.size() ? attachmentIndex[size_t(slot)] : none;
    return lookUp(index, skin[size_t(slot)], name,
                  [](const SkeletonRegionAttachment& a) -> const std::string& { return a.name; });
}

// Clears out first and fills it only after a complete read, so a caller sees either a whole model
// or an empty one. error is written only on failure.
bool parseSkeletonJson(const std::string& text, float scale, SkeletonModel& out, std::string& error) {
    out = SkeletonModel();
    if (!std::isfinite(scale) || scale <= 0.f) {
        error = "bad scale";
        return false;
    }
    // Checked before parsing, so oversized text costs no parsing time or memory.
    if (text.size() > SkeletonLimits::kMaxTextBytes) {
        error = "larger than " + std::to_string(SkeletonLimits::kMaxTextBytes >> 20) + " MB";
        return false;
    }
    count = Counts();
    try {
        // The last argument turns off parse exceptions; bad syntax is reported as a discarded
        // value instead.
        const json root = json::parse(text, nullptr, false);
        if (root.is_discarded()) {
            error = "not valid JSON";
            return false;
        }
        // Built in a local, so an exception halfway through drops the partial model and leaves out
        // empty.
        SkeletonModel m;
        readModel(root, scale, m);
        out = std::move(m);
        return true;
    } catch (const Failure& f) {
        error = f.why;
    } catch (const std::exception& e) {
        // Covers exceptions from the libraries, such as std::bad_alloc, which do not come through
        // fail.
        error = e.what();
    }
    return false;
}

} // namespace engine
