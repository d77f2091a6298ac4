/*
 * Keeps settings by key in memory and mirrors them in one JSON file. Getters and setters load the
 * file on first use; a getter converts between stored types where the value fits and otherwise
 * returns the caller's default, and a set value reaches the file at flush(). Loading a damaged
 * file salvages the members that still parse, keeps a copy aside and rewrites the file. _onDisk
 * holds the text last read whole or written, so a flush with nothing new leaves the file alone.
 */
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

// The texts of the members of a JSON object ("key": value), split at the commas between them without
// judging them; a member cut short by the end of the text is left out. Empty when the text does not
// start an object.
std::vector<std::string> memberTexts(const std::string& text) {
    std::vector<std::string> members;
    size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    i = text.find_first_not_of(" \t\r\n", i);
    if (i == std::string::npos || text[i] != '{') return members;
    size_t start = ++i;
    int depth = 0;
    bool inString = false;
    // Commas split only outside strings and at depth 0. For {"a":1,"b":[2,3],"c":4 with no closing
    // brace, the result is "a":1 and "b":[2,3]; the last member is left out because nothing shows
    // that its value is complete.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so an escaped quote does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0) {
                members.push_back(text.substr(start, i - start));
                return members;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            members.push_back(text.substr(start, i - start));
            start = i + 1;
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

// Removes all but the newest `keep` files kept aside.
void pruneAside(const std::string& dir, const std::string& prefix, int keep) {
    const std::vector<std::string> names = keptAside(dir, prefix);
    // Adding on the left avoids an unsigned subtraction that would wrap when there are fewer than
    // `keep` names. With five names and keep 3, names 0 and 1 are removed.
    for (size_t i = 0; i + size_t(keep) < names.size(); ++i) ::unlink((dir + "/" + names[i]).c_str());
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
    // Set before anything can fail, so a missing or unreadable file is tried once and the getters
    // then serve defaults instead of loading again on each call.
    _loaded = true;
    _values.clear();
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
    if (uint64_t(st.st_size) > kMaxFileBytes) {
        // Not read at all: moved aside whole, and the next flush writes a new file.
        const std::string aside = asideName(dir, prefix);
        const bool moved = ::rename(path.c_str(), aside.c_str()) == 0;
        log("settings file %s is %lld bytes, more than %zu: %s; using defaults", path.c_str(), (long long)st.st_size,
            kMaxFileBytes, moved ? ("kept aside as " + aside).c_str() : "it could not be moved aside");
        if (moved) pruneAside(dir, prefix, kKeptAside);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("cannot read the settings file %s: %s; using defaults", path.c_str(), std::strerror(errno));
        return;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::vector<std::pair<std::string, Json>> read;
    Json doc = Json::parse(text, nullptr, false);
    // Valid JSON that is not an object, such as an array, counts as damaged too; memberTexts()
    // then finds no members and the whole text goes aside.
    const bool whole = !doc.is_discarded() && doc.is_object();
    size_t dropped = 0;
    if (whole) {
        for (auto it = doc.begin(); it != doc.end(); ++it) read.emplace_back(it.key(), it.value());
    } else {
        // Key by key: a member that does not read (not UTF-8, a number past a double, cut short) is
        // dropped alone.
        for (const std::string& member : memberTexts(text)) {
            // An empty object or a trailing comma yields a blank member, which is not counted as
            // dropped.
            if (member.find_first_not_of(" \t\r\n") == std::string::npos) continue;
            Json one = Json::parse("{" + member + "}", nullptr, false);
            if (one.is_discarded() || !one.is_object() || one.size() != 1) {
                ++dropped;
                continue;
            }
            read.emplace_back(one.begin().key(), one.begin().value());
        }
    }
    // The order of tests matters: the library's is_number_integer() is also true for unsigned
    // numbers, so the unsigned test comes first, and 5 is held as unsigned, -5 as signed. Null,
    // arrays and objects have no typed getter; they are kept as JSON text so that the next write
    // puts them back.
    for (const auto& [key, v] : read) {
        if (v.is_boolean()) _values[key] = v.get<bool>();
        else if (v.is_number_unsigned()) _values[key] = v.get<unsigned long long>();
        else if (v.is_number_integer()) _values[key] = v.get<long long>();
        else if (v.is_number_float()) _values[key] = v.get<double>();
        else if (v.is_string()) _values[key] = v.get<std::string>();
        else _values[key] = Other{v.dump()};
    }
    if (whole) {
        _onDisk = text;
        return;
    }

    // Kept aside once: the salvaged values are written back at once, so the next start reads them.
    const std::string aside = asideName(dir, prefix);
    // The original text is copied aside before write() replaces the file; if the copy fails,
    // loading leaves the file as it is.
    const bool kept = FileUtils::writeFileAtomically(aside, text.data(), text.size());
    if (kept) pruneAside(dir, prefix, kKeptAside);
    log("settings file %s is unreadable; %s; %zu of its values kept, %zu dropped", path.c_str(),
        kept ? ("kept aside as " + aside).c_str() : "it could not be kept aside", _values.size(), dropped);
    if (kept) write();
}

// A whole number counts as true unless it is zero; a stored float or string gives the default.
bool Settings::getBoolForKey(const std::string& key, bool defaultValue) const {
    loadIfNeeded();
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto b = std::get_if<bool>(&it->second)) return *b;
    if (auto i = std::get_if<long long>(&it->second)) return *i != 0;
    if (auto u = std::get_if<unsigned long long>(&it->second)) return *u != 0;
    return defaultValue;
}

// A value out of range gives the default and is not clipped, so 2147483648 is refused. The bounds
// for a double let through what truncates into range: 2147483647.9 gives 2147483647, while NaN
// fails the comparisons.
int Settings::getIntegerForKey(const std::string& key, int defaultValue) const {
    loadIfNeeded();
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
    loadIfNeeded();
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    // A double beyond float's range gives the default, because converting it would be undefined.
    if (auto d = std::get_if<double>(&it->second))
        return std::isfinite(*d) && std::fabs(*d) <= FLT_MAX ? static_cast<float>(*d) : defaultValue;
    if (auto i = std::get_if<long long>(&it->second)) return static_cast<float>(*i);
    if (auto u = std::get_if<unsigned long long>(&it->second)) return static_cast<float>(*u);
    return defaultValue;
}

std::string Settings::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    loadIfNeeded();
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto s = std::get_if<std::string>(&it->second)) return *s;
    return defaultValue;
}

