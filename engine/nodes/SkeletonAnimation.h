// Skeletal animation: SkeletonData (a parsed skeleton with its atlas and page textures, shared by
// every node made from it, and a process-wide cache keyed by the two file names) and
// SkeletonAnimation (a node that poses its own copy of the bones, plays animations on tracks and draws
// the region attachments as textured quads in slot order).
//
// Pose: each frame every bone returns to its setup pose, then the tracks are applied in track order,
// a later track overriding an earlier one. Rotate and translate keys add to the setup values and
// scale keys multiply them; colour and attachment keys set the slot's values. A once-only animation
// holds its last pose when it ends; a looping one wraps.
#pragma once

#include "engine/base/Ref.h"
#include "engine/formats/SkeletonJson.h"
#include "engine/formats/TextureAtlasText.h"
#include "engine/nodes/Node.h"
#include "engine/render/Renderer.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

class SkeletonData : public Ref {
public:
    // The cached data for this pair of files (looked up through the search paths), parsing each file
    // only the first time. The cache keeps the data alive for the whole run; null (and a log line)
    // when a file is missing or malformed; a failure is not cached, so a file that appears later
    // (after the resources are unpacked) still loads.
    static SkeletonData* load(const std::string& jsonFile, const std::string& atlasFile, float scale = 1.f);
    // Parses text directly, uncached. `atlasDirectory` is where page images are looked for (with the
    // search paths as a fallback). Autoreleased; null with a log line naming `label` on failure.
    static SkeletonData* createFromText(const std::string& jsonText, const std::string& atlasText,
                                        const std::string& atlasDirectory, float scale = 1.f,
                                        const std::string& label = "skeleton");
    // How many times `file` (as named to load()) was read and parsed in this run.
    static unsigned parseCount(const std::string& file);
    // Drops the cache (tests; the game keeps it for the whole run).
    static void clearCache();

    ~SkeletonData() override;

    const SkeletonModel& getModel() const { return _model; }
    const AtlasData& getAtlas() const { return _atlas; }
    // A region attachment ready to draw: its corners in its bone's space (bottom left, bottom right,
    // top left, top right), their texture coordinates and the page texture.
    struct RegionGeometry {
        Vec2 corners[4];
        Tex2F uv[4];
        Texture2D* texture = nullptr; // null: the region or its page image is missing
    };
    // Null when the slot has no such attachment.
    const RegionGeometry* getGeometry(int slot, int attachment) const;
    const std::string& getName() const { return _name; }

private:
    friend struct SkeletonDataBuilder;
    SkeletonData() = default;
    SkeletonModel _model;
    AtlasData _atlas;
    std::vector<RefPtr<Texture2D>> _pageTextures;       // null entries for pages that failed
    std::vector<std::vector<RegionGeometry>> _geometry; // per slot, per attachment
    std::string _name;
};

class SkeletonAnimation : public Node {
public:
    struct Bone {
        float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f; // local pose
        // World transform in skeleton space: (x, y) -> (a x + b y + worldX, c x + d y + worldY).
        float a = 1.f, b = 0.f, c = 0.f, d = 1.f, worldX = 0.f, worldY = 0.f;
    };
    struct Slot {
        Color4F color{1, 1, 1, 1};
        int attachment = -1; // index in the slot's skin list; -1: none
    };
    using CompleteListener = std::function<void(int track, const std::string& animation)>;

    // A node posing `data` (retained). Null data gives an empty node that draws nothing.
    static SkeletonAnimation* createWithData(SkeletonData* data);
    // Through the cache: SkeletonData::load(jsonFile, atlasFile, scale).
    static SkeletonAnimation* createWithJsonFile(const std::string& jsonFile, const std::string& atlasFile,
                                                 float scale = 1.f);
    ~SkeletonAnimation() override;

    bool isEmpty() const { return _data == nullptr; }
    SkeletonData* getSkeletonData() const { return _data.get(); }

    // Plays `name` on `track` from its start, replacing what the track played. False (and a log line)
    // for an unknown animation or an empty node.
    bool setAnimation(int track, const std::string& name, bool loop);
    void clearTrack(int track);
    void clearTracks();
    // "" when the track plays nothing.
    std::string getCurrentAnimationName(int track) const;
    // Seconds played on the track (not wrapped); 0 when it plays nothing.
    float getTrackTime(int track) const;
    // A once-only animation that reached its end.
    bool isTrackComplete(int track) const;
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }
    // Called each time a track's animation reaches its end (every loop for a looping one).
    void setCompleteListener(CompleteListener listener) { _onComplete = std::move(listener); }

    // The current pose.
    const Bone* findBone(const std::string& name) const;
    const std::vector<Bone>& getBones() const { return _bones; }
    const Slot* findSlot(const std::string& name) const;
    // The slot's current attachment name; "" for none.
    std::string getSlotAttachment(const std::string& slotName) const;
    void setToSetupPose();
    // Poses the skeleton for the tracks' current times and recomputes the world transforms.
    void applyTracks();

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;
    // The quads of the current pose in draw order, as drawn with `transform`, with their textures and
    // blend (tests and benchmarks read them).
    struct Run {
        Texture2D* texture;
        BlendFunc blend;
        size_t first, count;
    };
    const std::vector<QuadVertices>& buildQuads(const AffineTransform& transform, std::vector<Run>* runs = nullptr);

private:
    struct Track {
        const SkeletonAnimationData* animation = nullptr;
        float time = 0.f;
        bool loop = false;
        bool complete = false;
    };

    SkeletonAnimation() = default;
    void updateWorldTransforms();
    void applyAnimation(const SkeletonAnimationData& animation, float time);

    RefPtr<SkeletonData> _data;
    std::vector<Bone> _bones;
    std::vector<Slot> _slots;
    std::vector<Track> _tracks;
    float _timeScale = 1.f;
    CompleteListener _onComplete;
    std::vector<QuadVertices> _quads;
    std::vector<Run> _runs;
};

} // namespace engine
