/*
 * Turns skeleton and atlas text into shared, ready-to-draw data, then poses and draws that data
 * separately for each node. SkeletonDataBuilder parses both texts, loads the page textures and
 * works out the corners and texture coordinates of each attachment once, so drawing only has to
 * transform them. On each update a node advances its track times, resets to the setup pose,
 * applies the tracks in order and recomputes the world transforms. draw() then turns the slots
 * into quads and groups neighbours that share a texture and blend. Bones, slots and geometry are
 * matched by index throughout, so their order must stay that of the model.
 */
#include "engine/nodes/SkeletonAnimation.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/TextureCache.h"
#include "engine/render/Texture2D.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace engine {
namespace {

// `entries` is keyed by both file names plus the scale, because the scale is built into the parsed
// model; `parses` is keyed by a single file name.
struct CacheState {
    std::unordered_map<std::string, RefPtr<SkeletonData>> entries;
    std::unordered_map<std::string, unsigned> parses;
};

CacheState& cacheState() {
    static CacheState* state = new CacheState(); // lives for the whole run, like the data it keeps
    return *state;
}

// Keeps the trailing slash so a file name can be appended directly: "a/b/c.atlas" gives "a/b/". A
// path without a slash gives an empty string, which makes build() go straight to the search paths.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Positive angles turn from the x axis towards the y axis: (1, 0) by 90 degrees becomes (0, 1).
Vec2 rotateDegrees(const Vec2& p, float degrees) {
    const float r = degreesToRadians(degrees);
    const float c = std::cos(r), s = std::sin(r);
    return Vec2(p.x * c - p.y * s, p.x * s + p.y * c);
}

// Brings an angle into -180..180, the shortest equivalent turn: 350 becomes -10 and -270 becomes
// 90. fmod keeps the sign of its input, hence the two corrections.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.f);
    if (d > 180.f) d -= 360.f;
    else if (d < -180.f) d += 360.f;
    return d;
}

// The Normal, Additive and Screen factors take the source colour as already multiplied by its
// alpha, which buildQuads() does when it computes the vertex colours.
BlendFunc blendFor(SkeletonBlendMode mode) {
    switch (mode) {
    case SkeletonBlendMode::Additive: return {blend::ONE, blend::ONE};
    case SkeletonBlendMode::Multiply: return {blend::DST_COLOR, blend::ONE_MINUS_SRC_ALPHA};
    case SkeletonBlendMode::Screen: return {blend::ONE, blend::ONE_MINUS_SRC_COLOR};
    case SkeletonBlendMode::Normal: break;
    }
    return BlendFunc::ALPHA_PREMULTIPLIED;
}

// Index of the last key at or before `time`; -1 before the first key.
template <typename Key> int keyBefore(const std::vector<Key>& keys, float time) {
    // After this check keys[lo].time <= time holds for lo = 0, and the search keeps it true. Keys
    // must be sorted by ascending time.
    if (keys.empty() || time < keys.front().time) return -1;
    size_t lo = 0, hi = keys.size() - 1;
    while (lo < hi) {
        // Rounds up so the range always shrinks: with lo = 0 and hi = 1, rounding down would give
        // mid = 0 and `lo = mid` would loop forever. For key times 0, 1, 2 and time 1.5, mid is 1
        // (lo becomes 1), then 2 (hi becomes 1), so the result is 1.
        const size_t mid = (lo + hi + 1) / 2;
        if (keys[mid].time <= time) lo = mid;
        else hi = mid - 1;
    }
    return static_cast<int>(lo);
}

