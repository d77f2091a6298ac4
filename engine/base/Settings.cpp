#include "engine/base/Settings.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

using Json = nlohmann::json;

// How deep the brackets of a JSON text nest at most (an object or array is one level), strings left
// out. It bounds the nesting of whatever a JSON parser could build from the text.
int nestingOf(const std::string& text, size_t from = 0, size_t to = std::string::npos) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = from; i < std::min(to, text.size()); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// One member of a JSON object ("key": value) as text, and how deep its value nests.
struct MemberText {
    std::string text;
    int depth = 0;
};

// The members of a JSON object, split at the commas between them without judging them; a member cut
// short by the end of the text is left out. Empty when the text does not start an object.
std::vector<MemberText> memberTexts(const std::string& text) {
    std::vector<MemberText> members;
    size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    i = text.find_first_not_of(" \t\r\n", i);
    if (i == std::string::npos || text[i] != '{') return members;
    size_t start = ++i;
    int depth = 0, deepest = 0;
    bool inString = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            if (depth == 0) {
                members.push_back(MemberText{text.substr(start, i - start), deepest});
                return members;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            members.push_back(MemberText{text.substr(start, i - start), deepest});
            start = i + 1;
            deepest = 0;
        }
    }
    return members;
}

// The files kept aside from `path` (their names in its folder), oldest first: by their stamp, then by
// the number that follows the stamp when one second saw several ("-2", "-3", ...).
std::vector<std::string> keptAside(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) names.push_back(e->d_name);
        ::closedir(d);
    }
    const size_t stampLength = std::strlen("YYYYMMDD-HHMMSS");
    // The stamp has a fixed width, so comparing it as text puts earlier ones first. A name without
    // a number counts as 1, and the numeric compare puts "-10" after "-9", which text order would
    // not.
    auto key = [&](const std::string& name) {
        const std::string stamp = name.substr(prefix.size(), stampLength);
        const std::string rest = name.substr(std::min(name.size(), prefix.size() + stampLength));
        return std::make_pair(stamp, rest.size() > 1 ? std::atol(rest.c_str() + 1) : 1L);
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
    return names;
}

// Where the next unreadable file goes: "<path>.unreadable-YYYYMMDD-HHMMSS", with "-2", "-3", ...
// after one of the same second.
std::string asideName(const std::string& dir, const std::string& prefix) {
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = prefix + stamp;
    // Takes one past the highest number in use, not the first free one, so the newest file sorts
    // last and pruning reaches it last. With base and base-3 present, the next name is base-4.
    long next = 1;
    for (const std::string& name : keptAside(dir, prefix)) {
        if (name == base) next = std::max(next, 2L);
        else if (name.rfind(base + "-", 0) == 0) next = std::max(next, std::atol(name.c_str() + base.size() + 1) + 1);
    }
    return dir + "/" + (next == 1 ? base : base + "-" + std::to_string(next));
}

// Removes all but the newest `keep` files kept aside, and the oldest of those while together they hold
// more than `keep` full-sized files (copies kept by an older game could be any size).
void pruneAside(const std::string& dir, const std::string& prefix, int keep) {
    const std::vector<std::string> names = keptAside(dir, prefix);
    uint64_t total = 0;
    size_t first = names.size() > size_t(keep) ? names.size() - size_t(keep) : 0;
    for (size_t i = names.size(); i-- > first;) {
        struct stat st;
        total += ::stat((dir + "/" + names[i]).c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
        if (total > uint64_t(keep) * Settings::kMaxFileBytes) {
            first = i + 1;
            break;
        }
    }
    for (size_t i = 0; i < first; ++i) ::unlink((dir + "/" + names[i]).c_str());
}

// A key fit for a log line: at most 40 bytes, control bytes as '?'.
std::string shownKey(const std::string& key) {
    std::string out = key.substr(0, 40);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return key.size() > 40 ? out + "..." : out;
}

// One line naming the first few keys dropped, and how many there were.
void logDropped(const std::string& path, const std::vector<std::string>& keys, const char* why) {
    if (keys.empty()) return;
    std::string shown;
    for (size_t i = 0; i < keys.size() && i < 3; ++i) shown += (i ? ", \"" : "\"") + shownKey(keys[i]) + "\"";
    if (keys.size() > 3) shown += ", ...";
    log("settings file %s: %zu value%s dropped (%s): %s", path.c_str(), keys.size(), keys.size() == 1 ? "" : "s", why,
        shown.c_str());
}

} // namespace

Settings& Settings::getInstance() {
    static Settings instance;
    return instance;
}

// Values set but not flushed are lost, since load() clears them. An empty path makes getFilePath()
// work out the default one.
void Settings::setFilePath(const std::string& path) {
    _path = path;
    load();
}

const std::string& Settings::getFilePath() const {
    if (_path.empty()) _path = FileUtils::getInstance().getWritablePath() + "settings.json";
    return _path;
}

void Settings::loadIfNeeded() const {
    if (!_loaded) load();
}