// Loading first matters in every setter: load() clears the map, so a value stored before it would
// be lost at the next read.
void Settings::setBoolForKey(const std::string& key, bool value) {
    loadIfNeeded();
    _values[key] = value;
}
void Settings::setIntegerForKey(const std::string& key, int value) {
    loadIfNeeded();
    _values[key] = static_cast<long long>(value);
}
void Settings::setFloatForKey(const std::string& key, float value) {
    loadIfNeeded();
    // Widening to double is exact, so the same float comes back, though 0.1f is written as
    // 0.10000000149011612.
    _values[key] = static_cast<double>(value);
}
void Settings::setStringForKey(const std::string& key, const std::string& value) {
    loadIfNeeded();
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
    // The library's object sorts its keys, so equal values give equal text whatever order they
    // were set in; the comparison with _onDisk relies on that.
    Json doc = Json::object();
    for (const auto& [key, value] : _values) {
        if (auto other = std::get_if<Other>(&value)) doc[key] = Json::parse(other->json, nullptr, false);
        else
            std::visit(
                [&doc, &k = key](const auto& v) {
                    // Other was handled above; the compile-time test keeps the visitor from
                    // building an assignment for it.
                    if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, Other>) doc[k] = v;
                },
                value);
    }
    // A string the game set that is not UTF-8 is written with replacement characters, not refused.
    const std::string text = doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    const std::string& path = getFilePath();
    // What the file holds already is not written again (a start sets what it found, and flushes).
    if (!_onDisk.empty() && text == _onDisk && FileUtils::getInstance().isFileExist(path)) return true;
    // On failure _onDisk keeps its old text, so the next flush tries again.
    if (!FileUtils::writeFileAtomically(path, text.data(), text.size())) return false;
    _onDisk = text;
    return true;
}

} // namespace engine