// Fills `out` with the timeline's values at `time`; false before its first key.
bool sample(const std::vector<SkeletonKey>& keys, float time, int channels, bool angular, float* out) {
    const int i = keyBefore(keys, time);
    // `out` is left untouched here, so callers must use it only when the result is true.
    if (i < 0) return false;
    const SkeletonKey& k0 = keys[size_t(i)];
    // From the last key onwards its values are held, as there is no next key to blend towards.
    if (size_t(i) + 1 >= keys.size()) {
        for (int c = 0; c < channels; ++c) out[c] = k0.value[c];
        return true;
    }
    const SkeletonKey& k1 = keys[size_t(i) + 1];
    const float span = k1.time - k0.time;
    const float linear = span > 0.f ? (time - k0.time) / span : 1.f;
    // The curve of the earlier key shapes the stretch up to the next one.
    const float p = k0.curve.apply(linear);
    for (int c = 0; c < channels; ++c) {
        // Angles take the short way round: from 170 to -170 the raw difference of -340 wraps to
        // 20, so halfway along a linear curve the angle is 180 and not 0.
        const float delta = angular ? wrapDegrees(k1.value[c] - k0.value[c]) : k1.value[c] - k0.value[c];
        out[c] = k0.value[c] + delta * p;
    }
    return true;
}

} // namespace

// ---- SkeletonData ----

struct SkeletonDataBuilder {
    // Both texts are parsed before anything is allocated, so a malformed one returns null with
    // nothing to release. A missing page image or atlas region is only logged, and the rest of the
    // skeleton still loads.
    static SkeletonData* build(const std::string& jsonText, const std::string& atlasText,
                               const std::string& atlasDirectory, float scale, const std::string& jsonName,
                               const std::string& atlasName) {
        std::string why;
        AtlasData atlas;
        if (!parseTextureAtlas(atlasText, atlas, why)) {
            log("skeleton: cannot load %s: %s", atlasName.c_str(), why.c_str());
            return nullptr;
        }
        SkeletonModel model;
        if (!parseSkeletonJson(jsonText, scale, model, why)) {
            log("skeleton: cannot load %s: %s", jsonName.c_str(), why.c_str());
            return nullptr;
        }
        auto* data = new SkeletonData();
        data->_name = jsonName;
        // The model and atlas are moved in before any geometry is computed, because
        // computeGeometry() and the region indices below refer to the copies owned by `data`.
        data->_model = std::move(model);
        data->_atlas = std::move(atlas);

        FileUtils& files = FileUtils::getInstance();
        for (const AtlasPageData& page : data->_atlas.pages) {
            std::string path = atlasDirectory + page.file;
            // An image next to the atlas wins; the search paths are tried only when it is not
            // there or no directory is known.
            if (atlasDirectory.empty() || !files.isFileExist(path)) path = files.fullPathForFilename(page.file);
            Texture2D* texture = path.empty() ? nullptr : TextureCache::getInstance().addImage(path);
            if (!texture) log("skeleton: %s: page image %s missing", atlasName.c_str(), page.file.c_str());
            // A null is stored for a failed page too, so that positions here keep matching the
            // atlas page indices.
            data->_pageTextures.emplace_back(texture);
        }

        SkeletonModel& m = data->_model;
        data->_geometry.resize(m.skin.size());
        for (size_t s = 0; s < m.skin.size(); ++s) {
            for (SkeletonRegionAttachment& a : m.skin[s]) {
                // Starts with a null texture, which makes buildQuads() skip the attachment if no
                // region is found.
                SkeletonData::RegionGeometry g;
                const AtlasRegionData* region = data->_atlas.findRegion(a.path);
                if (!region) {
                    log("skeleton: %s: no atlas region \"%s\"", jsonName.c_str(), a.path.c_str());
                } else {
                    // The region pointer refers to an element of this same vector, so the
                    // subtraction gives its index.
                    a.region = static_cast<int>(region - data->_atlas.regions.data());
                    computeGeometry(*data, a, *region, g);
                }
                // Added even when the region is missing, so that geometry and skin lists share the
                // same attachment index.
                data->_geometry[s].push_back(g);
            }
        }
        data->autorelease();
        return data;
    }

