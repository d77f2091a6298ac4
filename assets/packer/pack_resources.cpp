// Packs the game's data files into the password-protected resource archive that the host unpacks
// at start-up, and checks an archive against the files it was made from.
//
//   pack_resources --password-file FILE --dir DIR --out ARCHIVE [--exclude NAME]...
//   pack_resources --verify --password-file FILE --dir DIR --out ARCHIVE [--exclude NAME]...
//
// Every regular file under DIR (sub-folders kept as entry paths, hidden files skipped) becomes one
// AES-256 encrypted entry. The password is read from FILE and never printed. Entries are sorted and
// carry a fixed time stamp, so only the encryption salt differs between two builds. The archive is
// written under a temporary name and renamed into place, so a failed build never leaves half an
// archive behind.
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// 2020-01-01 00:00:00 UTC: a fixed time for every entry.
constexpr time_t kEntryTime = 1577836800;

// What the command line asks for. A name in excluded must equal the whole path relative to dir:
// "a.txt" leaves out the file at the top but keeps "sub/a.txt".
struct Options {
    bool verify = false;
    std::string passwordFile;
    std::string dir;
    std::string out;
    std::set<std::string> excluded;
};

// Gives up at the first unknown word, or at an option that ends the line without its value. An
// option given twice keeps its last value, except --exclude, which gathers names.
bool parseArgs(int argc, char** argv, Options& opt) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the value, so the loop's own step then passes over it. The value is taken
        // as it stands, even when it begins with dashes.
        auto value = [&](std::string& dst) {
            if (i + 1 >= argc) return false;
            dst = argv[++i];
            return true;
        };
        if (a == "--verify") {
            opt.verify = true;
        } else if (a == "--password-file") {
            if (!value(opt.passwordFile)) return false;
        } else if (a == "--dir") {
            if (!value(opt.dir)) return false;
        } else if (a == "--out") {
            if (!value(opt.out)) return false;
        } else if (a == "--exclude") {
            std::string name;
            if (!value(name)) return false;
            opt.excluded.insert(name);
        } else {
            return false;
        }
    }
    // Both modes need all three paths, since verify compares the archive with the folder it was
    // made from.
    return !opt.passwordFile.empty() && !opt.dir.empty() && !opt.out.empty();
}

// An empty file succeeds with empty data; a caller that needs content tests for it, as
// readPassword does.
bool readFile(const fs::path& p, std::string& data) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Line ends at the tail are cut off, since they would otherwise become part of the password.
// Spaces stay, and a file of nothing but line ends counts as empty and fails.
bool readPassword(const std::string& file, std::string& password) {
    if (!readFile(file, password)) return false;
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
    return !password.empty();
}

// Entry names relative to dir, with '/' separators, sorted.
std::vector<std::string> collect(const Options& opt) {
    // Both pack and verify take their list from here, so the same options give both the same idea
    // of what belongs in the archive. A folder that cannot be read throws, and main catches it.
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(opt.dir)) {
        if (!e.is_regular_file()) continue;
        std::string rel = fs::relative(e.path(), opt.dir).generic_string();
        bool hidden = false;
        // One part with a leading dot hides the whole path: "a/.cache/b.png" is skipped although
        // b.png has no dot in front.
        for (const auto& part : fs::path(rel)) {
            if (part.string().rfind(".", 0) == 0) hidden = true;
        }
        bool partial = rel.size() > 4 && rel.compare(rel.size() - 4, 4, ".tmp") == 0;
        if (hidden || partial || opt.excluded.count(rel)) continue;
        names.push_back(rel);
    }
    // Directory iteration has no fixed order, so without the sort two builds could hold the same
    // entries in different places.
    std::sort(names.begin(), names.end());
    return names;
}

// Picks the entries that pack stores as they are, because deflate gains next to nothing on them.
// The case of the extension does not matter, and a name without one is deflated.
bool alreadyCompressed(const std::string& name) {
    auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == "png" || ext == "mp3" || ext == "jpg" || ext == "ogg";
}

