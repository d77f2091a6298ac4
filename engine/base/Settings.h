// The persistent settings store: typed values by key in one small JSON file in the writable directory.
// flush() writes the whole store atomically (temporary file, fsync, rename), so a crash during a flush
// leaves the old or the new file, never a mix. A missing file gives defaults.
//
// A file that cannot be read whole (truncated, garbage, not an object, a value that is not UTF-8, a
// number past a double, a value nested too deep or too large, larger than 1 MB) is kept aside once as
// "settings.json.unreadable-YYYYMMDD-HHMMSS" (the newest few, each at most 1 MB: of a larger file only
// its first 1 MB is read and kept), with a log line; what can still be read of it, key by key, is kept
// and written back at once, so the next start reads a whole file again.
//
// Values are kept as they were read: a number that does not fit the type asked for reads as absent
// (the caller's default), and keys the game never sets are written back unchanged, numbers, arrays and
// objects included, except an array or object nested deeper than kMaxDepth levels, or a string, array
// or object longer than kMaxValueBytes as text, which is dropped (and the file kept aside). Reading
// never builds anything deeper than that limit, so nothing recurses on the file's nesting.
//
// The file is written one key a line, nested values compact, so it grows with what it holds. It stays
// within kMaxWriteBytes: the keys the game keeps (keepKeys) or asked for or set since the file was read
// always go in (up to the 1 MB the reader takes), the others, plain values before arrays and objects,
// while they fit; the rest are dropped from the store with a log line, and so is a string longer than
// kMaxValueBytes, which the reader would drop.
#pragma once

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <variant>

namespace engine {

class Settings {
public:
    static Settings& getInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.f) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = {}) const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Keys the game owns: never dropped to make room, even before the game has asked for them (a
    // damaged file full of other keys is written back at once when it is read). Name them before the
    // first get or set.
    void keepKeys(std::initializer_list<const char*> keys);

    // Writes the store to its file; false if it could not be written (the old file stays). A store
    // that would write what its file already holds (read or written by this process) leaves the file
    // alone: a start that sets what it found costs no write and no sync.
    bool flush();

    // Where the store lives; setting it re-reads that file. Defaults to "settings.json" in the
    // writable directory, read on first use.
    void setFilePath(const std::string& path);
    const std::string& getFilePath() const;

    // The largest file read; a larger one is unreadable.
    static constexpr size_t kMaxFileBytes = 1 << 20;
    // How many unreadable files are kept aside (each at most kMaxFileBytes).
    static constexpr int kKeptAside = 3;
    // The deepest nesting of a value read (an array or object is one level) and its longest text.
    static constexpr int kMaxDepth = 32;
    static constexpr size_t kMaxValueBytes = 16 << 10;
    // The largest file written with keys the game has not asked for in this run.
    static constexpr size_t kMaxWriteBytes = 64 << 10;

private:
    Settings() = default;
    void loadIfNeeded() const;
    void load() const;
    bool write() const;
    void use(const std::string& key) const;

    // A value that is none of the game's own types (null, an array, an object), as its JSON text.
    struct Other {
        std::string json;
    };
    using Value = std::variant<bool, long long, unsigned long long, double, std::string, Other>;
    mutable std::map<std::string, Value> _values;
    mutable std::set<std::string> _used; // keys asked for or set since the file was read
    std::set<std::string> _kept;         // keys the game owns
    mutable std::string _path;
    mutable std::string _onDisk; // the file's text as last read or written; empty when unknown
    mutable bool _loaded = false;
};

} // namespace engine
