/*
 * Puts a question in front of an action and runs the action only after the right answer.
 * askGrownUp turns a request away or adds a Gate to the running scene; the Gate takes all touches
 * through its own listener, collects digits and ends in finish, whatever the outcome. The count of
 * wrong answers and the shut-out time are static, so they outlast a single Gate. Questions are
 * drawn from one generator, which seedNumbers can restart.
 */
#include "gate/GrownUpsGate.h"

#include "engine/Engine.h"

#include <memory>
#include <random>

using namespace engine;

namespace gate {
namespace {

// Tied to the range drawn in newQuestion, 1000 to 9999, and to the four blanks it shows; change
// them together.
constexpr int kDigits = 4;
constexpr int kWrongBeforeShut = 3;
constexpr double kShutSeconds = 60.0;

// Seeded once from the engine's stream: a different question every start, and the same ones in a test
// that seeds the engine (so a test run replays exactly).
std::mt19937& numbers() {
    // Built on first use, so the engine must be seeded before that for a run to repeat, unless
    // seedNumbers is called.
    static std::mt19937 generator{engine::randomU32()};
    return generator;
}

const char* const kOnes[] = {"zero",     "one",     "two",     "three",     "four",     "five",    "six",
                             "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
                             "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// The two empty entries let n / 10 serve as the index: 42 / 10 picks "forty". Numbers below 20
// never get here.
const char* const kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// Takes 0 to 99, as both tables are indexed without a check. 42 gives "forty-two", while 40 skips
// the hyphen and gives "forty".
std::string belowHundred(int n) {
    if (n < 20) return kOnes[n];
    std::string out = kTens[n / 10];
    if (n % 10) out += std::string("-") + kOnes[n % 10];
    return out;
}

// One showing of the question. The scene owns it once it is added, and _closing marks the stretch
// between the deciding touch and its removal.
class Gate : public Layer {
public:
    static Gate* create(const std::string& what, std::function<void()> leave) {
        auto* gate = new (std::nothrow) Gate();
        if (gate && gate->build(what, std::move(leave))) {
            gate->autorelease();
            return gate;
        }
        // A build that fails part way leaves _listener null, so the destructor has nothing to
        // unregister.
        delete gate;
        return nullptr;
    }

    ~Gate() override {
        // Covers a scene torn down with the gate still up: a fixed-priority listener isn't bound
        // to a node, and its callback holds `this`. After finish the pointer is already null.
        if (_listener) getEventDispatcher().removeEventListener(_listener);
    }

private:
    bool build(const std::string& what, std::function<void()> leave) {
        if (!Layer::init()) return false;
        _what = what;
        _leave = std::move(leave);
        // showingGate finds the gate by this name, so it also blocks a second one.
        setName(kGateName);
        const Size win = Director::getInstance().getWinSize();
        setContentSize(win);
        addChild(LayerColor::create(Color4B(20, 10, 30, 190), win.width, win.height), 0);

        // A 768 by 1024 window gives a card of 620 by 760; at 1024 by 768 the height shrinks to
        // 708.
        const float cardW = std::min(620.f, win.width - 40.f), cardH = std::min(760.f, win.height - 60.f);
        _card = LayerColor::create(Color4B(255, 246, 250, 255), cardW, cardH);
        _card->setPosition(Vec2((win.width - cardW) / 2, (win.height - cardH) / 2));
        addChild(_card, 1);

        auto* title = Label::createWithSystemFont("For grown-ups", "Arial", 40, Size::ZERO, TextHAlignment::CENTER);
        title->setTextColor(Color4B(120, 40, 80, 255));
        title->setPosition(Vec2(cardW / 2, cardH - 50));
        _card->addChild(title);
        auto* ask = Label::createWithSystemFont("Type this number:", "Arial", 28, Size::ZERO, TextHAlignment::CENTER);
        ask->setTextColor(Color4B(60, 40, 60, 255));
        ask->setPosition(Vec2(cardW / 2, cardH - 105));
        _card->addChild(ask);
        // The fixed box lets long wordings wrap within the card's width.
        _question = Label::createWithSystemFont("", "Arial", 30, Size(cardW - 60, 90), TextHAlignment::CENTER,
                                                TextVAlignment::CENTER);
        _question->setName(kQuestionName);
        _question->setTextColor(Color4B(30, 20, 40, 255));
        _question->setPosition(Vec2(cardW / 2, cardH - 170));
        _card->addChild(_question);
        _typed = Label::createWithSystemFont("", "Arial", 48, Size::ZERO, TextHAlignment::CENTER);
        _typed->setTextColor(Color4B(30, 20, 40, 255));
        _typed->setPosition(Vec2(cardW / 2, cardH - 255));
        _card->addChild(_typed);

        // The keypad: 1 2 3 / 4 5 6 / 7 8 9 / 0, under the number.
        const float keyW = 150, keyH = 86, gap = 18;
        // On a card 760 high the keys start at 450 and the lowest row sits at 450 - 4 * 86 - 3 *
        // 18 = 52. At 708 that row lands exactly on the card's bottom edge, so larger keys or gaps
        // would not fit.
        const float left = (cardW - (3 * keyW + 2 * gap)) / 2, top = cardH - 310;
        for (int digit = 0; digit <= 9; ++digit) {
            // Zero takes index 10, which is row 3, column 1, right below the 8. Digit 5 has index
            // 4: row 1, column 1.
            const int index = digit == 0 ? 10 : digit - 1;
            const int row = index / 3, column = index % 3;
            auto* key = LayerColor::create(Color4B(246, 196, 214, 255), keyW, keyH);
            key->setName("key-" + std::to_string(digit));
            const float x = left + float(column) * (keyW + gap), y = top - float(row + 1) * keyH - float(row) * gap;
            key->setPosition(Vec2(x, y));
            auto* label = Label::createWithSystemFont(std::to_string(digit), "Arial", 44, Size::ZERO,
                                                      TextHAlignment::CENTER);
            label->setTextColor(Color4B(60, 20, 40, 255));
            label->setPosition(Vec2(keyW / 2, keyH / 2));
            key->addChild(label);
            _card->addChild(key);
            _keys[digit] = key;
        }
        _close = Sprite::create("btn_close.png");
        // Without its picture there is no close button, and a tap beside the card still closes the
        // gate.
        if (_close) {
            _close->setName(kCloseName);
            _close->setScale(0.8f);
            _close->setPosition(Vec2(cardW - 36, cardH - 36));
            _card->addChild(_close);
        }
        newQuestion();

        // Every touch is the gate's while it shows: nothing under it moves.
        _listener = EventListenerTouchOneByOne::create();
        _listener->setSwallowTouches(true);
        _listener->onTouchBegan = [this](Touch* touch, Event*) {
            touched(touch->getLocation());
            return true;
        };
        // The negative priority puts this listener ahead of those ordered by the scene graph, such
        // as the menu's.
        getEventDispatcher().addEventListenerWithFixedPriority(_listener, -1000);
        return true;
    }

    // The left and bottom edges count as inside, the right and top ones don't. Converting the
    // point first takes the node's position and scale into account.
    static bool inside(const Node* node, const Vec2& world) {
        const Vec2 local = node->convertToNodeSpace(world);
        const Size size = node->getContentSize();
        return local.x >= 0 && local.y >= 0 && local.x < size.width && local.y < size.height;
    }

    void touched(const Vec2& world) {
        // The listener lives on until the next update, so a touch arriving in between is swallowed
        // and ignored.
        if (_closing) return;
        // The close button's box is in the card's coordinates, hence the conversion. It is tested
        // before the keys, and a tap on the card that hits neither does nothing.
        if ((_close && _close->getBoundingBox().containsPoint(_card->convertToNodeSpace(world))) ||
            !inside(_card, world)) {
            log("grown-ups' gate: closed, the %s not opened", _what.c_str());
            finish(false);
            return;
        }
        for (int digit = 0; digit <= 9; ++digit)
            if (inside(_keys[digit], world)) return typed(digit);
    }

    // The keys are silent: the game's sounds are for the child, and the gate leaves the game as it was.
    void typed(int digit) {
        // After 4 and 2 the display reads "4 2 _ _". Nothing is judged until the fourth digit, and
        // there is no key to take one back.
        _entry += char('0' + digit);
        std::string shown;
        for (int i = 0; i < kDigits; ++i) shown += i < int(_entry.size()) ? std::string(1, _entry[i]) + " " : "_ ";
        _typed->setString(shown);
        if (int(_entry.size()) < kDigits) return;
        // Comparing text works because the answer has four digits and no leading zero.
        if (_entry == std::to_string(_answer)) {
            wrongInARow() = 0;
            log("grown-ups' gate: answered, the %s opens", _what.c_str());
            finish(true);
            return;
        }
        // Closing the gate doesn't clear the count: one wrong answer, a close and two more wrong
        // answers on the next gate still shut it.
        if (++wrongInARow() >= kWrongBeforeShut) {
            shutUntil() = Director::getInstance().getTotalTime() + kShutSeconds;
            // Cleared so that three fresh tries are allowed once the minute is over.
            wrongInARow() = 0;
            log("grown-ups' gate: three wrong answers, shut for a minute; the %s not opened", _what.c_str());
            finish(false);
            return;
        }
        newQuestion();
    }

    // Also called after a wrong answer, so the next guess faces a newly drawn number. It needs
    // both labels to exist, which is why build calls it late.
    void newQuestion() {
        _answer = std::uniform_int_distribution<int>(1000, 9999)(numbers());
        _question->setString(numberInWords(_answer));
        _entry.clear();
        _typed->setString("_ _ _ _");
    }

    // The gate closes on the touch that answers (or cancels) it, but its listener keeps swallowing
    // that touch: it leaves in the frame's update, after the touch has been handed out, and then what
    // was asked for runs, the game as it was.
    void finish(bool open) {
        _closing = true;
        // From here isShowing is false, although the node stays in the scene until the action
        // runs.
        setName("");
        setVisible(false);
        // Moved into a local and captured by value, so the callback no longer depends on the
        // gate's own member. A refusal leaves it empty.
        std::function<void()> leave = open ? std::move(_leave) : nullptr;
        runAction(CallFunc::create([this, leave] {
            getEventDispatcher().removeEventListener(_listener);
            _listener = nullptr;
            // Removal may drop the last reference to the gate, so this one keeps it alive until
            // `leave` has returned.
            retain();
            removeFromParent();
            if (leave) leave();
            release();
        }));
    }

public:
    static int& wrongInARow() {
        static int n = 0;
        return n;
    }
    static double& shutUntil() {
        // Below any running time, so the gate isn't shut at the start.
        static double t = -1.0;
        return t;
    }

private:
    std::string _what;
    std::function<void()> _leave;
    LayerColor* _card = nullptr;
    Label* _question = nullptr;
    Label* _typed = nullptr;
    Sprite* _close = nullptr;
    LayerColor* _keys[10] = {};
    EventListenerTouchOneByOne* _listener = nullptr;
    std::string _entry;
    int _answer = 0;
    bool _closing = false;
};

Node* showingGate() {
    Scene* scene = Director::getInstance().getRunningScene();
    return scene ? scene->getChildByName(kGateName) : nullptr;
}

} // namespace

// Works for 0 to 99999, since the thousands go through belowHundred. 5120 becomes "five thousand,
// one hundred and twenty", 4007 "four thousand and seven".
std::string numberInWords(int n) {
    std::string out;
    if (n >= 1000) {
        out = belowHundred(n / 1000) + " thousand";
        n %= 1000;
        if (n) out += n >= 100 ? ", " : " and ";
    }
    if (n >= 100) {
        out += std::string(kOnes[n / 100]) + " hundred";
        n %= 100;
        if (n) out += " and ";
    }
    // A remainder of zero is left unsaid, except when nothing has been written yet: 0 itself gives
    // "zero".
    if (n || out.empty()) out += belowHundred(n);
    return out;
}

void seedNumbers(uint32_t seed) { numbers().seed(seed); }

bool isShowing() { return showingGate() != nullptr; }

// A request that is turned away is dropped with its `leave`, not queued for later.
void askGrownUp(const std::string& what, std::function<void()> leave) {
    Director& director = Director::getInstance();
    Scene* scene = director.getRunningScene();
    if (!scene) {
        logWarning("grown-ups' gate: no scene to show on; the %s not opened", what.c_str());
        return;
    }
    if (showingGate()) return;
    // Shut at 100 s, the gate refuses until the clock reaches 160 s and opens at exactly that
    // time.
    if (director.getTotalTime() < Gate::shutUntil()) {
        log("grown-ups' gate: shut after three wrong answers; the %s not opened", what.c_str());
        return;
    }
    Gate* gate = Gate::create(what, std::move(leave));
    if (!gate) return;
    log("grown-ups' gate: asked before the %s", what.c_str());
    // Added to the scene and not to the menu's layer, so that layer's vertical squeeze doesn't
    // touch it; the high z-order draws it on top.
    scene->addChild(gate, 100000);
}

} // namespace gate
