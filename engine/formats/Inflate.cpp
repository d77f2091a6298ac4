/*
 * Turns embedded text into bytes in two independent steps: base64 digits are gathered six bits at
 * a time into octets, and a compressed stream is expanded through a fixed stack buffer. Both
 * functions clear their output first. On failure the inflater empties it again, while the base64
 * decoder leaves what it had decoded so far.
 */
#include "engine/formats/Inflate.h"

#include <zlib.h>

namespace engine {

bool decodeBase64(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (const char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+' || ch == '-') v = 62;
        else if (ch == '/' || ch == '_') v = 63;
        else if (ch == '=') {
            padding = true;
            continue;
        } else if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') {
            continue;
        } else {
            return false;
        }
        if (padding) return false; // data after the padding
        // Old bits may fall off the top of acc, as at most twelve are still needed. "TW" gives 19
        // and 22, so acc is 1238 with 12 bits; shifted by 4 that is 77, 'M', and 4 bits wait.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
        }
    }
    return true;
}

bool inflateGzipOrZlib(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t maxOutput,
                       std::string* error) {
    out.clear();
    if (!data || size == 0) {
        if (error) *error = "no data";
        return false;
    }
    z_stream zs{};
    // 15 window bits + 32: accept both zlib and gzip headers.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) {
        if (error) *error = "zlib init failed";
        return false;
    }
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size);
    uint8_t chunk[16384];
    int rc = Z_OK;
    bool ok = true;
    while (rc != Z_STREAM_END) {
        zs.next_out = chunk;
        zs.avail_out = sizeof(chunk);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            if (error) *error = zs.msg ? zs.msg : "corrupt or truncated stream";
            ok = false;
            break;
        }
        const size_t produced = sizeof(chunk) - zs.avail_out;
        // Tested before the append, so out never passes maxOutput, even by part of a chunk.
        if (out.size() + produced > maxOutput) {
            if (error) *error = "inflated data too large";
            ok = false;
            break;
        }
        out.insert(out.end(), chunk, chunk + produced);
        // Input can end just after a header, with Z_OK and no output; that is caught here.
        if (rc == Z_OK && produced == 0 && zs.avail_in == 0) {
            if (error) *error = "truncated stream";
            ok = false;
            break;
        }
    }
    inflateEnd(&zs);
    if (!ok) out.clear();
    return ok;
}

} // namespace engine
