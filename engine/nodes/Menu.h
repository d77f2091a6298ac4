// Menus of image buttons and toggles. A menu claims a touch that lands on one of its enabled, visible
// items (and swallows it), highlights that item while the finger is on it, and activates it when the
// finger lifts on it: a toggle first switches to its next item, then the callback gets the sender.
#pragma once

#include "engine/nodes/Scene.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Touch;
class Event;
class EventListenerTouchOneByOne;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    virtual void activate();
    virtual void selected() { _selected = true; }
    virtual void unselected() { _selected = false; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    bool isSelected() const { return _selected; }
    void setCallback(const Callback& callback) { _callback = callback; }
    // The item's box in world coordinates' parent space (its bounding box).
    Rect rect() const;

protected:
    MenuItem();
    Callback _callback;
    bool _enabled = true;
    bool _selected = false;
};

// An item drawn by up to three sprites: normal, selected (while pressed) and disabled.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const Callback& callback);
    Node* getNormalImage() const { return _normal; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabled; }
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    bool initWithNodes(Node* normal, Node* selected, Node* disabled, const Callback& callback);
    void updateImages();
    Node* _normal = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabled = nullptr;
};

class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const Callback& callback);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const std::string& disabled,
                                 const Callback& callback);
    const std::string& getNormalFile() const { return _normalFile; }

private:
    std::string _normalFile;
};

// Cycles through its sub-items; the selected one shows.
class MenuItemToggle : public MenuItem {
public:
    template <typename... Items> static MenuItemToggle* createWithCallback(const Callback& callback, Items... items) {
        return createWithItems(callback, {static_cast<MenuItem*>(items)...});
    }
    static MenuItemToggle* createWithItems(const Callback& callback, const std::vector<MenuItem*>& items);
    ~MenuItemToggle() override;
    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return _index; }
    MenuItem* getSelectedItem() const;
    const std::vector<RefPtr<MenuItem>>& getSubItems() const { return _items; }

private:
    std::vector<RefPtr<MenuItem>> _items;
    unsigned _index = 0;
};

class Menu : public Layer {
public:
    template <typename... Items> static Menu* create(Items... items) {
        return createWithArray({static_cast<MenuItem*>(items)...});
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    void addChild(Node* child) override { Layer::addChild(child); }
    void addChild(Node* child, int z) override { Layer::addChild(child, z); }
    void addChild(Node* child, int z, int tag) override { Layer::addChild(child, z, tag); }
    void addChild(Node* child, int z, const std::string& name) override { Layer::addChild(child, z, name); }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    void onExit() override;

    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);
    // The item the touch is on (enabled and visible items only).
    MenuItem* getItemForTouch(const Touch* touch) const;

private:
    bool initWithArray(const std::vector<MenuItem*>& items);
    bool _enabled = true;
    bool _tracking = false;
    MenuItem* _selectedItem = nullptr; // one of the children
};

} // namespace engine