    // Computes the four corners in bone space and their texture coordinates. The page textures
    // must already be loaded, since the texture is looked up by page index.
    static void computeGeometry(const SkeletonData& data, const SkeletonRegionAttachment& a, const AtlasRegionData& r,
                                SkeletonData::RegionGeometry& g) {
        g.texture = data._pageTextures[size_t(r.page)].get();
        // The packed region may have lost transparent edges: place the kept part where it sat in the
        // original image, then fit the original image to the attachment's size.
        const float ow = r.originalWidth > 0 ? float(r.originalWidth) : 1.f;
        // Falling back to 1 avoids dividing by zero when the atlas gives no original size.
        const float oh = r.originalHeight > 0 ? float(r.originalHeight) : 1.f;
        const float sx = a.width / ow * a.scaleX;
        const float sy = a.height / oh * a.scaleY;
        // Example for x with width 100, original width 50, kept width 40, offset 5 and scale 1: sx
        // is 2, x0 is -50 + 10 = -40 and x1 is -40 + 80 = 40.
        const float x0 = -a.width * 0.5f * a.scaleX + float(r.offsetX) * sx;
        const float y0 = -a.height * 0.5f * a.scaleY + float(r.offsetY) * sy;
        const float x1 = x0 + float(r.width) * sx;
        const float y1 = y0 + float(r.height) * sy;
        const Vec2 local[4] = {Vec2(x0, y0), Vec2(x1, y0), Vec2(x0, y1), Vec2(x1, y1)};
        // The order matters: the scaled rectangle is rotated about the attachment's own origin and
        // only then moved to its place on the bone.
        for (int i = 0; i < 4; ++i) g.corners[i] = rotateDegrees(local[i], a.rotation) + Vec2(a.x, a.y);

        const AtlasPageData& page = data._atlas.pages[size_t(r.page)];
        float pw = float(page.width), ph = float(page.height);
        // An atlas page without a size takes it from the loaded texture. If that gives none
        // either, 1 keeps the divisions below defined.
        if ((pw <= 0.f || ph <= 0.f) && g.texture) {
            pw = float(g.texture->getPixelsWide());
            ph = float(g.texture->getPixelsHigh());
        }
        if (pw <= 0.f || ph <= 0.f) pw = ph = 1.f;
        const bool rotated = r.degrees == 90;
        const float u0 = float(r.x) / pw, v0 = float(r.y) / ph; // v from the page's top
        // A rotated region has width and height swapped on the page: a 30 by 20 image covers 20
        // across and 30 down.
        const float u1 = float(r.x + (rotated ? r.height : r.width)) / pw;
        const float v1 = float(r.y + (rotated ? r.width : r.height)) / ph;
        if (!rotated) {
            g.uv[0] = {u0, v1}; // bottom left
            g.uv[1] = {u1, v1}; // bottom right
            g.uv[2] = {u0, v0}; // top left
            g.uv[3] = {u1, v0}; // top right
        } else {
            // Packed a quarter turn counter-clockwise: the image's top edge runs down the left side.
            g.uv[0] = {u1, v1};
            g.uv[1] = {u1, v0};
            g.uv[2] = {u0, v1};
            g.uv[3] = {u0, v0};
        }
    }
};

SkeletonData::~SkeletonData() = default;

// An index outside the slot or attachment lists, including the -1 of an empty slot, gives null.
// The pointer refers into this object's storage, so it must not outlive the data.
const SkeletonData::RegionGeometry* SkeletonData::getGeometry(int slot, int attachment) const {
    if (slot < 0 || size_t(slot) >= _geometry.size()) return nullptr;
    const auto& list = _geometry[size_t(slot)];
    if (attachment < 0 || size_t(attachment) >= list.size()) return nullptr;
    return &list[size_t(attachment)];
}

SkeletonData* SkeletonData::createFromText(const std::string& jsonText, const std::string& atlasText,
                                           const std::string& atlasDirectory, float scale, const std::string& label) {
    return SkeletonDataBuilder::build(jsonText, atlasText, atlasDirectory, scale, label, label);
}

