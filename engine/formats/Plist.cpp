/*
 * Turns XML property-list text into a tree of PlistValue nodes and answers look-ups on that tree.
 * parsePlist checks the buffer, lets tinyxml2 build a document, steps inside a plist wrapper if
 * there is one, and hands the top value to readValue. That function calls itself for the contents
 * of dicts and arrays, and the first failure unwinds the whole read with a reason in error. The
 * same number parser serves numeric elements during the read and string values later, in toNumber.
 */
#include "engine/formats/Plist.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace engine {
namespace {

// tinyxml2 already refuses documents nested deeper than its own limit; this keeps our recursion
// bounded whatever that limit is.
constexpr int kMaxDepth = 64;

// Accepts one number with optional blanks around it: " 12 " gives 12, while "12px" fails on the
// leftover text. out is written only on success.
bool parseNumberText(const char* s, double& out) {
    if (!s) return false;
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') ++s;
    if (!*s) return false;
    char* end = nullptr;
    // strtod reports a range error through errno but does not clear an old one, so a stale ERANGE
    // would reject a good number.
    errno = 0;
    const double v = std::strtod(s, &end);
    if (end == s || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    if (*end) return false;
    // strtod also reads words such as "inf" and "nan", which end here.
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

// Expects a fresh out, since children are appended to it. On failure out may hold what was read so
// far.
bool readValue(const tinyxml2::XMLElement* e, PlistValue& out, int depth, std::string& error) {
    if (depth > kMaxDepth) {
        error = "nested too deeply";
        return false;
    }
    const char* name = e->Name();
    const char* text = e->GetText();
    if (std::strcmp(name, "dict") == 0) {
        out.type = PlistValue::Type::Dict;
        std::unordered_set<std::string> seen;
        // Takes two siblings per round: k is the key, v its value, and k = v at the end lets the
        // loop step to the next key.
        for (const tinyxml2::XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
            if (std::strcmp(k->Name(), "key") != 0) {
                error = std::string("expected <key> in <dict>, found <") + k->Name() + ">";
                return false;
            }
            const tinyxml2::XMLElement* v = k->NextSiblingElement();
            if (!v) {
                error = "a <key> without a value";
                return false;
            }
            const char* keyText = k->GetText();
            std::string key = keyText ? keyText : "";
            PlistValue value;
            // The value of a repeated key is still read, so an error inside it fails the document.
            if (!readValue(v, value, depth + 1, error)) return false;
            if (seen.insert(key).second) {
                out.keys.push_back(std::move(key));
                out.items.push_back(std::move(value));
            }
            k = v;
        }
        return true;
    }
    if (std::strcmp(name, "array") == 0) {
        out.type = PlistValue::Type::Array;
        for (const tinyxml2::XMLElement* v = e->FirstChildElement(); v; v = v->NextSiblingElement()) {
            PlistValue value;
            if (!readValue(v, value, depth + 1, error)) return false;
            out.items.push_back(std::move(value));
        }
        return true;
    }
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "key") == 0) {
        out.type = PlistValue::Type::String;
        out.text = text ? text : "";
        return true;
    }
    if (std::strcmp(name, "real") == 0 || std::strcmp(name, "integer") == 0) {
        out.type = name[0] == 'r' ? PlistValue::Type::Real : PlistValue::Type::Integer;
        if (!parseNumberText(text, out.number)) {
            error = std::string("bad number in <") + name + ">";
            return false;
        }
        return true;
    }
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        out.type = PlistValue::Type::Bool;
        out.number = name[0] == 't' ? 1.0 : 0.0;
        return true;
    }
    if (std::strcmp(name, "data") == 0 || std::strcmp(name, "date") == 0) {
        // "data" and "date" differ only in the last letter.
        out.type = name[1] == 'a' && name[2] == 't' && name[3] == 'a' ? PlistValue::Type::Data : PlistValue::Type::Date;
        out.text = text ? text : "";
        return true;
    }
    error = std::string("unknown element <") + name + ">";
    return false;
}

} // namespace

const PlistValue* PlistValue::find(const std::string& key) const {
    if (type != Type::Dict) return nullptr;
    for (size_t i = 0; i < keys.size() && i < items.size(); ++i)
        if (keys[i] == key) return &items[i];
    return nullptr;
}

bool PlistValue::toNumber(double& out) const {
    switch (type) {
    case Type::Real:
    case Type::Integer:
    case Type::Bool: out = number; return true;
    case Type::String: return parseNumberText(text.c_str(), out);
    default: return false;
    }
}

bool parsePlist(const char* data, size_t size, PlistValue& root, std::string& error) {
    // Clears a reused root, because readValue appends to its lists.
    root = PlistValue();
    if (!data || size == 0) {
        error = "empty file";
        return false;
    }
    if (size > kMaxPlistBytes) {
        error = "larger than " + std::to_string(kMaxPlistBytes >> 20) + " MB";
        return false;
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(data, size) != tinyxml2::XML_SUCCESS) {
        const char* why = doc.ErrorStr();
        error = std::string("not well-formed XML") + (why ? std::string(": ") + why : std::string());
        return false;
    }
    const tinyxml2::XMLElement* top = doc.RootElement();
    if (!top) {
        error = "no root element";
        return false;
    }
    // Only the first element inside the wrapper is read. Without a wrapper the root element is
    // itself the value.
    if (std::strcmp(top->Name(), "plist") == 0) {
        top = top->FirstChildElement();
        if (!top) {
            error = "an empty <plist>";
            return false;
        }
    }
    return readValue(top, root, 0, error);
}

} // namespace engine