// Fills a new archive under the temporary name and renames it only after it has closed without
// error. Each failure on the way discards the archive, removes the temporary file and returns 1,
// leaving an earlier archive at the target as it was.
int pack(const Options& opt, const std::string& password) {
    std::vector<std::string> names = collect(opt);
    fs::path out(opt.out);
    fs::create_directories(out.parent_path());
    fs::path tmp = out;
    tmp += ".partial";
    std::error_code ec;
    // ZIP_EXCL below refuses an existing file, so the remains of a broken run must go first. The
    // error code is ignored, as there is usually nothing to remove.
    fs::remove(tmp, ec);

    int err = 0;
    zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_EXCL, &err);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        std::cerr << "pack_resources: cannot create " << tmp << ": " << zip_error_strerror(&ze) << "\n";
        zip_error_fini(&ze);
        return 1;
    }
    for (const auto& name : names) {
        fs::path src = fs::path(opt.dir) / name;
        zip_source_t* zs = zip_source_file(za, src.c_str(), 0, -1);
        if (!zs) {
            std::cerr << "pack_resources: cannot read " << src << ": " << zip_strerror(za) << "\n";
            zip_discard(za);
            fs::remove(tmp, ec);
            return 1;
        }
        // From here on a successful add makes the archive the owner of the source; only when the
        // add fails must the source be freed by hand.
        zip_int64_t idx = zip_file_add(za, name.c_str(), zs, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            std::cerr << "pack_resources: cannot add " << name << ": " << zip_strerror(za) << "\n";
            zip_source_free(zs);
            zip_discard(za);
            fs::remove(tmp, ec);
            return 1;
        }
        zip_set_file_compression(za, idx, alreadyCompressed(name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(za, idx, kEntryTime, 0);
        // Checked for each entry, because one whose encryption could not be set would go into the
        // archive readable.
        if (zip_file_set_encryption(za, idx, ZIP_EM_AES_256, password.c_str()) < 0) {
            std::cerr << "pack_resources: cannot encrypt " << name << ": " << zip_strerror(za) << "\n";
            zip_discard(za);
            fs::remove(tmp, ec);
            return 1;
        }
    }
    // The sources are compressed, encrypted and written here, not in the loop, so a read error or
    // a full disk can first show at this point. A failed close leaves the archive open, hence the
    // discard.
    if (zip_close(za) < 0) {
        std::cerr << "pack_resources: cannot write " << tmp << ": " << zip_strerror(za) << "\n";
        zip_discard(za);
        fs::remove(tmp, ec);
        return 1;
    }
    // The temporary file lies beside the target, so this stays on one file system and replaces an
    // older archive in a single step.
    fs::rename(tmp, out, ec);
    if (ec) {
        std::cerr << "pack_resources: cannot move the archive into place: " << ec.message() << "\n";
        fs::remove(tmp, ec);
        return 1;
    }
    std::cout << "pack_resources: " << names.size() << " files in " << out.filename().string() << "\n";
    return 0;
}

// Compares both ways: entries without a source file first, then source files whose entry is
// missing or differs. Failures are counted, not returned at once, so one run reports them all.
int verify(const Options& opt, const std::string& password) {
    std::vector<std::string> names = collect(opt);
    int err = 0;
    zip_t* za = zip_open(opt.out.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za) {
        std::cerr << "verify: cannot open " << opt.out << "\n";
        return 1;
    }
    zip_set_default_password(za, password.c_str());
    int failures = 0;
    std::set<std::string> expected(names.begin(), names.end());
    zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* nm = zip_get_name(za, i, 0);
        if (!nm || !expected.count(nm)) {
            std::cerr << "verify: unexpected entry " << (nm ? nm : "?") << "\n";
            ++failures;
        }
        zip_stat_t st;
        if (nm && zip_stat_index(za, i, 0, &st) == 0 && st.encryption_method != ZIP_EM_AES_256) {
            std::cerr << "verify: entry not AES-256 encrypted: " << nm << "\n";
            ++failures;
        }
    }
    for (const auto& name : names) {
        std::string want;
        if (!readFile(fs::path(opt.dir) / name, want)) {
            std::cerr << "verify: cannot read source " << name << "\n";
            ++failures;
            continue;
        }
        zip_file_t* zf = zip_fopen(za, name.c_str(), 0);
        if (!zf) {
            std::cerr << "verify: missing or unreadable entry " << name << ": " << zip_strerror(za) << "\n";
            ++failures;
            continue;
        }
        std::string got;
        char buf[65536];
        zip_int64_t r;
        while ((r = zip_fread(zf, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(r));
        // The read loop ends on 0 at the end of the entry and on a negative value after an error,
        // so a broken entry fails even if the bytes read so far match.
        bool readOk = r == 0;
        zip_fclose(zf);
        if (!readOk || got != want) {
            std::cerr << "verify: entry differs from its source: " << name << "\n";
            ++failures;
        }
    }
    // A wrong password must not open the entries.
    zip_set_default_password(za, "not-the-password");
    // One entry is enough for this trial. The guard is needed because front() on an empty list is
    // undefined.
    if (!names.empty()) {
        zip_file_t* zf = zip_fopen(za, names.front().c_str(), 0);
        if (zf) {
            std::cerr << "verify: an entry opened with a wrong password\n";
            ++failures;
            zip_fclose(zf);
        }
    }
    // Nothing was changed, so the archive is dropped without writing.
    zip_discard(za);
    if (failures) return 1;
    std::cout << "verify: " << names.size() << " entries match\n";
    return 0;
}

} // namespace

// Exit codes: 0 for success, 1 when packing or verifying failed, 2 when the arguments or the
// password file cannot be used.
int main(int argc, char** argv) {
    Options opt;
    if (!parseArgs(argc, argv, opt)) {
        std::cerr
            << "usage: pack_resources [--verify] --password-file FILE --dir DIR --out ARCHIVE [--exclude NAME]...\n";
        return 2;
    }
    std::string password;
    if (!readPassword(opt.passwordFile, password)) {
        std::cerr << "pack_resources: the password file is missing or empty\n";
        return 2;
    }
    try {
        return opt.verify ? verify(opt, password) : pack(opt, password);
    } catch (const fs::filesystem_error& e) {
        std::cerr << "pack_resources: " << e.what() << "\n";
        return 1;
    }
}