void Settings::load() const {
    _loaded = true;
    _values.clear();
    _used.clear();
    _onDisk.clear();
    const std::string& path = getFilePath();
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".unreadable-";
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return; // no file yet: defaults
    if (!S_ISREG(st.st_mode)) {
        log("settings file %s is not a file; using defaults", path.c_str());
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("cannot read the settings file %s: %s; using defaults", path.c_str(), std::strerror(errno));
        return;
    }
    // Never more than the cap: of a larger file, its first part is read like a file cut short.
    std::string text(size_t(std::min<uint64_t>(uint64_t(st.st_size), kMaxFileBytes + 1)), '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    const bool oversized = text.size() > kMaxFileBytes;
    if (oversized) {
        text.resize(kMaxFileBytes);
        log("settings file %s is %lld bytes, more than %zu: only its first %zu bytes are read", path.c_str(),
            (long long)st.st_size, kMaxFileBytes, kMaxFileBytes);
    }

    // The whole text is parsed at once only when nothing in it nests too deep (the parser keeps its
    // nesting on the heap, but what it builds is copied, written and destroyed by recursion); else
    // member by member, leaving out the members that do.
    std::vector<std::pair<std::string, Json>> read;
    std::vector<std::string> tooDeep, tooLarge;
    const bool shallow = !oversized && nestingOf(text) <= kMaxDepth + 1;
    Json doc = shallow ? Json::parse(text, nullptr, false) : Json(Json::value_t::discarded);
    const bool parsed = !doc.is_discarded() && doc.is_object();
    size_t dropped = 0;
    if (parsed) {
        for (auto it = doc.begin(); it != doc.end(); ++it) read.emplace_back(it.key(), std::move(it.value()));
    } else {
        // Key by key: a member that does not read (not UTF-8, a number past a double, cut short) is
        // dropped alone.
        for (const MemberText& member : memberTexts(text)) {
            if (member.text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
            if (member.depth > kMaxDepth) {
                // Named by what precedes its value, when that reads as a key.
                const size_t colon = member.text.find(':');
                Json key = colon != std::string::npos && nestingOf(member.text, 0, colon) == 0
                               ? Json::parse(member.text.substr(0, colon), nullptr, false)
                               : Json();
                tooDeep.push_back(key.is_string() ? key.get<std::string>() : std::string("?"));
                continue;
            }
            Json one = Json::parse("{" + member.text + "}", nullptr, false);
            if (one.is_discarded() || !one.is_object() || one.size() != 1) {
                ++dropped;
                continue;
            }
            read.emplace_back(one.begin().key(), std::move(one.begin().value()));
        }
    }
    doc = Json();
    for (auto& [key, v] : read) {
        if (v.is_boolean()) _values[key] = v.get<bool>();
        else if (v.is_number_unsigned()) _values[key] = v.get<unsigned long long>();
        else if (v.is_number_integer()) _values[key] = v.get<long long>();
        else if (v.is_number_float()) _values[key] = v.get<double>();
        else if (v.is_string()) {
            if (v.get_ref<const std::string&>().size() > kMaxValueBytes) tooLarge.push_back(key);
            else _values[key] = v.get<std::string>();
        } else {
            std::string json = v.dump(-1, ' ', false, Json::error_handler_t::replace);
            if (json.size() > kMaxValueBytes) tooLarge.push_back(key);
            else _values[key] = Other{std::move(json)};
        }
    }
    logDropped(path, tooDeep, ("nested deeper than " + std::to_string(kMaxDepth) + " levels").c_str());
    logDropped(path, tooLarge, ("longer than " + std::to_string(kMaxValueBytes) + " bytes").c_str());
    if (parsed && tooDeep.empty() && tooLarge.empty()) {
        _onDisk = text;
        return;
    }

    // Kept aside once: the salvaged values are written back at once, so the next start reads them.
    const std::string aside = asideName(dir, prefix);
    const bool kept = FileUtils::writeFileAtomically(aside, text.data(), text.size());
    if (kept) pruneAside(dir, prefix, kKeptAside);
    log("settings file %s is unreadable; %s; %zu of its values kept, %zu dropped", path.c_str(),
        kept ? ("kept aside as " + aside).c_str() : "it could not be kept aside", _values.size(),
        dropped + tooDeep.size() + tooLarge.size());
    if (kept) write();
}

void Settings::keepKeys(std::initializer_list<const char*> keys) {
    for (const char* key : keys) _kept.insert(key);
}

void Settings::use(const std::string& key) const {
    loadIfNeeded();
    _used.insert(key);
}

bool Settings::getBoolForKey(const std::string& key, bool defaultValue) const {
    use(key);
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto b = std::get_if<bool>(&it->second)) return *b;
    if (auto i = std::get_if<long long>(&it->second)) return *i != 0;
    if (auto u = std::get_if<unsigned long long>(&it->second)) return *u != 0;
    return defaultValue;
}

int Settings::getIntegerForKey(const std::string& key, int defaultValue) const {
    use(key);
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto i = std::get_if<long long>(&it->second))
        return *i >= INT_MIN && *i <= INT_MAX ? static_cast<int>(*i) : defaultValue;
    if (auto u = std::get_if<unsigned long long>(&it->second))
        return *u <= static_cast<unsigned long long>(INT_MAX) ? static_cast<int>(*u) : defaultValue;
    if (auto d = std::get_if<double>(&it->second)) // truncated, when the whole part fits
        return *d > -2147483649.0 && *d < 2147483648.0 ? static_cast<int>(*d) : defaultValue;
    if (auto b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    return defaultValue;
}

float Settings::getFloatForKey(const std::string& key, float defaultValue) const {
    use(key);
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto d = std::get_if<double>(&it->second))
        return std::isfinite(*d) && std::fabs(*d) <= FLT_MAX ? static_cast<float>(*d) : defaultValue;
    if (auto i = std::get_if<long long>(&it->second)) return static_cast<float>(*i);
    if (auto u = std::get_if<unsigned long long>(&it->second)) return static_cast<float>(*u);
    return defaultValue;
}

