/*
 * Turns touches into button presses. The menu registers one touch listener for itself, finds the
 * item under the finger, moves the highlight with it through selected() and unselected(), and
 * calls activate() on the item where the finger lifts. Items react by swapping which child image
 * is visible, or, for a toggle, which sub-item is attached. Between a touch's start and its end or
 * cancellation, _tracking and _selectedItem hold the state, and every way out must reset both.
 */
#include "engine/nodes/Menu.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Touch.h"
#include "engine/nodes/Sprite.h"

namespace engine {

// ---- MenuItem ----

MenuItem::MenuItem() {
    _anchorPoint = Vec2(0.5f, 0.5f);
    // Items pass their opacity and colour on to their images.
    _cascadeOpacity = true;
    _cascadeColor = true;
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    const RefPtr<MenuItem> keep(this); // the callback may remove the item
    // Calls a copy, so a callback that replaces the item's callback does not destroy the function
    // while it runs.
    const Callback callback = _callback;
    callback(this);
}

Rect MenuItem::rect() const { return getBoundingBox(); }

// ---- MenuItemSprite ----

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const Callback& callback) {
    auto* item = new MenuItemSprite();
    item->initWithNodes(normal, selected, disabled, callback);
    item->autorelease();
    return item;
}

// Images are aligned at the item's bottom-left corner, and the normal image alone sets the content
// size, so a larger selected or disabled image does not widen the touch area.
bool MenuItemSprite::initWithNodes(Node* normal, Node* selected, Node* disabled, const Callback& callback) {
    _callback = callback;
    _normal = normal;
    _selectedImage = selected;
    _disabled = disabled;
    for (Node* image : {normal, selected, disabled}) {
        if (!image) continue;
        image->setAnchorPoint(Vec2::ZERO);
        image->setPosition(Vec2::ZERO);
        addChild(image);
    }
    if (normal) setContentSize(normal->getContentSize());
    updateImages();
    return true;
}

// Hides all the images, then shows one. Disabled wins over pressed, and a state without its own
// image falls back to the normal one. Must run after each change of _enabled or _selected.
void MenuItemSprite::updateImages() {
    if (_normal) _normal->setVisible(false);
    if (_selectedImage) _selectedImage->setVisible(false);
    if (_disabled) _disabled->setVisible(false);
    Node* shown = _normal;
    if (!_enabled && _disabled) shown = _disabled;
    else if (_enabled && _selected && _selectedImage) shown = _selectedImage;
    if (shown) shown->setVisible(true);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImages();
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, const Callback& callback) {
    return create(normal, selected, std::string(), callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, const Callback& callback) {
    auto* item = new MenuItemImage();
    item->_normalFile = normal;
    Sprite* n = Sprite::create(normal);
    // An empty name means no image for that state, not a sprite without a file.
    Sprite* s = selected.empty() ? nullptr : Sprite::create(selected);
    Sprite* d = disabled.empty() ? nullptr : Sprite::create(disabled);
    item->initWithNodes(n, s, d, callback);
    item->autorelease();
    return item;
}

// ---- MenuItemToggle ----

MenuItemToggle* MenuItemToggle::createWithItems(const Callback& callback, const std::vector<MenuItem*>& items) {
    auto* toggle = new MenuItemToggle();
    toggle->_callback = callback;
    // The toggle holds a reference to every sub-item, because only the selected one is attached as
    // a child. Null entries are dropped, so indices count only the real items.
    for (MenuItem* item : items)
        if (item) toggle->_items.emplace_back(item);
    toggle->autorelease();
    toggle->setSelectedIndex(0);
    return toggle;
}

MenuItemToggle::~MenuItemToggle() = default;

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (_items.empty() || index >= _items.size()) return;
    // On the first call the current item is not attached yet, which the parent check covers.
    // Choosing the index already shown detaches the item and attaches it again.
    if (MenuItem* current = getSelectedItem(); current && current->getParent() == this) removeChild(current, false);
    _index = index;
    MenuItem* item = _items[_index].get();
    addChild(item);
    const Size size = item->getContentSize();
    setContentSize(size);
    // Items have a centred anchor, so placing this one at half the size makes it fill the toggle's
    // box exactly.
    item->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
}

MenuItem* MenuItemToggle::getSelectedItem() const { return _items.empty() ? nullptr : _items[_index].get(); }

void MenuItemToggle::activate() {
    if (!_enabled) return;
    // Switches before the callback runs, so the callback reads the new index. It wraps round: with
    // two items, index 1 goes to 0.
    if (!_items.empty()) setSelectedIndex((_index + 1) % static_cast<unsigned>(_items.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden sub-items are updated too, so whichever is shown later already has the right state.
    for (const RefPtr<MenuItem>& item : _items) item->setEnabled(enabled);
}

// ---- Menu ----

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    menu->initWithArray(items);
    menu->autorelease();
    return menu;
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    Layer::init();
    const Size win = Director::getInstance().getWinSize();
    // The origin is the window's centre, so item positions count from there. Later items get a
    // higher z and therefore lie on top, both in drawing and for touches.
    setPosition(Vec2(win.width / 2.f, win.height / 2.f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    int z = 0;
    for (MenuItem* item : items)
        if (item) addChild(item, z++);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The callbacks hold a plain pointer to the menu, so the listener must not fire after the menu
    // is gone.
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

MenuItem* Menu::getItemForTouch(const Touch* touch) const {
    // Bounding boxes are in the parent's space, so the touch is converted to the menu's own space
    // first. The reverse walk finds the top item only if the children are sorted, which
    // onTouchBegan() sees to.
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    // Top-most first: reverse drawing order.
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->getBoundingBox().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // While one finger is tracked a second is refused, since there is a single _selectedItem. A
    // hidden ancestor also hides the menu, though its own flag stays true, hence the walk up the
    // parents.
    if (_tracking || !_visible || !_enabled) return false;
    for (Node* p = _parent; p; p = p->getParent())
        if (!p->isVisible()) return false;
    sortAllChildren();
    _selectedItem = getItemForTouch(touch);
    if (!_selectedItem) return false;
    _tracking = true;
    _selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (!_tracking) return;
    // Null when the finger is off all items. The touch stays tracked, so sliding back on, or onto
    // another item, highlights that one, and lifting there activates it.
    MenuItem* current = getItemForTouch(touch);
    if (current == _selectedItem) return;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = current;
    if (_selectedItem) _selectedItem->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    if (!_tracking) return;
    // The state is cleared before the callback runs, so a callback that takes the menu off the
    // scene finds no press in progress.
    _tracking = false;
    MenuItem* item = _selectedItem;
    _selectedItem = nullptr;
    if (!item) return;
    // The item's callback may remove the item, or this menu with it.
    const RefPtr<Menu> keepMenu(this);
    const RefPtr<MenuItem> keepItem(item);
    // The highlight goes first, because activating a toggle changes its sub-item, and the old one
    // would otherwise stay highlighted.
    item->unselected();
    item->activate();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = nullptr;
    _tracking = false;
}

void Menu::onExit() {
    // A menu can leave the scene in mid-press. Without this reset, _tracking would stay set and
    // onTouchBegan() would refuse new touches if the menu came back.
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = nullptr;
    _tracking = false;
    Layer::onExit();
}

} // namespace engine
