#include "engine/base/Settings.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

#include <nlohmann/json.hpp>

namespace engine {

Settings& Settings::getInstance() {
    static Settings instance;
    return instance;
}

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
    _onDisk.clear();
    const std::string& path = getFilePath();
    FileUtils& files = FileUtils::getInstance();
    if (!files.isFileExist(path)) return;
    const std::string text = files.getStringFromFile(path);
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        log("settings file %s is unreadable; using defaults", path.c_str());
        return;
    }
    _onDisk = text;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const nlohmann::json& v = it.value();
        if (v.is_boolean()) _values[it.key()] = v.get<bool>();
        else if (v.is_number_integer()) _values[it.key()] = v.get<int>();
        else if (v.is_number_float()) _values[it.key()] = v.get<float>();
        else if (v.is_string()) _values[it.key()] = v.get<std::string>();
    }
}

bool Settings::getBoolForKey(const std::string& key, bool defaultValue) const {
    loadIfNeeded();
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto b = std::get_if<bool>(&it->second)) return *b;
    if (auto i = std::get_if<int>(&it->second)) return *i != 0;
    return defaultValue;
}

int Settings::getIntegerForKey(const std::string& key, int defaultValue) const {
    loadIfNeeded();
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto i = std::get_if<int>(&it->second)) return *i;
    if (auto f = std::get_if<float>(&it->second)) return static_cast<int>(*f);
    if (auto b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    return defaultValue;
}

float Settings::getFloatForKey(const std::string& key, float defaultValue) const {
    loadIfNeeded();
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto f = std::get_if<float>(&it->second)) return *f;
    if (auto i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    return defaultValue;
}

std::string Settings::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    loadIfNeeded();
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto s = std::get_if<std::string>(&it->second)) return *s;
    return defaultValue;
}

void Settings::setBoolForKey(const std::string& key, bool value) {
    loadIfNeeded();
    _values[key] = value;
}
void Settings::setIntegerForKey(const std::string& key, int value) {
    loadIfNeeded();
    _values[key] = value;
}
void Settings::setFloatForKey(const std::string& key, float value) {
    loadIfNeeded();
    _values[key] = value;
}
void Settings::setStringForKey(const std::string& key, const std::string& value) {
    loadIfNeeded();
    _values[key] = value;
}

bool Settings::flush() {
    loadIfNeeded();
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : _values)
        std::visit([&doc, &k = key](const auto& v) { doc[k] = v; }, value);
    const std::string text = doc.dump(2) + "\n";
    const std::string& path = getFilePath();
    FileUtils& files = FileUtils::getInstance();
    if (!_onDisk.empty() && text == _onDisk && files.isFileExist(path)) return true;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) files.createDirectories(path.substr(0, slash));
    if (!FileUtils::writeFileAtomically(path, text.data(), text.size())) return false;
    _onDisk = text;
    return true;
}

} // namespace engine
