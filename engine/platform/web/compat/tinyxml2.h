// The part of tinyxml2 the engine uses (see README.md): a document of elements with their text,
// walked by first child and next sibling. Our own small reader: elements and attributes (attributes are
// read and dropped), text with the five named entities and character references, CDATA, comments,
// processing instructions and a DOCTYPE (skipped). Whitespace-only text between elements is not kept;
// other text is kept as written, as tinyxml2 does by default.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {

enum XMLError { XML_SUCCESS = 0, XML_ERROR_EMPTY_DOCUMENT, XML_ERROR_PARSING, XML_ELEMENT_DEPTH_EXCEEDED };

class ElementBuilder;

class XMLElement {
public:
    const char* Name() const { return _name.c_str(); }
    // The text before the first child element (or the element's end), null when there is none.
    const char* GetText() const { return _hasText ? _text.c_str() : nullptr; }
    const XMLElement* FirstChildElement() const { return _children.empty() ? nullptr : _children.front().get(); }
    const XMLElement* NextSiblingElement() const { return _next; }

private:
    friend class ElementBuilder;
    std::string _name;
    std::string _text;
    bool _hasText = false;
    std::vector<std::unique_ptr<XMLElement>> _children;
    const XMLElement* _next = nullptr;
};

class XMLDocument {
public:
    XMLError Parse(const char* text, size_t size);
    const char* ErrorStr() const { return _error.empty() ? nullptr : _error.c_str(); }
    const XMLElement* RootElement() const { return _roots.empty() ? nullptr : _roots.front().get(); }

private:
    std::vector<std::unique_ptr<XMLElement>> _roots;
    std::string _error;
};

} // namespace tinyxml2
