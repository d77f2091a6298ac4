/*
 * Turns a link into one a web browser can open by matching its start, without regard to case,
 * against three prefixes; an empty string means refusal.
 */
#include "StoreLinks.h"

#include <cctype>
#include <cstring>

namespace {
bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}
} // namespace

std::string browserLinkFor(const std::string& link) {
    for (unsigned char c : link)
        if (c <= 0x20 || c == 0x7F) return {};
    std::string lower;
    for (char c : link.substr(0, 24)) lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (startsWith(lower, "https://")) return link.size() > 8 && link[8] != '/' ? link : std::string();
    if (startsWith(lower, "market://search?")) {
        const std::string query = link.substr(std::strlen("market://search?"));
        if (query.empty()) return {};
        // A query of q=chess gets &c=apps added; one that already contains c=apps stays as it is.
        return "https://play.google.com/store/search?" + query +
               (query.find("c=apps") == std::string::npos ? "&c=apps" : "");
    }
    if (startsWith(lower, "market://details?")) {
        const std::string query = link.substr(std::strlen("market://details?"));
        if (query.empty()) return {};
        return "https://play.google.com/store/apps/details?" + query;
    }
    return {};
}
