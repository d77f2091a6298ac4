// The skeleton model and its reader for the common JSON skeleton format: bones (a hierarchy, parents
// listed before children), slots (draw order, colour, setup attachment, blend mode), the default skin's
// region attachments (older object form and newer array form), and animations with bone timelines
// (rotate, translate, scale) and slot timelines (color, attachment), keys linear, stepped or bezier.
// Pure data from text (nlohmann-json, no exceptions escape); textures are the node's business.
#pragma once

#include "engine/base/Types.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

enum class SkeletonBlendMode { Normal, Additive, Multiply, Screen };

struct SkeletonCurve {
    enum class Type { Linear, Stepped, Bezier };
    Type type = Type::Linear;
    float cx1 = 0.f, cy1 = 0.f, cx2 = 1.f, cy2 = 1.f; // Bezier handles, both axes normalised to [0, 1]
    // Eased progress for a linear progress t in [0, 1].
    float apply(float t) const;
};

struct SkeletonBoneData {
    std::string name;
    int parent = -1;
    float length = 0.f;
    float x = 0.f, y = 0.f;
    float rotation = 0.f; // degrees, counter-clockwise
    float scaleX = 1.f, scaleY = 1.f;
    float shearX = 0.f, shearY = 0.f;
};

struct SkeletonSlotData {
    std::string name;
    int bone = 0;
    Color4F color{1, 1, 1, 1};
    std::string attachment;   // setup-pose attachment; empty: none
    int setupAttachment = -1; // its index in the slot's skin list; -1: none or not in the skin
    SkeletonBlendMode blend = SkeletonBlendMode::Normal;
};

struct SkeletonRegionAttachment {
    std::string name; // key in the skin
    std::string path; // atlas region name (the name when no path is given)
    float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f;
    float width = 0.f, height = 0.f;
    Color4F color{1, 1, 1, 1};
    int region = -1; // index in the atlas, resolved when the atlas is attached
};

struct SkeletonKey {
    float time = 0.f;
    float value[4] = {0.f, 0.f, 0.f, 0.f}; // angle | x, y | r, g, b, a
    SkeletonCurve curve;                   // from this key to the next
};

struct SkeletonBoneTimeline {
    enum class Kind { Rotate, Translate, Scale };
    int bone = 0;
    Kind kind = Kind::Rotate;
    std::vector<SkeletonKey> keys;
};

struct SkeletonColorTimeline {
    int slot = 0;
    std::vector<SkeletonKey> keys;
};

struct SkeletonAttachmentKey {
    float time = 0.f;
    std::string name;    // empty: no attachment
    int attachment = -1; // index in the slot's skin list; -1: none or not in the skin
};

struct SkeletonAttachmentTimeline {
    int slot = 0;
    std::vector<SkeletonAttachmentKey> keys;
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0.f;
    std::vector<SkeletonBoneTimeline> boneTimelines;
    std::vector<SkeletonColorTimeline> colorTimelines;
    std::vector<SkeletonAttachmentTimeline> attachmentTimelines;
};

struct SkeletonModel {
    float width = 0.f, height = 0.f;
    std::vector<SkeletonBoneData> bones;
    std::vector<SkeletonSlotData> slots;
    // The default skin: for each slot, its region attachments.
    std::vector<std::vector<SkeletonRegionAttachment>> skin;
    std::vector<SkeletonAnimationData> animations;

    // Look-ups by name: through the reader's indexes (a model built by hand is searched in order).
    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    const SkeletonAnimationData* findAnimation(const std::string& name) const;
    // Index of `name` among the slot's attachments; -1 when absent.
    int findAttachment(int slot, const std::string& name) const;

    std::unordered_map<std::string, int> boneIndex, slotIndex, animationIndex;
    std::vector<std::unordered_map<std::string, int>> attachmentIndex; // a slot's, by attachment name
};

// What a skeleton may hold; a larger one is refused (real ones hold a few dozen of each).
struct SkeletonLimits {
    static constexpr size_t kMaxTextBytes = size_t(4) << 20;
    static constexpr size_t kMaxBones = 10000;
    static constexpr size_t kMaxSlots = 10000;
    static constexpr size_t kMaxAttachments = 100000; // in the default skin, all slots together
    static constexpr size_t kMaxAnimations = 1000;
    static constexpr size_t kMaxKeys = 1000000; // in all timelines together
};

// Reads a skeleton; every length and position is multiplied by `scale`. False with a reason for text
// that is not JSON, a missing or mistyped field, a name that refers to nothing, keys out of time order,
// more than SkeletonLimits allow. Time and memory grow in step with the text.
bool parseSkeletonJson(const std::string& text, float scale, SkeletonModel& out, std::string& error);

} // namespace engine
