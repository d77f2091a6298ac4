// Reader for XML property lists (the format particle definitions are saved in), on tinyxml2.
// Reads from memory so the same code serves files, tests and the fuzzer; never throws, never aborts:
// anything it cannot read is an error string.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

struct PlistValue {
    enum class Type { None, String, Real, Integer, Bool, Data, Date, Array, Dict };

    Type type = Type::None;
    std::string text;    // String, Data (still base64), Date
    double number = 0.0; // Real, Integer, Bool (1 or 0)
    // Array: items. Dict: keys[i] names items[i] (file order; a repeated key keeps its first value).
    std::vector<std::string> keys;
    std::vector<PlistValue> items;

    bool isDict() const { return type == Type::Dict; }
    // The value under `key` in a dict; null when absent or when this is not a dict.
    const PlistValue* find(const std::string& key) const;
    // Numbers may be written as <real>, <integer>, <true/>/<false/> or a <string> holding a number.
    // False for anything else, including non-finite values.
    bool toNumber(double& out) const;
};

// The largest document read (a particle file with its image embedded is well under it).
constexpr size_t kMaxPlistBytes = size_t(16) << 20;

// Parses a whole plist document ("<plist><dict>...</dict></plist>", or a bare top-level value); false
// with a reason for one that is not well formed, nested too deep or larger than kMaxPlistBytes.
bool parsePlist(const char* data, size_t size, PlistValue& root, std::string& error);

} // namespace engine
