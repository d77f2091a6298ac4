#!/usr/bin/python3
"""A closed scene shows the outside only what the player and the other scenes use (create, the scene
to run) and read-only views that give values; its handlers are its own. In the public part of each
scene class listed below this check refuses:
  * a member that hands out a node that can be changed: a pointer or reference to an engine node type
    (Node, Sprite, Menu, MenuItem..., ProgressTimer, a ui:: widget, ...) or a vector of them, that is
    not const (create and createScene, which make the scene, are the exception);
  * a handler: a member named on<Something>, update, or one that takes a sender (engine::Ref*), a
    touch (engine::Touch*) or a frame's time alone (float dt);
  * any other member that is neither static nor const (init excepted): a step of the scene run from
    outside it, where only the player's touches should reach.

    check_closed_scenes.py REPOSITORY     the listed scene headers
    check_closed_scenes.py --self-test    the check on planted headers

A scene is listed once it is closed; a listed scene that opens again fails here."""
import os
import re
import sys
import tempfile

CLOSED = [
    "Classes/workshop/BatterKitchen.h",
    "Classes/workshop/CreamTable.h",
    "Classes/workshop/StickerTable.h",
    "Classes/workshop/Oven.h",
    "Classes/workshop/CakeReady.h",
    "Classes/workshop/CakeSelection.h",
    "Classes/front/MainScreen.h",
    "Classes/front/Splash.h",
    "Classes/toolkit/SavePopup.h",
]

NODE = r"(?:Node|Sprite|Layer|Scene|Menu|MenuItem\w*|ProgressTimer|ParticleSystem\w*|Label\w*|RenderTexture|ui::\w+)"
# A return type naming a node without const before it, then the member's name and its parameters.
OPEN_NODE = re.compile(r"^\s*(?:static\s+|virtual\s+|\[\[nodiscard\]\]\s+)*(?!const\b)(?:engine::)?" + NODE +
                       r"\s*[*&]\s*(\w+)\s*\(")
# A vector of nodes that can be changed, const or not itself.
OPEN_NODES = re.compile(r"^\s*(?:static\s+)?(?:const\s+)?std::vector<\s*(?!const\b)(?:engine::)?" + NODE +
                        r"\s*\*\s*>\s*&?\s*(\w+)\s*\(")
MEMBER = re.compile(r"^\s*(?:static\s+|virtual\s+|\[\[nodiscard\]\]\s+)*[\w:<>,\s*&]+?\b(\w+)\s*\(([^)]*)\)")
MAKERS = {"create", "createScene"}


def public_lines(text, shown):
    """The lines of the public parts of the first layer class in `text` (an engine::Layer, or a
    CoveringLayer: a layer laid over a scene), with their numbers."""
    lines = text.split("\n")
    out = []
    inside = False
    public = False
    depth = 0
    for number, line in enumerate(lines, 1):
        code = line.split("//", 1)[0]
        if not inside:
            if re.match(r"^class\s+\w+\s*:\s*public\s+(?:engine::Layer|CoveringLayer)\b", code):
                inside = True
                public = False
                depth = code.count("{") - code.count("}")
            continue
        if depth == 1:
            label = code.strip()
            if label in ("public:", "protected:", "private:"):
                public = label == "public:"
                continue
        if public and depth == 1:
            out.append((number, code))
        depth += code.count("{") - code.count("}")
        if depth <= 0:
            break
    if not inside:
        return None
    return out


def problems_in(path, shown):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    lines = public_lines(text, shown)
    if lines is None:
        return ["%s: no scene class (class X : public engine::Layer or CoveringLayer) found" % shown]
    out = []
    for number, code in lines:
        m = OPEN_NODE.match(code) or OPEN_NODES.match(code)
        if m and m.group(1) not in MAKERS:
            out.append("%s:%d: %s hands out a node that can be changed: give a value or a const view"
                       % (shown, number, m.group(1)))
            continue
        m = MEMBER.match(code)
        if not m:
            continue
        name, params = m.group(1), m.group(2)
        handler = (re.match(r"on[A-Z]", name) or name == "update" or "Ref*" in params.replace(" ", "")
                   or "Touch*" in params.replace(" ", "") or re.fullmatch(r"\s*float\s*\w*\s*", params))
        if handler:
            out.append("%s:%d: %s is a handler: make it private" % (shown, number, name))
        elif (not re.match(r"^\s*static\b", code) and name not in MAKERS | {"init"}
              and not re.search(r"\)\s*const\b", code)):
            out.append("%s:%d: %s changes the scene from outside (only touches do): make it private or const"
                       % (shown, number, name))
    return out


def check(root):
    problems = []
    for rel in CLOSED:
        path = os.path.join(root, rel)
        if not os.path.isfile(path):
            problems.append("%s: listed as closed, but missing" % rel)
            continue
        problems += problems_in(path, rel)
    return problems


PLANTED = {
    "open_sprite.h": ("class T : public engine::Layer {\npublic:\n    engine::Sprite* tagSprite() const { return _s; }\n"
                      "private:\n    engine::Sprite* _s;\n};\n", 1),
    "open_thumbs.h": ("class T : public engine::Layer {\npublic:\n"
                      "    const std::vector<engine::ui::Button*>& thumbs() const;\n};\n", 1),
    "open_menu_ref.h": ("class T : public engine::Layer {\npublic:\n    engine::MenuItemImage& next();\n};\n", 1),
    "public_button.h": ("class T : public engine::Layer {\npublic:\n    void onPanelButton(engine::Ref* sender);\n};\n", 1),
    "public_step.h": ("class T : public engine::Layer {\npublic:\n    void showCakeReady(float dt);\n"
                      "    void update(float dt) override;\n};\n", 2),
    "public_step_call.h": ("class T : public engine::Layer {\npublic:\n    void applyItem(int type, int item);\n"
                           "    void renderDecorPicture();\n    [[nodiscard]] bool init() override;\n};\n", 2),
    "public_touch.h": ("class T : public engine::Layer {\npublic:\n"
                       "    bool began(engine::Touch* touch, engine::Event* event);\n};\n", 1),
    "closed.h": ("class T : public engine::Layer {\npublic:\n    static engine::Scene* createScene();\n"
                 "    static T* create();\n    const engine::Sprite* tagSprite() const;\n"
                 "    std::vector<const engine::ui::Button*> thumbs() const;\n    engine::Vec2 buttonPoint(int b) const;\n"
                 "    enum class Button { A, B };\n    bool isOpen() const { return _open; }\n"
                 "private:\n    void onPanelButton(engine::Ref* sender);\n    engine::Sprite* _s = nullptr;\n"
                 "    bool _open = false;\n};\n", 0),
}


def self_test():
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for name, (text, expected) in sorted(PLANTED.items()):
            path = os.path.join(folder, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            found = problems_in(path, name)
            if len(found) != expected:
                failures.append("%s: %d problems found, %d planted:\n  %s" % (name, len(found), expected,
                                                                              "\n  ".join(found)))
    for failure in failures:
        print(failure)
    print("check_closed_scenes self-test: %d planted headers, %d wrong" % (len(PLANTED), len(failures)))
    return 1 if failures else 0


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--self-test":
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    problems = check(sys.argv[1])
    for problem in problems:
        print(problem)
    print("check_closed_scenes: %d scene headers, %d problems" % (len(CLOSED), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
