/*
 * Builds zip archives for tests and reads files and folder trees back for comparison. One route
 * gives the entries to libzip, which compresses and encrypts them as the archive is closed. The
 * other lays the zip records out byte by byte, so that a stored size, checksum, flag or offset can
 * contradict the data. That route runs in two passes: the first appends local headers with their
 * data and notes where each one landed, the second writes the central directory from those notes,
 * matched to the entries by index.
 */
#include "ZipFixtures.h"

#include <zip.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zipfix {
namespace {

// Zip fields are little-endian on every host, so the low byte goes first: put32 of 0x04034b50
// gives the bytes 50 4b 03 04. Higher bits than the field holds are dropped.
void put16(std::string& out, uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Window bits of -15 ask zlib for a bare deflate stream without its own header and checksum, which
// is what zip method 8 stores. The buffer is sized by deflateBound, so one Z_FINISH call can end
// the stream.
std::string deflateRaw(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct Written {
    uint32_t offset, crc, compressed, size;
    uint16_t method;
};

} // namespace

bool writeAesArchive(const std::string& path, const Files& files, const std::string& password,
                     const std::map<std::string, uint16_t>& otherMethods) {
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) return false;
    bool ok = true;
    for (const auto& [name, data] : files) {
        if (!name.empty() && name.back() == '/') {
            ok = ok && zip_dir_add(za, name.substr(0, name.size() - 1).c_str(), ZIP_FL_ENC_UTF_8) >= 0;
            continue;
        }
        // The final 0 leaves the bytes owned by `files`. libzip reads them during zip_close, so
        // the map must stay unchanged until then.
        zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
        const zip_int64_t index = src ? zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // zip_file_add takes the source over when it succeeds; after a failure it is still
            // ours to free.
            if (src) zip_source_free(src);
            ok = false;
            continue;
        }
        const auto other = otherMethods.find(name);
        const uint16_t method = other != otherMethods.end() ? other->second : ZIP_EM_AES_256;
        // An empty password leaves the entries plain, whatever `otherMethods` asks for.
        if (!password.empty() && method != ZIP_EM_NONE)
            ok = ok && zip_file_set_encryption(za, zip_uint64_t(index), method, password.c_str()) == 0;
    }
    // Compression and encryption run here. If closing fails the handle is still open, and
    // zip_discard has to release it.
    if (zip_close(za) != 0) {
        zip_discard(za);
        return false;
    }
    return ok;
}

std::string buildRawZip(const std::vector<RawEntry>& entries) {
    std::string out;
    std::vector<Written> written;
    for (const RawEntry& e : entries) {
        Written w{};
        w.crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size()))) ^ e.crcXor;
        w.size = e.declaredSize < 0 ? uint32_t(e.data.size()) : uint32_t(e.declaredSize);
        w.method = e.deflate ? 8 : 0;
        if (e.shareDataOf >= 0) {
            // The earlier entry's whole record replaces this one, so this entry's own data,
            // checksum and size go unused and no bytes are appended. The index must point at an
            // entry already handled.
            w = written[size_t(e.shareDataOf)];
            written.push_back(w);
            continue;
        }
        const std::string body = e.deflate ? deflateRaw(e.data) : e.data;
        w.compressed = uint32_t(body.size());
        w.offset = uint32_t(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, e.flags);
        put16(out, w.method);
        put16(out, 0);
        put16(out, 0);
        put32(out, w.crc);
        put32(out, w.compressed);
        put32(out, w.size);
        put16(out, uint32_t(e.name.size()));
        put16(out, 0);
        out += e.name;
        out += body;
        written.push_back(w);
    }
    const uint32_t cdOffset = uint32_t(out.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& e = entries[i];
        const Written& w = written[i];
        put32(out, 0x02014b50);
        put16(out, (3u << 8) | 20); // made by Unix
        put16(out, 20);
        put16(out, e.flags);
        put16(out, w.method);
        put16(out, 0);
        put16(out, 0);
        put32(out, w.crc);
        put32(out, w.compressed);
        put32(out, w.size);
        put16(out, uint32_t(e.name.size()));
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        // The Unix mode sits in the upper half of the attributes: 0100644 becomes 0x81A40000.
        put32(out, e.unixMode << 16);
        put32(out, w.offset);
        out += e.name;
    }
    // Measured before the end record is appended, since that record is not part of the directory.
    const uint32_t cdSize = uint32_t(out.size()) - cdOffset;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(entries.size()));
    put16(out, uint32_t(entries.size()));
    put32(out, cdSize);
    put32(out, cdOffset);
    put16(out, 0);
    return out;
}

// With a count of 3 the directory lists k0, k1 and k2 at one offset: one compressed body, but a
// declared total of three times `kernelBytes`.
std::string buildOverlapBomb(int count, size_t kernelBytes) {
    std::vector<RawEntry> entries;
    RawEntry kernel;
    kernel.name = "k0";
    kernel.data.assign(kernelBytes, '\0');
    kernel.deflate = true;
    entries.push_back(kernel);
    for (int i = 1; i < count; ++i) {
        RawEntry copy = kernel;
        copy.name = "k" + std::to_string(i);
        copy.shareDataOf = 0;
        entries.push_back(copy);
    }
    return buildRawZip(entries);
}

bool writeFile(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(data.data(), std::streamsize(data.size()));
    return bool(f);
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

Files listTree(const std::string& dir) {
    namespace fs = std::filesystem;
    Files out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), dir, ec).string();
        // Links are tested first because is_directory follows them, and a link to a folder would
        // be listed as a folder.
        if (it->is_symlink(ec)) out[rel] = "<symlink>";
        else if (it->is_directory(ec)) out[rel + "/"] = "";
        else out[rel] = readFile(it->path().string());
    }
    return out;
}

} // namespace zipfix
