// The XML reader behind the tinyxml2 stand-in (see tinyxml2.h).
#include "tinyxml2.h"

#include <cstring>

namespace tinyxml2 {
namespace {

// tinyxml2's own nesting limit.
constexpr int kMaxDepth = 100;

// Parses XML text into a tree of elements with names and text, checking attributes but not keeping
// them. XMLDocument::Parse drives one Reader over the buffer and calls readElement for each
// top-level element, which calls itself for children. All methods move the shared position p
// forward and stop at end. A failure records its message and returns false up through every level,
// and Parse then drops the whole tree.
struct Reader {
    const char* p;
    const char* end;
    std::string error;

    bool atEnd() const { return p >= end; }
    // The length is compared first, so memcmp never reads past the end.
    bool startsWith(const char* s) const {
        const size_t n = std::strlen(s);
        return size_t(end - p) >= n && std::memcmp(p, s, n) == 0;
    }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    // Anything that is not a delimiter counts, so names may hold colons, dots and bytes of UTF-8
    // characters.
    static bool isNameChar(char c) {
        return !isSpace(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'' && c != '\0';
    }
    void skipSpace() {
        while (!atEnd() && isSpace(*p)) ++p;
    }
    // Keeps the first message, the one nearest the cause, and returns false so that callers can
    // return it directly.
    bool failed(const std::string& why) {
        if (error.empty()) error = why;
        return false;
    }
    // Skips up to and past `terminator`.
    bool skipPast(const char* terminator, const char* what) {
        const size_t n = std::strlen(terminator);
        // Stops while the terminator could still fit, so the comparison stays inside the buffer.
        for (; size_t(end - p) >= n; ++p)
            if (std::memcmp(p, terminator, n) == 0) {
                p += n;
                return true;
            }
        return failed(std::string("unterminated ") + what);
    }
    // Comments, processing instructions, DOCTYPE: true when one was skipped.
    bool skipMarkup(bool& ok) {
        ok = true;
        if (startsWith("<!--")) ok = skipPast("-->", "comment");
        else if (startsWith("<?")) ok = skipPast("?>", "declaration");
        else if (startsWith("<!DOCTYPE")) ok = skipDoctype();
        else return false;
        return true;
    }
    // A '>' inside the square brackets belongs to an inner declaration: in <!DOCTYPE a [<!ENTITY b
    // "c">]> only the last one ends it.
    bool skipDoctype() {
        int bracket = 0;
        for (; !atEnd(); ++p) {
            if (*p == '[') ++bracket;
            else if (*p == ']') --bracket;
            else if (*p == '>' && bracket <= 0) {
                ++p;
                return true;
            }
        }
        return failed("unterminated DOCTYPE");
    }
    // Writes one to four bytes by the size of the code point: 0xE9 needs two, 0xC0 | 3 = 0xC3 and
    // 0x80 | 0x29 = 0xA9.
    static void appendUtf8(std::string& out, unsigned long cp) {
        if (cp < 0x80) out += char(cp);
        else if (cp < 0x800) out += char(0xC0 | (cp >> 6)), out += char(0x80 | (cp & 0x3F));
        else if (cp < 0x10000)
            out += char(0xE0 | (cp >> 12)), out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
        else
            out += char(0xF0 | (cp >> 18)), out += char(0x80 | ((cp >> 12) & 0x3F)),
                out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
    }
    // Text up to the next '<', entities decoded.
    bool readText(std::string& out) {
        while (!atEnd() && *p != '<') {
            if (*p != '&') {
                out += *p++;
                continue;
            }
            const char* semi = static_cast<const char*>(std::memchr(p, ';', size_t(end - p)));
            // The distance limit makes a bare '&' fail instead of pairing with a distant
            // semicolon; the longest plain reference, &#x10FFFF;, has a distance of 9.
            if (!semi || semi - p > 12) return failed("bad entity");
            const std::string name(p + 1, semi);
            static const struct {
                const char* name;
                char c;
            } named[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
            bool known = false;
            for (const auto& n : named)
                if (name == n.name) {
                    out += n.c;
                    known = true;
                }
            if (!known) {
                if (name.size() < 2 || name[0] != '#') return failed("unknown entity &" + name + ";");
                const bool hex = name[1] == 'x' || name[1] == 'X';
                // For &#x41; the name is #x41 and the digits are 41, which gives 4 * 16 + 1 = 65,
                // the letter A.
                const std::string digits = name.substr(hex ? 2 : 1);
                if (digits.empty()) return failed("bad character reference");
                unsigned long cp = 0;
                for (char c : digits) {
                    int v;
                    if (c >= '0' && c <= '9') v = c - '0';
                    else if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
                    else if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
                    else return failed("bad character reference");
                    cp = cp * (hex ? 16 : 10) + unsigned(v);
                    // Checked after every digit, so a long run of digits is refused before cp can
                    // overflow.
                    if (cp > 0x10FFFF) return failed("bad character reference");
                }
                // Strings from this reader are free of embedded NULs, since the input also ends at
                // the first one.
                if (cp == 0) return failed("bad character reference");
                appendUtf8(out, cp);
            }
            p = semi + 1;
        }
        return true;
    }
    bool readName(std::string& out) {
        const char* start = p;
        while (!atEnd() && isNameChar(*p)) ++p;
        if (p == start) return failed("an element without a name");
        out.assign(start, p);
        return true;
    }
    // After "<name": attributes to '>' or "/>".
    bool readAttributes(bool& empty) {
        for (;;) {
            skipSpace();
            if (atEnd()) return failed("unterminated start tag");
            if (*p == '>') {
                ++p;
                empty = false;
                return true;
            }
            if (startsWith("/>")) {
                p += 2;
                empty = true;
                return true;
            }
            std::string attr;
            if (!readName(attr)) return false;
            skipSpace();
            if (atEnd() || *p != '=') return failed("attribute " + attr + " without a value");
            ++p;
            skipSpace();
            if (atEnd() || (*p != '"' && *p != '\'')) return failed("attribute " + attr + " without quotes");
            const char quote = *p++;
            const char* close = static_cast<const char*>(std::memchr(p, quote, size_t(end - p)));
            if (!close) return failed("unterminated attribute " + attr);
            p = close + 1;
        }
    }
    // At '<' of a start tag.
    bool readElement(XMLElement& e, int depth);
};

} // namespace

// XMLElement's private parts are reached through this friend-like helper in the document.
class ElementBuilder {
public:
    // These return references, so the reader fills the element's private members in place.
    static std::string& name(XMLElement& e) { return e._name; }
    static std::string& text(XMLElement& e) { return e._text; }
    static bool& hasText(XMLElement& e) { return e._hasText; }
    static std::vector<std::unique_ptr<XMLElement>>& children(XMLElement& e) { return e._children; }
    // Gives each element a plain pointer to its next sibling; the list keeps ownership, and the
    // last element's pointer is left as it was.
    static void link(std::vector<std::unique_ptr<XMLElement>>& list) {
        for (size_t i = 0; i + 1 < list.size(); ++i) list[i]->_next = list[i + 1].get();
    }
};

namespace {

bool Reader::readElement(XMLElement& e, int depth) {
    // Bounds the recursion, and with it the stack. Top-level elements come in at depth 0.
    if (depth > kMaxDepth) return failed("elements nested too deeply");
    ++p; // '<'
    if (!readName(ElementBuilder::name(e))) return false;
    bool empty = false;
    if (!readAttributes(empty)) return false;
    if (empty) return true;
    auto& children = ElementBuilder::children(e);
    bool textTaken = false;
    for (;;) {
        if (atEnd()) return failed("<" + ElementBuilder::name(e) + "> is not closed");
        // CDATA also begins with '<', so it is picked out here before the markup and tag checks.
        if (*p != '<' || startsWith("<![CDATA[")) {
            std::string text;
            bool cdata = false;
            if (startsWith("<![CDATA[")) {
                const char* start = p + 9;
                p = start;
                if (!skipPast("]]>", "CDATA section")) return false;
                // skipPast has moved p beyond the three characters of "]]>", so they are taken off
                // again. The content is kept as it is, without decoding entities.
                text.assign(start, p - 3);
                cdata = true;
            } else if (!readText(text)) {
                return false;
            }
            // Indentation between tags is ignored, but CDATA counts as text even when empty. In
            // x<![CDATA[y]]> only x is kept, since textTaken is then set.
            bool blank = !cdata;
            for (char c : text) blank = blank && isSpace(c);
            // The element's text is its first text before any child element.
            if (!blank && !textTaken && children.empty()) {
                ElementBuilder::text(e) = text;
                ElementBuilder::hasText(e) = true;
            }
            if (!blank) textTaken = true;
            continue;
        }
        bool ok = true;
        if (skipMarkup(ok)) {
            if (!ok) return false;
            continue;
        }
        if (startsWith("</")) {
            p += 2;
            std::string closing;
            if (!readName(closing)) return false;
            if (closing != ElementBuilder::name(e))
                return failed("<" + ElementBuilder::name(e) + "> closed by </" + closing + ">");
            skipSpace();
            if (atEnd() || *p != '>') return failed("bad end tag");
            ++p;
            ElementBuilder::link(children);
            return true;
        }
        // Elements are held by pointer, so the reference passed down stays valid however the list
        // grows.
        children.push_back(std::make_unique<XMLElement>());
        if (!readElement(*children.back(), depth + 1)) return false;
    }
}

} // namespace

XMLError XMLDocument::Parse(const char* text, size_t size) {
    _roots.clear();
    _error.clear();
    if (!text || size == 0) {
        _error = "empty document";
        return XML_ERROR_EMPTY_DOCUMENT;
    }
    // Text ends at the first NUL, as for tinyxml2.
    const void* nul = std::memchr(text, '\0', size);
    Reader r{text, nul ? static_cast<const char*>(nul) : text + size, {}};
    // Skips a UTF-8 byte order mark, which would otherwise count as text outside the root.
    if (r.startsWith("\xEF\xBB\xBF")) r.p += 3;
    for (;;) {
        r.skipSpace();
        if (r.atEnd()) break;
        bool ok = true;
        if (r.skipMarkup(ok)) {
            if (!ok) break;
            continue;
        }
        if (*r.p != '<' || r.startsWith("</")) {
            r.failed("text outside the root element");
            break;
        }
        _roots.push_back(std::make_unique<XMLElement>());
        if (!r.readElement(*_roots.back(), 0)) break;
    }
    // The message decides, not the return values: every false from the reader comes with one.
    if (!r.error.empty()) {
        _roots.clear();
        _error = r.error;
        // The depth error is told apart by a word of its message, so rewording it in readElement
        // means changing this search too.
        return r.error.find("deeply") != std::string::npos ? XML_ELEMENT_DEPTH_EXCEEDED : XML_ERROR_PARSING;
    }
    // Reached when the text held only blanks, comments, declarations or a DOCTYPE.
    if (_roots.empty()) {
        _error = "no element in the document";
        return XML_ERROR_EMPTY_DOCUMENT;
    }
    ElementBuilder::link(_roots);
    return XML_SUCCESS;
}

} // namespace tinyxml2