SkeletonData* SkeletonData::load(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    CacheState& cache = cacheState();
    char scaleText[32];
    std::snprintf(scaleText, sizeof(scaleText), "%g", double(scale));
    // The line breaks keep the parts apart, so that "a" with "bc" and "ab" with "c" do not produce
    // the same key. The scale is part of it: the same files at 0.5 and 1 are separate entries.
    const std::string key = jsonFile + "\n" + atlasFile + "\n" + scaleText;
    auto it = cache.entries.find(key);
    if (it != cache.entries.end()) return it->second.get();

    FileUtils& files = FileUtils::getInstance();
    const std::string jsonPath = files.fullPathForFilename(jsonFile);
    if (jsonPath.empty()) {
        log("skeleton: cannot load %s: file not found", jsonFile.c_str());
        return nullptr;
    }
    const std::string atlasPath = files.fullPathForFilename(atlasFile);
    if (atlasPath.empty()) {
        log("skeleton: cannot load %s: file not found", atlasFile.c_str());
        return nullptr;
    }
    const std::string jsonText = files.getStringFromFile(jsonPath);
    // Counted as soon as the text is read, before it is known whether it parses. Cache hits return
    // earlier and leave the counts alone.
    ++cache.parses[jsonFile];
    const std::string atlasText = files.getStringFromFile(atlasPath);
    ++cache.parses[atlasFile];
    SkeletonData* data = SkeletonDataBuilder::build(jsonText, atlasText, directoryOf(atlasPath), scale, jsonFile,
                                                    atlasFile);
    if (!data) return nullptr;
    // build() returns an autoreleased object; the reference taken by this entry is what keeps it
    // alive afterwards.
    cache.entries[key] = data;
    return data;
}

unsigned SkeletonData::parseCount(const std::string& file) {
    const CacheState& cache = cacheState();
    // Uses find() so that asking about an unknown file does not add an entry for it.
    auto it = cache.parses.find(file);
    return it == cache.parses.end() ? 0u : it->second;
}

// Nodes hold their own reference to their data, so those already created keep working.
void SkeletonData::clearCache() {
    CacheState& cache = cacheState();
    cache.entries.clear();
    cache.parses.clear();
}

// ---- SkeletonAnimation ----

SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data) {
    auto* node = new SkeletonAnimation();
    if (data) {
        node->_data = data;
        // One entry per model bone and slot, in model order; the rest of the class indexes these
        // vectors with model indices.
        node->_bones.resize(data->getModel().bones.size());
        node->_slots.resize(data->getModel().slots.size());
        // The local pose has to be set first, as the world transforms are computed from it. This
        // lets a node be drawn before it has any animation.
        node->setToSetupPose();
        node->updateWorldTransforms();
    }
    node->autorelease();
    return node;
}

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& jsonFile, const std::string& atlasFile,
                                                         float scale) {
    // A failed load passes null on, which produces an empty node rather than a null result.
    return createWithData(SkeletonData::load(jsonFile, atlasFile, scale));
}

SkeletonAnimation::~SkeletonAnimation() = default;

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    // Track times move only through update(), so they stand still until the node has entered.
    scheduleUpdate();
}

// All checks come before any change, so a failed call leaves the track playing what it played
// before.
bool SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    if (!_data) {
        log("skeleton: no data to play \"%s\" on", name.c_str());
        return false;
    }
    const SkeletonAnimationData* animation = _data->getModel().findAnimation(name);
    if (!animation) {
        log("skeleton: %s has no animation \"%s\"", _data->getName().c_str(), name.c_str());
        return false;
    }
    if (track < 0 || track > 63) {
        log("skeleton: track %d out of range", track);
        return false;
    }
    // Playing on track 3 first also creates tracks 0 to 2 with no animation; those are skipped
    // wherever tracks are read. The limit above bounds this growth.
    if (_tracks.size() <= size_t(track)) _tracks.resize(size_t(track) + 1);
    Track& t = _tracks[size_t(track)];
    // Points into the model owned by _data, which this node retains, so it stays valid as long as
    // the track does.
    t.animation = animation;
    t.time = 0.f;
    t.loop = loop;
    t.complete = false;
    // Shows the first pose at once instead of waiting for the next update.
    applyTracks();
    return true;
}

void SkeletonAnimation::clearTrack(int track) {
    // The entry is emptied, not erased, so higher tracks keep their numbers.
    if (track >= 0 && size_t(track) < _tracks.size()) _tracks[size_t(track)] = Track();
    applyTracks();
}

