// Small decoders for data embedded in text files: base64, and zlib/gzip inflation (zlib) with a cap
// on the output so a tiny hostile stream cannot expand into gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Standard base64 (with or without padding); whitespace is skipped. False on any other character.
bool decodeBase64(const std::string& text, std::vector<uint8_t>& out);

// Inflates a gzip or zlib stream (detected from its header). False when the stream is corrupt,
// truncated or would exceed `maxOutput` bytes.
bool inflateGzipOrZlib(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t maxOutput,
                       std::string* error = nullptr);

} // namespace engine
