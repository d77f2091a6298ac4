// Text between UTF-8 and Java strings (UTF-16) for every JNI crossing of the Android build: the game's
// host port and the engine's platform. Text outside the Basic Multilingual Plane and embedded NULs
// survive (the JNI "UTF" calls use a modified encoding); bytes that are not UTF-8 become U+FFFD.
#include "engine/platform/android/JavaText.h"

#include <vector>

namespace engine {
namespace android {
namespace {

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

jstring toJavaString(JNIEnv* env, const std::string& utf8) {
    std::vector<jchar> units;
    units.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        char32_t c = s[i];
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len != 0 && i + len <= n;
        if (ok && len > 1) {
            c &= (0x7F >> len);
            for (size_t k = 1; k < len; ++k) {
                if ((s[i + k] & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                c = (c << 6) | (s[i + k] & 0x3F);
            }
            // Overlong forms, surrogates and values past U+10FFFF are not text.
            static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && (c < minimum[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        }
        if (!ok) {
            units.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            units.push_back(jchar(0xD800 + (c >> 10)));
            units.push_back(jchar(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(jchar(c));
        }
        i += len;
    }
    return env->NewString(units.data(), jsize(units.size()));
}

std::string fromJavaString(JNIEnv* env, jstring text) {
    std::string out;
    if (!text) return out;
    const jsize n = env->GetStringLength(text);
    std::vector<jchar> units(size_t(n) + 1);
    env->GetStringRegion(text, 0, n, units.data());
    for (jsize i = 0; i < n; ++i) {
        char32_t c = units[size_t(i)];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && units[size_t(i) + 1] >= 0xDC00 && units[size_t(i) + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[size_t(i) + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate
        }
        appendUtf8(out, c);
    }
    return out;
}

} // namespace android
} // namespace engine