void SkeletonAnimation::clearTracks() {
    _tracks.clear();
    applyTracks();
}

std::string SkeletonAnimation::getCurrentAnimationName(int track) const {
    if (track < 0 || size_t(track) >= _tracks.size() || !_tracks[size_t(track)].animation) return {};
    return _tracks[size_t(track)].animation->name;
}

float SkeletonAnimation::getTrackTime(int track) const {
    if (track < 0 || size_t(track) >= _tracks.size() || !_tracks[size_t(track)].animation) return 0.f;
    return _tracks[size_t(track)].time;
}

bool SkeletonAnimation::isTrackComplete(int track) const {
    if (track < 0 || size_t(track) >= _tracks.size() || !_tracks[size_t(track)].animation) return false;
    return _tracks[size_t(track)].complete;
}

const SkeletonAnimation::Bone* SkeletonAnimation::findBone(const std::string& name) const {
    if (!_data) return nullptr;
    const int i = _data->getModel().findBone(name);
    return i < 0 ? nullptr : &_bones[size_t(i)];
}

const SkeletonAnimation::Slot* SkeletonAnimation::findSlot(const std::string& name) const {
    if (!_data) return nullptr;
    const int i = _data->getModel().findSlot(name);
    return i < 0 ? nullptr : &_slots[size_t(i)];
}

std::string SkeletonAnimation::getSlotAttachment(const std::string& slotName) const {
    if (!_data) return {};
    const int i = _data->getModel().findSlot(slotName);
    if (i < 0) return {};
    const int a = _slots[size_t(i)].attachment;
    // The attachment index counts within this slot's own skin list, so both indices are needed to
    // reach the name.
    return a < 0 ? std::string() : _data->getModel().skin[size_t(i)][size_t(a)].name;
}

// Resets only the local values and the slots. The world transforms stay as they were until
// updateWorldTransforms() runs, which applyTracks() does at its end.
void SkeletonAnimation::setToSetupPose() {
    if (!_data) return;
    const SkeletonModel& m = _data->getModel();
    for (size_t i = 0; i < _bones.size(); ++i) {
        const SkeletonBoneData& b = m.bones[i];
        Bone& bone = _bones[i];
        bone.x = b.x;
        bone.y = b.y;
        bone.rotation = b.rotation;
        bone.scaleX = b.scaleX;
        bone.scaleY = b.scaleY;
    }
    for (size_t i = 0; i < _slots.size(); ++i) {
        _slots[i].color = m.slots[i].color;
        _slots[i].attachment = m.slots[i].setupAttachment;
    }
}

// Writes one animation's values over the current pose. A timeline that has not reached its first
// key changes nothing, leaving the setup value or that of an earlier track.
void SkeletonAnimation::applyAnimation(const SkeletonAnimationData& animation, float time) {
    const SkeletonModel& m = _data->getModel();
    float v[4];
    for (const SkeletonBoneTimeline& tl : animation.boneTimelines) {
        Bone& bone = _bones[size_t(tl.bone)];
        const SkeletonBoneData& setup = m.bones[size_t(tl.bone)];
        switch (tl.kind) {
        case SkeletonBoneTimeline::Kind::Rotate:
            // Based on the setup value, not the current one, so a later track replaces an earlier
            // one instead of adding to it: with a setup of 10, keys of 20 and then 5 end at 15,
            // not 35.
            if (sample(tl.keys, time, 1, true, v)) bone.rotation = setup.rotation + v[0];
            break;
        case SkeletonBoneTimeline::Kind::Translate:
            if (sample(tl.keys, time, 2, false, v)) {
                bone.x = setup.x + v[0];
                bone.y = setup.y + v[1];
            }
            break;
        case SkeletonBoneTimeline::Kind::Scale:
            if (sample(tl.keys, time, 2, false, v)) {
                // Scale keys are factors: a setup scale of 2 with a key of 1.5 gives 3, and a key
                // of 1 leaves the setup unchanged.
                bone.scaleX = setup.scaleX * v[0];
                bone.scaleY = setup.scaleY * v[1];
            }
            break;
        }
    }
    for (const SkeletonColorTimeline& tl : animation.colorTimelines)
        if (sample(tl.keys, time, 4, false, v)) _slots[size_t(tl.slot)].color = Color4F(v[0], v[1], v[2], v[3]);
    for (const SkeletonAttachmentTimeline& tl : animation.attachmentTimelines) {
        // Attachments cannot be blended, so the last key reached holds until the next. A negative
        // index here makes buildQuads() leave the slot out.
        const int i = keyBefore(tl.keys, time);
        if (i < 0) continue;
        _slots[size_t(tl.slot)].attachment = tl.keys[size_t(i)].attachment;
    }
}

