// A grown-up beside the child in a headless game: whenever the grown-ups' gate shows, it reads the
// number written on it and types it, with real touches on the keys (one touch event a frame), as a
// parent does in a few seconds. Tests of what happens after a link, a share or a rating is asked for
// keep one standing by; the gate's own tests send it away.
#pragma once

#include "Harness.h"
#include "gate/GrownUpsGate.h"

#include <deque>
#include <sstream>
#include <string>

namespace game_test {

// The number the gate's words say ("four thousand, two hundred and seven" -> 4207); -1 when unread.
inline int numberFromWords(std::string words) {
    static const char* const ones[] = {"zero",     "one",     "two",     "three",     "four",     "five",    "six",
                                       "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
                                       "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* const tens[] = {"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    for (char& c : words)
        if (c == ',' || c == '-') c = ' ';
    std::istringstream in(words);
    int total = 0, part = 0;
    bool any = false;
    for (std::string w; in >> w;) {
        if (w == "and") continue;
        bool known = false;
        for (int i = 0; i < 20; ++i)
            if (w == ones[i]) part += i, known = true;
        for (int i = 0; i < 8; ++i)
            if (w == tens[i]) part += 20 + 10 * i, known = true;
        if (w == "hundred") part *= 100, known = true;
        if (w == "thousand") total += part * 1000, part = 0, known = true;
        if (!known) return -1;
        any = true;
    }
    return any ? total + part : -1;
}

class GrownUp {
public:
    explicit GrownUp(harness::Harness& h) : _h(h) {
        engine::Director::getInstance().getScheduler().scheduleUpdate(
            this, [this](float) { look(); }, false);
    }
    ~GrownUp() { engine::Director::getInstance().getScheduler().unscheduleUpdate(this); }
    GrownUp(const GrownUp&) = delete;
    GrownUp& operator=(const GrownUp&) = delete;

    void setPresent(bool present) { _present = present; }
    int gatesAnswered() const { return _answered; }

private:
    static engine::Node* find(engine::Node* root, const std::string& name) {
        if (!root) return nullptr;
        if (root->getName() == name) return root;
        for (engine::Node* child : root->getChildren())
            if (engine::Node* hit = find(child, name)) return hit;
        return nullptr;
    }

    void look() {
        engine::Scene* scene = engine::Director::getInstance().getRunningScene();
        engine::Node* gate = scene ? scene->getChildByName(gate::kGateName) : nullptr;
        if (!gate) {
            _gate = nullptr;
            _steps.clear();
            return;
        }
        if (!_present) return;
        if (gate != _gate) {
            _gate = gate;
            auto* question = dynamic_cast<engine::Label*>(find(gate, gate::kQuestionName));
            const int number = question ? numberFromWords(question->getString()) : -1;
            if (number < 0) return;
            for (char digit : std::to_string(number)) {
                _steps.push_back({true, std::string("key-") + digit});
                _steps.push_back({false, std::string("key-") + digit});
            }
            ++_answered;
        }
        if (_steps.empty()) return;
        const Step step = _steps.front();
        _steps.pop_front();
        engine::Node* key = find(gate, step.key);
        if (!key) return;
        const engine::Vec2 middle(key->getContentSize().width / 2, key->getContentSize().height / 2);
        if (step.down) _h.touchDown(key, middle, 7);
        else _h.touchUp(key, middle, 7);
    }

    struct Step {
        bool down;
        std::string key;
    };
    harness::Harness& _h;
    bool _present = true;
    engine::Node* _gate = nullptr;
    std::deque<Step> _steps;
    int _answered = 0;
};

} // namespace game_test