std::string Settings::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    use(key);
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto s = std::get_if<std::string>(&it->second)) return *s;
    return defaultValue;
}

void Settings::setBoolForKey(const std::string& key, bool value) {
    use(key);
    _values[key] = value;
}
void Settings::setIntegerForKey(const std::string& key, int value) {
    use(key);
    _values[key] = static_cast<long long>(value);
}
void Settings::setFloatForKey(const std::string& key, float value) {
    use(key);
    _values[key] = static_cast<double>(value);
}
void Settings::setStringForKey(const std::string& key, const std::string& value) {
    use(key);
    _values[key] = value;
}

bool Settings::flush() {
    loadIfNeeded();
    const std::string& path = getFilePath();
    const size_t slash = path.rfind('/');
    // The result is not checked here, since a folder that is still missing makes the write itself
    // fail.
    if (slash != std::string::npos) FileUtils::getInstance().createDirectories(path.substr(0, slash));
    return write();
}

bool Settings::write() const {
    // Each member's text, with the room it takes in the file.
    struct Member {
        const std::string* key;
        std::string text;
        // 0: the game's own, or asked for or set in this run; 1: a plain value; 2: an array or object;
        // 3: a string past the value limit (never written)
        int tier;
    };
    std::vector<Member> members;
    members.reserve(_values.size());
    for (const auto& [key, value] : _values) {
        // A string the game set that is not UTF-8 is written with replacement characters, not refused.
        std::string text = Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) + ": ";
        if (auto other = std::get_if<Other>(&value)) text += other->json;
        else
            std::visit(
                [&text](const auto& v) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, Other>)
                        text += Json(v).dump(-1, ' ', false, Json::error_handler_t::replace);
                },
                value);
        // What the reader would drop is not written: a string past the value limit.
        const auto* str = std::get_if<std::string>(&value);
        const int tier = str && str->size() > kMaxValueBytes    ? 3
                         : _used.count(key) || _kept.count(key) ? 0
                         : std::holds_alternative<Other>(value) ? 2
                                                                : 1;
        members.push_back(Member{&key, std::move(text), tier});
    }
    // What fits: the game's own keys up to what the reader takes, then the others within the write cap.
    const size_t frame = 4, perMember = 4; // "{\n" ... "\n}\n"; "  " and ",\n"
    size_t total = frame;
    std::vector<char> keep(members.size(), 0);
    std::vector<std::string> dropped, tooLong;
    for (int tier = 0; tier <= 3; ++tier) {
        const size_t cap = tier == 0 ? kMaxFileBytes : tier == 3 ? 0 : kMaxWriteBytes;
        for (size_t i = 0; i < members.size(); ++i) {
            if (members[i].tier != tier) continue;
            const size_t room = members[i].text.size() + perMember;
            if (total + room <= cap) {
                total += room;
                keep[i] = 1;
            } else {
                (tier == 3 ? tooLong : dropped).push_back(*members[i].key);
            }
        }
    }
    std::string text = "{";
    bool first = true;
    for (size_t i = 0; i < members.size(); ++i) {
        if (!keep[i]) continue;
        text += first ? "\n  " : ",\n  ";
        text += members[i].text;
        first = false;
    }
    text += first ? "}\n" : "\n}\n";
    const std::string& path = getFilePath();
    logDropped(path, dropped, ("the file would pass " + std::to_string(kMaxWriteBytes) + " bytes").c_str());
    logDropped(path, tooLong, ("longer than " + std::to_string(kMaxValueBytes) + " bytes").c_str());
    for (const std::vector<std::string>* keys : {&dropped, &tooLong})
        for (const std::string& key : *keys) _values.erase(key);
    // What the file holds already is not written again (a start sets what it found, and flushes).
    if (!_onDisk.empty() && text == _onDisk && FileUtils::getInstance().isFileExist(path)) return true;
    if (!FileUtils::writeFileAtomically(path, text.data(), text.size())) return false;
    _onDisk = text;
    return true;
}

} // namespace engine