void SkeletonAnimation::applyTracks() {
    if (!_data) return;
    // Starting from the setup pose each time removes whatever a cleared or replaced track had set,
    // and keeps values from building up between frames.
    setToSetupPose();
    for (const Track& t : _tracks) {
        if (!t.animation) continue;
        const float duration = t.animation->duration;
        float time = t.time;
        // The stored time keeps growing and only this copy is wrapped: 5 seconds into a 2 second
        // loop samples at 1. A zero-length loop takes the other branch and stays at time 0.
        if (t.loop && duration > 0.f) time = std::fmod(time, duration);
        else if (time > duration) time = duration;
        applyAnimation(*t.animation, time);
    }
    updateWorldTransforms();
}

void SkeletonAnimation::updateWorldTransforms() {
    if (!_data) return;
    const SkeletonModel& m = _data->getModel();
    for (size_t i = 0; i < _bones.size(); ++i) {
        const SkeletonBoneData& setup = m.bones[i];
        Bone& b = _bones[i];
        const float rx = degreesToRadians(b.rotation + setup.shearX);
        // The y axis has its own angle, 90 degrees ahead of the x axis, so each can be sheared
        // separately. With no rotation or shear and a scale of 1 the matrix is the identity.
        const float ry = degreesToRadians(b.rotation + 90.f + setup.shearY);
        const float la = std::cos(rx) * b.scaleX, lb = std::cos(ry) * b.scaleY;
        const float lc = std::sin(rx) * b.scaleX, ld = std::sin(ry) * b.scaleY;
        // A root bone has no parent to combine with, so its local transform is already its world
        // transform.
        if (setup.parent < 0) {
            b.a = la;
            b.b = lb;
            b.c = lc;
            b.d = ld;
            b.worldX = b.x;
            b.worldY = b.y;
            continue;
        }
        const Bone& p = _bones[size_t(setup.parent)]; // parents come first
        // The bone's position is carried through the parent's matrix, then the two matrices are
        // multiplied with the parent on the left. The parent's values must already be those of
        // this pose.
        b.worldX = p.a * b.x + p.b * b.y + p.worldX;
        b.worldY = p.c * b.x + p.d * b.y + p.worldY;
        b.a = p.a * la + p.b * lc;
        b.b = p.a * lb + p.b * ld;
        b.c = p.c * la + p.d * lc;
        b.d = p.c * lb + p.d * ld;
    }
}

void SkeletonAnimation::update(float dt) {
    if (!_data || _tracks.empty()) return;
    const float step = dt * _timeScale;
    // Gathered first and reported after the loop, because a listener may call setAnimation() or
    // clearTracks() and change _tracks. Names are copied for the same reason.
    std::vector<std::pair<int, std::string>> completed;
    for (size_t i = 0; i < _tracks.size(); ++i) {
        Track& t = _tracks[i];
        if (!t.animation) continue;
        const float before = t.time;
        t.time += step;
        const float duration = t.animation->duration;
        if (t.loop) {
            // Compares whole loops before and after the step: with a duration of 2, going from 1.9
            // to 2.1 changes the count from 0 to 1 and reports an end. The duration check avoids
            // dividing by zero.
            if (duration > 0.f && std::floor(t.time / duration) > std::floor(before / duration))
                completed.emplace_back(static_cast<int>(i), t.animation->name);
        } else if (!t.complete && t.time >= duration) {
            // The flag makes a once-only animation report its end a single time, although its time
            // goes on growing.
            t.complete = true;
            completed.emplace_back(static_cast<int>(i), t.animation->name);
        }
    }
    // Done before the listeners run, so they see the pose for the new time.
    applyTracks();
    if (!completed.empty() && _onComplete) {
        // The listener may remove this node: keep it alive until the end of the frame.
        keepUntilEndOfFrame();
        // A copy, so that a listener may set another listener without destroying the function that
        // is running.
        const CompleteListener listener = _onComplete;
        for (const auto& c : completed) listener(c.first, c.second);
    }
}

