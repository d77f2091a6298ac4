// The picture shot behind every save and share button: the scene drawn offscreen without its controls,
// with the title in the top left corner and the banner at the bottom, written to "my_image.jpg" in the
// writable directory; a short white flash marks the shot, and once the file is written the host is
// asked to put it in the gallery (save) or to share it (share). A save also opens the saved notice; a
// picture that could not be written is not handed to the host and the notice says "not saved".
//
// One piece of code for the six classes that take pictures; what differs between them is the table of
// `SnapshotStyle` rows (busy test, picture source, title and banner scales, whether the 0.75 squeeze is
// undone, whether the path is logged). A scene fills a `SnapshotSpec` with its own nodes and calls
// `takeSnapshot` from its `onSharePressed` / `onSavePressed`:
//
//     void Oven::onSavePressed(engine::Ref*) {
//         SnapshotSpec spec;
//         spec.kind = SnapshotClass::Oven;
//         spec.layer = this;
//         spec.toolbar = &toolbar;
//         spec.controls = toolbarControls(toolbar); // plus the scene's own controls, if its row has any
//         takeSnapshot(spec, SnapshotKind::Save);   // SnapshotKind::Share in onSharePressed
//     }
//
// A control is shown again after the shot only if it was showing before it.
// Depends on the engine (render targets, sprites, actions, audio), the toolbar (busy buttons), the
// shared game state (gameState().tallLayout) and the host bridge.
#pragma once

#include "engine/Engine.h"

#include <functional>
#include <vector>

class WorkshopToolbar;

// The file every shot overwrites, in the writable directory.
constexpr const char* kSnapshotFile = "my_image.jpg";

// The classes that take pictures; each has its row in the table.
enum class SnapshotClass {
    CakeSelection,
    BatterKitchen,
    Oven,
    CreamTable,
    StickerTable,
    CakeReady,
};

enum class SnapshotKind {
    Save,  // to the gallery, with the saved notice
    Share, // the host's share screen
};

// What a class's picture is drawn from.
enum class SnapshotSource {
    Layer,        // the scene's layer (the class's own layer)
    RunningScene, // the whole running scene
    ShareLayer,   // the cake-ready layer's shareLayer, then the title, then the banner
};

// When a press counts as busy, besides an open popup.
enum class SnapshotBusy {
    MapButton,            // the map (or home) button is moving; a save also when the share button is
    MapButtonOrTouchGate, // the map button is moving, or the scene's touch gate is closed
    Never,
};

// How the title and the banner are scaled.
enum class PartScale {
    Unchanged, // left at 1
    One,       // set to (1, 1)
    Half,      // title: 0.5
    Design,    // title: designX(0.5); banner: (designX(1), designY(1))
    Cake,      // title: 0.4
};

struct SnapshotStyle {
    SnapshotBusy busy;
    SnapshotSource source;
    PartScale titleScale;
    PartScale bannerScale;
    bool workshop; // a workshop scene: on tall screens the layer is drawn at y scale 1 for the picture
    bool logsPath; // "filepath : %s" once the file is written
};

const SnapshotStyle& snapshotStyle(SnapshotClass kind);

// What a scene hands to a shot. Pointers are the scene's own nodes (owned by the node tree).
struct SnapshotSpec {
    SnapshotClass kind = SnapshotClass::CakeSelection;
    // The class's layer: the cover test, the picture parts, the y scale and the popup go here.
    engine::Layer* layer = nullptr;
    // The toolbar whose map and share buttons make a press busy (workshop scenes).
    const WorkshopToolbar* toolbar = nullptr;
    // The decorating scenes' touch gate (empty: open).
    std::function<bool()> isTouchAllowed;
    // Hidden while the picture is drawn and shown again afterwards (see `toolbarControls`).
    std::vector<engine::Node*> controls;
    // Hidden for the picture and left hidden (the sticker table's rotate buttons).
    std::vector<engine::Node*> staysHidden;
    // The cake-ready layer's clean composition, shown only while it is drawn.
    engine::Node* shareLayer = nullptr;
};

// The seven toolbar buttons every workshop shot hides: preview, music, settings, share, sound, map, save.
std::vector<engine::Node*> toolbarControls(WorkshopToolbar& toolbar);

// A workshop scene's shot: its class, its layer, its toolbar, and the toolbar's buttons hidden; the scene
// adds what else it hides.
SnapshotSpec workshopShot(SnapshotClass kind, engine::Layer* layer, WorkshopToolbar& toolbar);

// Whether a press would be ignored now (an open popup or the class's busy test).
bool isSnapshotBlocked(const SnapshotSpec& spec, SnapshotKind kind);

// Takes the picture and asks the host to save or share it once the file is written; a save also adds
// the notice to the layer (z-order 1111, as its cover) at once, which shows "saved" once the file is
// written and "not saved" when it could not be (a failed share opens that notice too, and neither
// calls the host). Returns false when the press was ignored (nothing happens, no click).
bool takeSnapshot(const SnapshotSpec& spec, SnapshotKind kind);
