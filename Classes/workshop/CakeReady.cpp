#include "workshop/CakeReady.h"

#include "bridge/NativeInterface.h"
#include "front/MainScreen.h"
#include "shell/GameState.h"
#include "toolkit/DesignUnits.h"
#include "cakes/Cakes.h"
#include "toolkit/LayerFactory.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/Snapshot.h"
#include "toolkit/Toolbar.h"
#include "toolkit/ScenePictures.h"
#include "toolkit/Sounds.h"

#include <new>

using namespace engine;

namespace {

constexpr int kOverlayZ = 0;
constexpr int kBoardZ = 1;
constexpr int kCakeZ = 1;
constexpr int kMenuZ = 3;
constexpr int kShareLayerZ = 999;
constexpr int kConfettiZ = 9999;

const char* const kCakeFile = "my_cake.png";
const char* const kConfettiJson = "confeti.json";
const char* const kConfettiAtlas = "confeti.atlas";
const char* const kConfettiAnimation = "bum";

MenuItemImage* button(const char* file, const Vec2& at, const MenuItem::Callback& callback) {
    MenuItemImage* item = MenuItemImage::create(file, file, callback);
    item->setScale(designY(1.f));
    item->setPosition(Vec2(designX(at.x), designY(at.y)));
    return item;
}

} // namespace

std::map<std::string, RefPtr<SkeletonAnimation>>& CakeReady::skeletonCache() {
    static auto* cache = new std::map<std::string, RefPtr<SkeletonAnimation>>(); // lives for the process
    return *cache;
}

void CakeReady::clearSkeletonCache() { skeletonCache().clear(); }

size_t CakeReady::cachedSkeletons() { return skeletonCache().size(); }

CakeReady* CakeReady::create() { return initialised(new (std::nothrow) CakeReady()); }

bool CakeReady::init() {
    // 1. and 2. The layer; the screen name.
    if (!Layer::init()) return false;
    NativeInterface::GASetScreen("Tovanelle : CakeReady");

    // 3. The veil and the serving board.
    const Size win = Director::getInstance().getWinSize();
    _overlaySprite = createSprite(this, "overlay.png", Vec2(win.width / 2.f, win.height / 2.f), 0, kOverlayZ);
    _overlaySprite->setScale(designY(1.f));
    _boardSprite = createSprite(this, "bg_ready_to_serve.png", Vec2(391.5f, 514.f), 0, kBoardZ);
    _boardSprite->setScale(designY(1.f));

    // 4. The finished cake on the board (none without its picture: an empty sprite). Its y is the
    // layer's 1024 less a design-mapped height.
    FileUtils& files = FileUtils::getInstance();
    const std::string cakeFile = files.isFileExist(files.getWritablePath() + kCakeFile)
                                     ? files.getWritablePath() + kCakeFile
                                     : std::string();
    const CakeSpec& cake = chosenCake();
    _cakeImage = cakeFile.empty() ? Sprite::create() : Sprite::create(cakeFile);
    _cakeImage->setPosition(Vec2(designX(397.5f), 1024.f - designY(cake.cakeReady.boardY)));
    _cakeImage->setScale(designX(cake.cakeReady.boardScale));
    addChild(_cakeImage, kCakeZ);

    // 5. Home, save and share.
    _homeButton = button("btn_home.png", Vec2(567.5f, 335.5f), [this](Ref* sender) { onHomePressed(sender); });
    _saveButton = button("btn_save.png", Vec2(188.5f, 335.5f), [this](Ref* sender) { onSavePressed(sender); });
    _shareButton = button("btn_share.png", Vec2(378.5f, 335.5f), [this](Ref* sender) { onSharePressed(sender); });
    _buttonMenu = Menu::create(_homeButton, _shareButton, _saveButton);
    _buttonMenu->setPosition(Vec2::ZERO);
    addChild(_buttonMenu, kMenuZ);

    // 6. Touches (not swallowed: the sticker table underneath sees this layer and ignores them). The
    // next press at the sticker table switched input off; it comes back here.
    listenToTouches(this, &CakeReady::onTouchBegan);
    getEventDispatcher().setEnabled(true);

    // 7. The clean composition the saved and shared pictures are drawn from.
    buildShareLayer(cakeFile, cake);

    // 8. Confetti.
    buildConfetti();

    // 9. The victory sound.
    AudioEngine::playEffect("word complite win sound.mp3", false, 1.0f, 0.0f, 1.0f);
    prepareScene(ScenePictures::MainMenu); // where home leads
    return true;
}

void CakeReady::buildShareLayer(const std::string& cakeFile, const CakeSpec& cake) {
    _shareLayer = Layer::create();
    _shareLayer->setVisible(false);
    createSprite(_shareLayer, "cd_bg.png", Vec2(designX(384.f), designY(512.f)), 0, 0);
    Sprite* table = Sprite::create("cd_table_1.png");
    table->setPosition(Vec2(376.f, 508.f));
    _shareLayer->addChild(table, 0);
    // The cake where the decoratives stood at the sticker table.
    Sprite* picture = cakeFile.empty() ? Sprite::create() : Sprite::create(cakeFile);
    picture->setScale(designX(1.f));
    picture->setPosition(cake.stickerTable.decorAt);
    _shareLayer->addChild(picture, 1);
    addChild(_shareLayer, kShareLayerZ);
}

void CakeReady::buildConfetti() {
    auto& cache = skeletonCache();
    auto found = cache.find(kConfettiKey);
    if (found == cache.end()) {
        SkeletonAnimation* loaded = SkeletonAnimation::createWithJsonFile(kConfettiJson, kConfettiAtlas, 1.0f);
        // A skeleton that could not be loaded is not kept: it is tried again next time.
        if (loaded && !loaded->isEmpty()) found = cache.emplace(kConfettiKey, loaded).first;
    }
    // The node shares the cached data; the cache keeps it alive.
    _confetti = SkeletonAnimation::createWithData(found != cache.end() ? found->second->getSkeletonData() : nullptr);
    if (!_confetti->isEmpty()) _confetti->setAnimation(0, kConfettiAnimation, false);
    _confetti->setPosition(Vec2(designX(384.f), 1024.f + designY(gameState().edgeOffset)));
    _confetti->setScale(designY(0.5f));
    addChild(_confetti, kConfettiZ);
}

bool CakeReady::onTouchBegan(Touch* touch, Event*) {
    _touchPoint = convertTouchToNodeSpace(touch);
    logDebug("%f,%f", _touchPoint.x, _touchPoint.y);
    return true;
}

void CakeReady::onHomePressed(Ref*) {
    // The saved notice is open over this layer.
    if (isLayerCovered(this)) return;
    playClick();
    // Neither input nor the texture cache is touched on this way out.
    if (Scene* menu = MainScreen::createScene())
        Director::getInstance().replaceScene(TransitionFade::create(kSceneFadeSeconds, menu));
}

void CakeReady::takePicture(SnapshotKind kind) {
    // The clean composition (background, table, cake), then the title and the banner.
    SnapshotSpec spec;
    spec.kind = SnapshotClass::CakeReady;
    spec.layer = this;
    spec.shareLayer = _shareLayer;
    takeSnapshot(spec, kind);
}

void CakeReady::onSavePressed(Ref*) { takePicture(SnapshotKind::Save); }

void CakeReady::onSharePressed(Ref*) { takePicture(SnapshotKind::Share); }