// Returns the node's own buffer, which the next call overwrites; draw() calls this too. When
// `runs` is given, it is cleared and refilled to describe that buffer.
const std::vector<QuadVertices>& SkeletonAnimation::buildQuads(const AffineTransform& m, std::vector<Run>* runs) {
    _quads.clear();
    if (runs) runs->clear();
    if (!_data) return _quads;
    const SkeletonModel& model = _data->getModel();
    const Color3B tint = getDisplayedColor();
    const float opacity = getDisplayedOpacity() / 255.f;
    for (size_t s = 0; s < _slots.size(); ++s) {
        const Slot& slot = _slots[s];
        if (slot.attachment < 0) continue;
        const SkeletonData::RegionGeometry* g = _data->getGeometry(static_cast<int>(s), slot.attachment);
        if (!g || !g->texture) continue;
        const SkeletonRegionAttachment& a = model.skin[s][size_t(slot.attachment)];
        const float alpha = clampf(slot.color.a * a.color.a * opacity, 0.f, 1.f);
        // The colours are multiplied by alpha, so a fully transparent quad would leave the picture
        // unchanged in each blend mode.
        if (alpha <= 0.f) continue;
        auto channel = [&](float slotC, float attC, uint8_t tintC) {
            // The colour is clamped before alpha is applied, so no channel exceeds the alpha. Full
            // white at alpha 0.5 gives 127.5 + 0.5, stored as 128 in all four channels.
            return static_cast<uint8_t>(clampf(slotC * attC * (tintC / 255.f), 0.f, 1.f) * alpha * 255.f + 0.5f);
        };
        const Color4B c(channel(slot.color.r, a.color.r, tint.r), channel(slot.color.g, a.color.g, tint.g),
                        channel(slot.color.b, a.color.b, tint.b), static_cast<uint8_t>(alpha * 255.f + 0.5f));
        const Bone& bone = _bones[size_t(model.slots[s].bone)];
        auto corner = [&](int i) {
            const Vec2& p = g->corners[i];
            // Goes from the bone's space to skeleton space; `m` then takes the point on to the
            // space being drawn in.
            const Vec2 local(bone.a * p.x + bone.b * p.y + bone.worldX, bone.c * p.x + bone.d * p.y + bone.worldY);
            return V2F_C4B_T2F{m.apply(local), c, g->uv[i]};
        };
        QuadVertices q{corner(0), corner(1), corner(2), corner(3)};
        const BlendFunc blendFunc = blendFor(model.slots[s].blend);
        if (runs) {
            // Only neighbouring quads are merged, since slot order decides what lies on top.
            // Textures A, A, B, A with one blend give three runs, starting at 0, 2 and 3 with
            // counts 2, 1 and 1. The start is read before the quad is added, so it is this quad's
            // index.
            if (runs->empty() || runs->back().texture != g->texture || runs->back().blend != blendFunc)
                runs->push_back(Run{g->texture, blendFunc, _quads.size(), 0});
            ++runs->back().count;
        }
        _quads.push_back(q);
    }
    return _quads;
}

void SkeletonAnimation::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!_data) return;
    // Refills _quads and _runs together; each run is a range of _quads and becomes one draw call.
    buildQuads(transform, &_runs);
    for (const Run& run : _runs)
        renderer.drawQuads(run.texture, run.blend, _quads.data() + run.first, run.count, ShaderKind::TextureColor);
}

} // namespace engine
