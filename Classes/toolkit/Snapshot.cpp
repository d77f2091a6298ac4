// The picture shot: one sequence of steps for every class, with the class differences in the table.
#include "toolkit/Snapshot.h"

#include "bridge/NativeInterface.h"
#include "gate/GrownUpsGate.h"
#include "shell/GameState.h"
#include "toolkit/DesignUnits.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/SavePopup.h"
#include "toolkit/Toolbar.h"
#include "toolkit/Sounds.h"

#include <memory>

using namespace engine;

namespace {

constexpr int kPictureZOrder = 5000;
constexpr int kPopupZOrder = 1111;
constexpr float kFlashTime = 0.1f;
// The vertical scale a workshop layer goes back to on tall screens once the shot is over; it has
// to match the scale the scenes give their layer there.
constexpr float kSqueezedScaleY = 0.75f;

//                                 busy                               source                       title              banner             workshop logsPath
const SnapshotStyle kOwenView = {
    SnapshotBusy::MapButton, SnapshotSource::Layer, PartScale::Half, PartScale::One, true, true};
const SnapshotStyle kCakeDecore = {SnapshotBusy::MapButtonOrTouchGate,
                                   SnapshotSource::RunningScene,
                                   PartScale::Half,
                                   PartScale::Unchanged,
                                   true,
                                   false};
const SnapshotStyle kSticker = {SnapshotBusy::MapButtonOrTouchGate,
                                SnapshotSource::RunningScene,
                                PartScale::Design,
                                PartScale::Design,
                                true,
                                false};
const SnapshotStyle kCakeReady = {
    SnapshotBusy::Never, SnapshotSource::ShareLayer, PartScale::Cake, PartScale::Unchanged, false, false};


void scaleTitle(Sprite* title, PartScale scale) {
    if (!title) return;
    switch (scale) {
    case PartScale::Unchanged: break;
    case PartScale::One: title->setScale(1.f); break;
    case PartScale::Half: title->setScale(0.5f); break;
    // One factor for both axes keeps the title's proportions; the banner's Design case scales
    // width and height separately and may stretch it.
    case PartScale::Design: title->setScale(designX(0.5f)); break;
    case PartScale::Cake: title->setScale(0.4f); break;
    }
}

void scaleBanner(Sprite* banner, PartScale scale) {
    if (!banner) return;
    switch (scale) {
    case PartScale::Unchanged: break;
    case PartScale::One: banner->setScale(1.f, 1.f); break;
    case PartScale::Design: banner->setScale(designX(1.f), designY(1.f)); break;
    case PartScale::Half: banner->setScale(0.5f); break;
    case PartScale::Cake: banner->setScale(0.4f); break;
    }
}

} // namespace

const SnapshotStyle& snapshotStyle(SnapshotClass kind) {
    switch (kind) {
    case SnapshotClass::CakeSelection:
    case SnapshotClass::BatterKitchen:
    case SnapshotClass::Oven: return kOwenView;
    case SnapshotClass::CreamTable: return kCakeDecore;
    case SnapshotClass::StickerTable: return kSticker;
    case SnapshotClass::CakeReady: return kCakeReady;
    }
    // Reached only by a value outside the enum; the function returns a reference, so it still has
    // to name a style that exists.
    return kOwenView;
}

std::vector<Node*> toolbarControls(WorkshopToolbar& toolbar) {
    return {toolbar.previewToggle(), toolbar.musicToggle(), toolbar.settingsButton(), toolbar.shareButton(),
            toolbar.soundToggle(),   toolbar.mapButton(),   toolbar.saveButton()};
}

SnapshotSpec workshopShot(SnapshotClass kind, Layer* layer, WorkshopToolbar& toolbar) {
    SnapshotSpec spec;
    spec.kind = kind;
    spec.layer = layer;
    spec.toolbar = &toolbar;
    spec.controls = toolbarControls(toolbar);
    return spec;
}

bool isSnapshotBlocked(const SnapshotSpec& spec, SnapshotKind kind) {
    if (!spec.layer) return true;
    if (isLayerCovered(spec.layer)) return true;
    const WorkshopToolbar* bar = spec.toolbar;
    switch (snapshotStyle(spec.kind).busy) {
    case SnapshotBusy::MapButton:
        if (bar && bar->isMoving(ToolbarButton::Map)) return true;
        return kind == SnapshotKind::Save && bar && bar->isMoving(ToolbarButton::Share);
    case SnapshotBusy::MapButtonOrTouchGate:
        if (bar && bar->isMoving(ToolbarButton::Map)) return true;
        return spec.isTouchAllowed && !spec.isTouchAllowed();
    case SnapshotBusy::Never: return false;
    }
    return false;
}

bool takeSnapshot(const SnapshotSpec& spec, SnapshotKind kind) {
    // A picture that could not be written: the open notice says so, or (a share) one opens to say so.
    // The host is not called. (Here, where the notice lets its outcome be told.)
    static const auto showNotSaved = [](Layer* layer, SavePopup* notice) {
        if (notice) {
            notice->showOutcome(SavePopup::Outcome::NotSaved);
            return;
        }
        if (!layer || isLayerCovered(layer)) return;
        if (SavePopup* popup = SavePopup::create(SavePopup::Outcome::NotSaved)) popup->coverLayer(layer, kPopupZOrder);
    };
    // 1. Ignored while covered or busy.
    if (isSnapshotBlocked(spec, kind)) return false;
    Layer* layer = spec.layer;
    const SnapshotStyle& style = snapshotStyle(spec.kind);

    // 2. The click.
    playClick();

    // 3. A target the window's size.
    const Size win = Director::getInstance().getWinSize();
    RenderTexture* target = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));

    // 4. Controls out of the picture (each comes back as it was), the squeeze undone on tall screens.
    struct Shown {
        Node* node;
        bool visible;
    };
    std::vector<Shown> hidden;
    for (Node* node : spec.controls)
        if (node) {
            hidden.push_back({node, node->isVisible()});
            node->setVisible(false);
        }
    for (Node* node : spec.staysHidden)
        if (node) node->setVisible(false);
    const bool unsqueeze = gameState().tallLayout && style.workshop;
    if (unsqueeze) layer->setScaleY(1.f);
    if (spec.shareLayer) spec.shareLayer->setVisible(true);

    // 5. Title and banner.
    Sprite* title = createSprite(layer, "title.png", Vec2(0.f, 1024.f), 0, kPictureZOrder);
    if (title) {
        title->setAnchorPoint(Vec2(0.f, 1.f));
        scaleTitle(title, style.titleScale);
    }
    Sprite* banner = createSprite(layer, "share_bg_bottom.png", Vec2(384.f, 0.f), 0, kPictureZOrder);
    if (banner) {
        banner->setAnchorPoint(Vec2(0.5f, 0.f));
        scaleBanner(banner, style.bannerScale);
    }

    // 6. The picture: each source lands at its place in its parent's space.
    if (target) {
        target->beginWithClear(0.f, 0.f, 0.f, 1.f);
        switch (style.source) {
        case SnapshotSource::Layer: target->drawNode(layer); break;
        case SnapshotSource::RunningScene: target->drawNode(Director::getInstance().getRunningScene()); break;
        case SnapshotSource::ShareLayer:
            target->drawNode(spec.shareLayer);
            target->drawNode(title);
            target->drawNode(banner);
            break;
        }
        target->end();
    }

    // 7. and 8. The parts go, the controls come back.
    if (title) title->removeFromParent();
    if (banner) banner->removeFromParent();
    for (const Shown& s : hidden) s.node->setVisible(s.visible);
    for (Node* node : spec.staysHidden)
        if (node) node->setVisible(false);
    if (spec.shareLayer) spec.shareLayer->setVisible(false);

    // 9. The flash the player sees, never part of the picture.
    if (Sprite* flash = createSprite(layer, "white_bg.png", Vec2(384.f, 512.f), 0, kPictureZOrder))
        flash->runAction(Sequence::create(DelayTime::create(kFlashTime), FadeOut::create(0.f), RemoveSelf::create()));

    // 10. The file, then the host. A picture that could not be written is not handed to the host.
    // The layer stays alive until the save's completion arrives.
    // A save opens its notice at once (it holds the scene while the file is written); what it says
    // waits for the write: "saved" only for a picture that is really there.
    SavePopup* notice = nullptr;
    if (kind == SnapshotKind::Save)
        if ((notice = SavePopup::create(SavePopup::Outcome::Pending))) notice->coverLayer(layer, kPopupZOrder);
    SharedRef<Layer> keepLayer = shareRef<Layer>(layer);
    SharedRef<SavePopup> keepNotice = shareRef<SavePopup>(notice);
    const bool logsPath = style.logsPath;
    auto done = [keepLayer, keepNotice, unsqueeze, logsPath, kind](RenderTexture*, const std::string& fullPath,
                                                                   bool ok) {
        if (unsqueeze) (*keepLayer)->setScaleY(kSqueezedScaleY);
        if (!ok) {
            log("snapshot: %s could not be written; the picture is not saved or shared", fullPath.c_str());
            showNotSaved(keepLayer->get(), keepNotice->get());
            return;
        }
        if (SavePopup* saved = keepNotice->get()) saved->showOutcome(SavePopup::Outcome::Saved);
        if (logsPath) log("filepath : %s", fullPath.c_str());
        if (kind == SnapshotKind::Save) NativeInterface::SaveImageToGallery();
        else gate::askGrownUp("share", [] { NativeInterface::OpenShareActivityWithScore(0); });
    };
    bool requested = false;
    if (target) requested = target->saveToFile(kSnapshotFile, RenderTexture::Format::JPEG, false, done);
    if (!requested) {
        log("snapshot: the picture could not be taken");
        if (unsqueeze) layer->setScaleY(kSqueezedScaleY);
        showNotSaved(layer, notice);
    }
    return true;
}
