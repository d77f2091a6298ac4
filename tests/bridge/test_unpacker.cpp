// The resource unpacker: the shipped kind of archive unpacks once and is then reported at once;
// every hostile or damaged archive gives a failure, writes nothing outside the cache folder and leaves
// no partial set the game would use; a process killed half-way unpacks again on the next start.
#include "ResourceUnpacker.h"
#include "ZipFixtures.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using desktop::UnpackResult;
using zipfix::Files;
using zipfix::RawEntry;

// Each archive that a test expects to be accepted is encrypted under this password. The
// hostile-archive test also searches every failure message for it, so it has to be a string that
// no message could contain by chance.
const std::string kPassword = "0123456789abcdefghijklmnopqrstuvwxyz01";
// The default cap under a short name: rows of the hostile table fill their fields by position, so
// a row that sets plainAllowed has to give a value for maxTotal before it.
const uint64_t kNoCap = desktop::UnpackLimits().maxTotalBytes;

// Gives the archive a modification time of its own (an update is a different file from the last one).
void touchLater(const std::string& path, long seconds) {
    // Access and modification time both become a fixed base plus `seconds`, never the clock's
    // time, so 100 and then 200 give two different stamps however quickly a test rewrites the
    // archive.
    struct timespec times[2] = {{1700000000 + seconds, 0}, {1700000000 + seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A sandbox: <root>/cache is the cache folder, <root>/outside must stay empty, the archive lives in
// <root>/in.
class Sandbox {
public:
    Sandbox() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/tovanelle-unpack-XXXXXX";
        root = ::mkdtemp(tmpl);
        fs::create_directories(root + "/outside");
        fs::create_directories(root + "/in");
        // The path is set but the folder is not created: the unreadable-archive test checks that a
        // refusal leaves it absent. A test that needs it beforehand creates it itself.
        cache = root + "/cache";
        archive = root + "/in/resources.zip";
    }
    ~Sandbox() {
        // The error_code overload keeps the destructor from throwing when something below the root
        // cannot be removed.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Everything below the root except the cache folder and the input folder.
    Files outsideTheCache() const {
        Files all = zipfix::listTree(root);
        Files out;
        // rfind(prefix, 0) == 0 means "starts with". Everything under cache/ and in/ is skipped by
        // prefix, but "outside/" by its exact name, so the folder itself passes while a file such
        // as "outside/abs" is reported.
        for (const auto& [name, data] : all)
            if (name != "outside/" && name.rfind("cache/", 0) != 0 && name.rfind("in/", 0) != 0) out[name] = data;
        return out;
    }
    std::string root, cache, archive;
};

// Three files and one folder entry. The map orders them by byte, so "Music_HBD.mp3" comes before
// "btn.png"; the message expected for the unencrypted zip names that entry.
Files sampleFiles() {
    return {{"btn.png", std::string(3000, 'b')},
            {"Music_HBD.mp3", std::string(70000, 'm') + "tail"},
            {"sub/", ""},
            {"sub/cream.plist", "<plist>cream</plist>"}};
}

// Files of the unpacked set only (folders left out).
Files setFiles(const Sandbox& box) {
    // Names come out relative to Resources, so the result compares directly with what
    // regularFiles() makes of the archive's own list.
    Files out;
    for (const auto& [name, data] : zipfix::listTree(box.cache + "/Resources"))
        if (name.back() != '/') out[name] = data;
    return out;
}

// Folder entries such as "sub/" go, to match setFiles(); an empty name would break back().
Files regularFiles(const Files& files) {
    Files out;
    for (const auto& [name, data] : files)
        if (name.back() != '/') out[name] = data;
    return out;
}

// Nothing of a failed unpack may be visible: no set, no marker, no work folder.
void expectNothingUnpacked(const Sandbox& box) {
    EXPECT_FALSE(fs::exists(box.cache + "/Resources"));
    EXPECT_FALSE(fs::exists(box.cache + "/.unpacked"));
    // directory_iterator throws when the cache folder does not exist, so this helper suits only
    // refusals that come after the folder is created. Other entries, such as the lock file, are
    // allowed to remain.
    for (const auto& entry : fs::directory_iterator(box.cache))
        EXPECT_NE(entry.path().filename().string().rfind(".unpack-", 0), 0u) << entry.path();
}

TEST(Unpacker, UnpacksTheSetOnceThenReportsItAtOnce) {
    Sandbox box;
    ASSERT_TRUE(zipfix::writeAesArchive(box.archive, sampleFiles(), kPassword));

    const UnpackResult first = desktop::unpackResources(box.archive, box.cache, kPassword);
    ASSERT_EQ(first.status, UnpackResult::Status::Unpacked) << first.message;
    // The folder entry "sub/" is not counted: four entries, three files.
    EXPECT_EQ(first.files, 3u);
    EXPECT_EQ(first.resourcesDir, box.cache + "/Resources/");
    EXPECT_EQ(setFiles(box), regularFiles(sampleFiles()));
    EXPECT_TRUE(fs::exists(box.cache + "/.unpacked"));

    // Same path, same bytes, same modification time: that is what makes the second call report the
    // set instead of writing it again.
    const UnpackResult second = desktop::unpackResources(box.archive, box.cache, kPassword);
    EXPECT_EQ(second.status, UnpackResult::Status::AlreadyUnpacked) << second.message;
    EXPECT_NE(second.message.find("already unpacked"), std::string::npos);
    EXPECT_TRUE(box.outsideTheCache().empty());
}

TEST(Unpacker, ArchiveUnderAResourcesFolderUnpacksWithoutIt) {
    Sandbox box;
    // The set's own folder is already called Resources, so the prefix is dropped:
    // "Resources/a.png" lands at cache/Resources/a.png, not one level deeper.
    ASSERT_TRUE(zipfix::writeAesArchive(box.archive, {{"Resources/a.png", "A"}, {"Resources/b/c.mp3", "C"}}, kPassword));
    ASSERT_TRUE(desktop::unpackResources(box.archive, box.cache, kPassword).ok());
    EXPECT_EQ(setFiles(box), (Files{{"a.png", "A"}, {"b/c.mp3", "C"}}));
}

TEST(Unpacker, ChangedArchiveReplacesTheWholeSet) {
    Sandbox box;
    ASSERT_TRUE(zipfix::writeAesArchive(box.archive, {{"old.png", "old"}, {"both.png", "v1"}}, kPassword));
    ASSERT_TRUE(desktop::unpackResources(box.archive, box.cache, kPassword).ok());
    ASSERT_TRUE(zipfix::writeAesArchive(box.archive, {{"both.png", "v2"}, {"new.png", "new"}}, kPassword));
    touchLater(box.archive, 100);
    const UnpackResult result = desktop::unpackResources(box.archive, box.cache, kPassword);
    ASSERT_EQ(result.status, UnpackResult::Status::Unpacked) << result.message;
    // Comparing the whole map also proves that old.png is gone; an unpack that merely wrote over
    // the old folder would leave it there.
    EXPECT_EQ(setFiles(box), (Files{{"both.png", "v2"}, {"new.png", "new"}}));
}

TEST(Unpacker, EntryNames) {
    struct Case {
        std::string name;
        bool refused;
    };
    // Names are judged part by part, not by where they would end up: "a/.." stays inside the
    // folder and is still refused, while "..x.png" passes because its part is not exactly "..".
    // Empty parts count too, hence "a//b" and "". The explicit length 3 keeps the NUL in "a\0b";
    // without it the string would end after "a".
    const Case cases[] = {
        {"btn.png", false}, {"a/b/c.png", false}, {"dir/", false}, {"..x.png", false},  {"../x", true},
        {"/abs", true},     {"..\\x", true},      {"C:x", true},   {"a/../../x", true}, {std::string("a\0b", 3), true},
        {"a//b", true},     {"./a", true},        {"a/..", true},  {"", true},          {"z:/x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!desktop::refusalForEntryName(c.name).empty(), c.refused) << '"' << c.name << '"';
}

// One hostile or damaged archive per row. Each must fail, write nothing outside the cache folder and
// leave no set behind.
TEST(Unpacker, HostileArchivesAreRefused) {
    // The rows are aggregates filled by position, so the order of these fields matters, and a row
    // that stops early takes the defaults for the rest.
    struct Case {
        const char* what;
        // The builder gets the sandbox because some rows need its random root path or a place to
        // write a file first.
        std::function<std::string(const Sandbox&)> build; // the archive's bytes
        std::string why;                                  // part of the failure message
        std::string password = kPassword;
        // The cap is on the sum: in the total-cap row each file's 40000 bytes would fit under
        // 50000, but together they make 80000.
        uint64_t maxTotal = desktop::UnpackLimits().maxTotalBytes;
        bool plainAllowed = false; // the rows for the checks behind the encryption check
        // In the last row four names are required and sampleFiles() holds two of them, so the
        // message counts 2 of 4 and names the missing ones in the order of this list.
        std::vector<std::string> required = {};
    };
    auto raw = [](std::vector<RawEntry> entries) {
        // The entries are captured by value because the builder runs later, in the loop, when
        // raw()'s parameter no longer exists.
        return [entries](const Sandbox&) { return zipfix::buildRawZip(entries); };
    };
    auto entry = [](std::string name, std::string data = "x") {
        RawEntry e;
        e.name = std::move(name);
        e.data = std::move(data);
        return e;
    };
    // libzip writes to a path, so the archive is made at in/made.zip and read back as bytes, which
    // lets a row cut or alter them before the loop stores them as the real archive.
    // outsideTheCache() ignores in/, so the extra file does not count.
    auto aes = [](Files files, std::string password, std::map<std::string, uint16_t> otherMethods = {}) {
        return [files, password, otherMethods](const Sandbox& box) {
            const std::string path = box.root + "/in/made.zip";
            zipfix::writeAesArchive(path, files, password, otherMethods);
            return zipfix::readFile(path);
        };
    };
    RawEntry link = entry("link", "../outside");
    // Octal 0120000 is the file type of a symbolic link, and a link's data is its target. Its row
    // adds "link/escape.png", which would land in outside/ if the link were created and then
    // followed.
    link.unixMode = 0120777;
    RawEntry liar = entry("liar.png", std::string(100000, 'z'));
    liar.deflate = true;
    // The entry claims 10 bytes but inflates to 100000, so the excess shows only while the data is
    // being inflated.
    liar.declaredSize = 10;
    RawEntry badCrc = entry("crc.png", "some picture bytes");
    badCrc.crcXor = 0x1;
    RawEntry device = entry("dev", "");
    // Octal 0020000 is the type of a character device.
    device.unixMode = 0020644;
    RawEntry huge = entry("huge.png", "a few bytes");
    // In a plain zip header this value says that the real size stands in a zip64 field, which this
    // entry does not have. The field is 64 bits wide, so it stays distinct from the -1 that means
    // "the real size".
    huge.declaredSize = 0xFFFFFFFF;
    RawEntry strong = entry("strong.png", "encrypted the strong way");
    strong.flags = 0x41;

    // The raw rows are unencrypted, yet most expect a reason other than "is not encrypted" while
    // encryption is required. They therefore also pin the order of the checks: names, file types,
    // overlaps, duplicates and declared sizes are reported ahead of it. The inflation and CRC rows
    // allow plain entries because those faults appear only once data is read.
    const std::vector<Case> cases = {
        {"parent part", raw({entry("ok.png"), entry("../x")}), "\"..\" part"},
        {"absolute path",
         [](const Sandbox& box) {
             // The name needs the sandbox's root, so raw() cannot build this row. If the path were
             // honoured the file would land in outside/, where outsideTheCache() would find it.
             RawEntry e;
             e.name = box.root + "/outside/abs";
             e.data = "x";
             return zipfix::buildRawZip({e});
         },
         "an absolute path"},
        {"absolute root path", raw({entry("/abs")}), "an absolute path"},
        {"backslash", raw({entry("..\\x")}), "a backslash"},
        {"drive letter", raw({entry("C:x")}), "a drive letter"},
        {"parent parts deeper", raw({entry("a/../../x")}), "\"..\" part"},
        {"NUL in a name", raw({entry("ok.png"), entry(std::string("a.png\0/../../outside/x", 22))}), "a NUL"},
        {"symbolic link", raw({link, entry("link/escape.png")}), "a symbolic link"},
        {"device node", raw({device}), "not a regular file"},
        {"overlapping-entry bomb", [](const Sandbox&) { return zipfix::buildOverlapBomb(200, 1 << 20); }, "overlap"},
        {"inflates past its declared size", raw({liar}), "inflates past its declared size", kPassword, kNoCap, true},
        {"bad CRC", raw({entry("first.png"), badCrc}), "CRC error", kPassword, kNoCap, true},
        // libzip 1.7.3 leaks when it is asked to open such an entry (see tests/lsan.supp): it is refused
        // before that, whether plain entries are allowed or not.
        {"unsupported encryption method", raw({strong}),
         "entry \"strong.png\": an encryption method that cannot be read"},
        {"unsupported encryption method, plain allowed", raw({strong}),
         "entry \"strong.png\": an encryption method that cannot be read", kPassword, kNoCap, true},
        {"same name twice", raw({entry("twice.png", "1"), entry("twice.png", "2")}),
         "refused the archive: entry \"twice.png\" is listed twice"},
        {"a size of 0xFFFFFFFF without zip64", raw({entry("ok.png"), huge}),
         "refused the archive: entry \"huge.png\" declares a size of 0xFFFFFFFF without the zip64 field"},
        {"wrong password", aes(sampleFiles(), "not-the-password"), "Wrong password"},
        {"tampered encrypted data",
         [&](const Sandbox& box) {
             // Pseudo-random bytes hardly compress, so the archive stays near 5000 bytes and
             // offset 2000 falls within the entry's data. A run of one letter would shrink to a
             // few bytes. The fixed seed makes the same noise on each run.
             std::string noise(5000, '\0');
             uint32_t seed = 7;
             for (char& c : noise) c = char((seed = seed * 1103515245u + 12345u) >> 24);
             std::string bytes = aes({{"a.png", noise}}, kPassword)(box);
             EXPECT_GT(bytes.size(), 4000u);
             // XOR with a non-zero value is certain to change the byte, whatever the encryption
             // put there.
             bytes[2000] = char(bytes[2000] ^ 0x5A); // inside the encrypted data
             return bytes;
         },
         "is damaged"},
        {"truncated archive",
         [&](const Sandbox& box) {
             const std::string bytes = aes(sampleFiles(), kPassword)(box);
             // A zip's directory stands at the end of the file, so the first half has entry data
             // but no directory.
             return bytes.substr(0, bytes.size() / 2);
         },
         "not a complete zip archive"},
        {"truncated central directory",
         [&](const Sandbox& box) {
             const std::string bytes = aes(sampleFiles(), kPassword)(box);
             // The end record of a zip without a comment is 22 bytes, so cutting 30 removes it
             // whole and the last 8 bytes of the directory before it.
             return bytes.substr(0, bytes.size() - 30);
         },
         "not a complete zip archive"},
        {"not a zip", [](const Sandbox&) { return std::string(4096, 'P'); }, "not a complete zip archive"},
        {"empty file", [](const Sandbox&) { return std::string(); }, "not a complete zip archive"},
        {"more than the total cap",
         aes({{"a.bin", std::string(40000, 'a')}, {"b.bin", std::string(40000, 'b')}}, kPassword),
         "inflate past 50000 bytes", kPassword, 50000},
        // Valid zips that are not the game's archive.
        {"empty zip", raw({}), "it holds no files"},
        {"only folders", aes({{"sub/", ""}, {"sub/deeper/", ""}}, kPassword), "it holds no files"},
        {"unencrypted zip", aes(sampleFiles(), ""), "entry \"Music_HBD.mp3\" is not encrypted"},
        {"AES and a plain entry", aes(sampleFiles(), kPassword, {{"sub/cream.plist", ZIP_EM_NONE}}),
         "entry \"sub/cream.plist\" is not encrypted"},
        {"AES and an old-style encrypted entry", aes(sampleFiles(), kPassword, {{"btn.png", ZIP_EM_TRAD_PKWARE}}),
         "entry \"btn.png\" is not AES-encrypted"},
        {"a file the game needs is missing",
         aes(sampleFiles(), kPassword),
         "it lacks 2 of the game's 4 files (\"a.png\", \"sub/b.png\")",
         kPassword,
         kNoCap,
         false,
         {"btn.png", "a.png", "sub/cream.plist", "sub/b.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sandbox for each row, so that no set or marker from an earlier row can turn a
        // failure into a kept previous set.
        Sandbox box;
        ASSERT_TRUE(zipfix::writeFile(box.archive, c.build(box)));
        desktop::UnpackLimits limits;
        limits.maxTotalBytes = c.maxTotal;
        limits.requireEncryption = !c.plainAllowed;
        limits.requiredFiles = c.required;
        const UnpackResult result = desktop::unpackResources(box.archive, box.cache, c.password, limits);
        EXPECT_EQ(result.status, UnpackResult::Status::Failed) << result.message;
        EXPECT_FALSE(result.message.empty());
        EXPECT_NE(result.message.find(c.why), std::string::npos) << result.message;
        // c.password is kPassword in every row, the wrong-password one included (there the archive
        // is made under another), so this looks for the password really in use.
        EXPECT_EQ(result.message.find(kPassword), std::string::npos);
        EXPECT_TRUE(box.outsideTheCache().empty());
        // The "/abs" row aims at the root of the file system, which lies outside what the sandbox
        // can list.
        EXPECT_FALSE(fs::exists("/abs"));
        expectNothingUnpacked(box);
    }
}

// Runs `unpack` in a child process and hands back its message, or "(still running)" when it has not
// returned after `seconds` (it is then killed): an open() that waits for a FIFO's writer never returns.
std::string messageOfAChild(const std::function<UnpackResult()>& unpack, int seconds = 30) {
    int fds[2];
    if (::pipe(fds) != 0) return "(no pipe)";
    const pid_t pid = ::fork();
    // The child leaves through _exit, so it never runs the caller's destructors; ~Sandbox in the
    // child would delete the folder the parent still checks.
    if (pid == 0) {
        ::close(fds[0]);
        const UnpackResult result = unpack();
        // Nothing in the child's memory reaches the parent, so the status travels as a number
        // before the message, such as "<status> <message>". Callers build their expected text the
        // same way.
        const std::string text = std::to_string(int(result.status)) + " " + result.message;
        (void)!::write(fds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text = "(still running)";
    // One poll every 10 ms, so 30 seconds make 3000 rounds.
    for (int waited = 0; waited < seconds * 100; ++waited) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has
        // ended.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            char buf[4096];
            // What the child wrote stays in the pipe after it ends. The parent has closed its own
            // write end, so a child that died without writing gives 0 bytes here instead of a read
            // that blocks.
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            text = n > 0 ? std::string(buf, size_t(n)) : "(no answer)";
            ::close(fds[0]);
            return text;
        }
        ::usleep(10 * 1000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(fds[0]);
    // Reached only after the time ran out, with the child killed and reaped.
    return text;
}

// An archive that cannot be read is refused at once, with the system's reason, before anything is
// created or locked: a FIFO would block a plain open() for ever.
TEST(Unpacker, UnreadableArchivesFailAtOnceAndCreateNothing) {
    struct Case {
        const char* what;
        std::function<std::string(const Sandbox&)> make; // the archive's path
        std::string why;
    };
    const Case cases[] = {
        {"FIFO",
         [](const Sandbox& box) {
             const std::string path = box.root + "/in/fifo.zip";
             // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which a lambda
             // that returns a string cannot do.
             EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         "it is a FIFO, not a regular file"},
        {"missing file", [](const Sandbox& box) { return box.root + "/in/none.zip"; }, "No such file or directory"},
        {"folder", [](const Sandbox& box) { return box.root + "/in"; }, "it is a folder"},
        {"device", [](const Sandbox&) { return std::string("/dev/null"); }, "not a regular file"},
        {"below a file",
         [](const Sandbox& box) {
             zipfix::writeFile(box.root + "/in/file", "x");
             // A regular file stands where the path needs a folder, so the system answers "Not a
             // directory" rather than "No such file".
             return box.root + "/in/file/resources.zip";
         },
         "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        const std::string path = c.make(box);
        const std::string failed = std::to_string(int(UnpackResult::Status::Failed));
        // The whole text is compared, status number included. The child bounds the wait if an open
        // should block, and it shares the file system, so the check on the cache folder below sees
        // whatever it did.
        EXPECT_EQ(messageOfAChild([&] { return desktop::unpackResources(path, box.cache, kPassword); }),
                  failed + " cannot read the resource archive " + path + ": " + c.why);
        EXPECT_FALSE(fs::exists(box.cache)) << "nothing is created for an archive that cannot be read";
    }
}

// Another start holding the lock does not hold up a refusal of an unreadable archive; a readable one
// waits for it, and a cancel ends that wait.
TEST(Unpacker, TheLockIsTakenOnlyForAReadableArchive) {
    Sandbox box;
    ASSERT_TRUE(zipfix::writeAesArchive(box.archive, sampleFiles(), kPassword));
    fs::create_directories(box.cache);
    // flock belongs to the open file description, so this descriptor conflicts with the one the
    // unpacker opens for itself, even within the same process.
    const int held = ::open((box.cache + "/.unpack.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const std::string fifo = box.root + "/in/fifo.zip";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Were the lock taken before the archive is looked at, the child would wait on it and the
    // answer would be "(still running)".
    EXPECT_NE(messageOfAChild([&] { return desktop::unpackResources(fifo, box.cache, kPassword); }).find("it is a FIFO"),
              std::string::npos);

    std::atomic<bool> cancel{false};
    desktop::UnpackHooks hooks;
    hooks.cancel = &cancel;
    // The flag is set from another thread because the unpack call below blocks this one.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const UnpackResult waited = desktop::unpackResources(box.archive, box.cache, kPassword, desktop::UnpackLimits(),
                                                         hooks);
    const auto waitedFor = std::chrono::steady_clock::now() - start;
    // Joined before the checks: `cancel` must outlive the thread that writes it, and destroying a
    // joinable std::thread ends the program.
    canceller.join();
    EXPECT_EQ(waited.message, "unpacking cancelled");
    // The thread may begin its 300 ms before the clock is read, so the bound leaves 50 ms of
    // slack.
    EXPECT_GE(waitedFor, std::chrono::milliseconds(250));
    ::close(held);
    // Closing the descriptor released the lock, so the archive whose wait was cancelled now
    // unpacks normally.
    EXPECT_TRUE(desktop::unpackResources(box.archive, box.cache, kPassword).ok());
}

// A cache folder that can no longer be written (a read-only disk or folder) but holds the set of this
// very archive starts the game with that set; one that holds no set, or another archive's, says why.
TEST(Unpacker, AReadOnlyCacheWithTheMatchingSetIsUsedAsItIs) {
    Sandbox box;
    ASSERT_TRUE(zipfix::writeAesArchive(box.archive, sampleFiles(), kPassword));
    ASSERT_EQ(desktop::unpackResources(box.archive, box.cache, kPassword).status, UnpackResult::Status::Unpacked);
    // An existing lock file could still be opened in a read-only folder. Without it the unpacker
    // would have to create one, which the folder's mode then forbids.
    fs::remove(box.cache + "/.unpack.lock");
    ::chmod(box.cache.c_str(), 0555);
    // Root writes through the folder's mode: a child that gives up the right to, as a player would.
    auto asPlayer = [&](const std::string& archive) {
        // The capability is given up in a child because the test process needs its own rights
        // afterwards, to restore the mode and remove the sandbox.
        return messageOfAChild([&] {
            if (::geteuid() == 0) {
                ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
                struct __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
                // Version 3 of the interface passes two 32-bit halves. CAP_DAC_OVERRIDE is bit 1,
                // so it lies in the first; it is cleared from the permitted set as well, so that
                // it cannot be raised again.
                struct __user_cap_data_struct data[2] = {};
                ::syscall(SYS_capget, &header, data);
                data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
                data[0].permitted &= ~(1u << CAP_DAC_OVERRIDE);
                ::syscall(SYS_capset, &header, data);
            }
            return desktop::unpackResources(archive, box.cache, kPassword);
        });
    };
    EXPECT_EQ(asPlayer(box.archive), std::to_string(int(UnpackResult::Status::AlreadyUnpacked)) +
                                         " already unpacked into " + box.cache + "/Resources/");
    EXPECT_EQ(setFiles(box), regularFiles(sampleFiles()));

    // Another archive: it cannot be unpacked there, and the set it found stays in use.
    touchLater(box.archive, 50);
    // The bytes are unchanged, but the new modification time makes this a different archive from
    // the one the set was made of.
    const std::string other = asPlayer(box.archive);
    EXPECT_EQ(other.rfind(std::to_string(int(UnpackResult::Status::KeptPrevious)) + " cannot lock the cache folder", 0),
              0u)
        << other;
    ::chmod(box.cache.c_str(), 0755);
}

// An update that is refused, or cannot be read, leaves the previous complete set in use, marker and
// all, and says so; a later good archive replaces it.
TEST(Unpacker, RefusedUpdateKeepsThePreviousSetInUse) {
    struct Case {
        const char* what;
        std::function<void(const Sandbox&)> replace; // puts the new archive at box.archive
        std::string why;
    };
    auto bytes = [](std::string data) {
        return [data](const Sandbox& box) { ASSERT_TRUE(zipfix::writeFile(box.archive, data)); };
    };
    auto aes = [](Files files, std::string password, std::map<std::string, uint16_t> otherMethods = {}) {
        // Captured by copy, since the row runs after aes() has returned. A failed ASSERT inside
        // leaves just this lambda, not the test.
        return [=](const Sandbox& box) {
            ASSERT_TRUE(zipfix::writeAesArchive(box.archive, files, password, otherMethods));
        };
    };
    const Case cases[] = {
        {"damaged name", bytes(zipfix::buildRawZip({RawEntry{"../x", "x"}})), "a \"..\" part"},
        {"empty zip", bytes(zipfix::buildRawZip({})), "it holds no files"},
        {"unencrypted zip", aes(sampleFiles(), ""), "is not encrypted"},
        {"mixed zip", aes(sampleFiles(), kPassword, {{"btn.png", ZIP_EM_TRAD_PKWARE}}), "is not AES-encrypted"},
        {"wrong password", aes(sampleFiles(), "not-the-password"), "Wrong password"},
        {"lacks a file", aes({{"btn.png", "b"}}, kPassword), "it lacks 1 of the game's 2 files (\"Music_HBD.mp3\")"},
        {"FIFO",
         [](const Sandbox& box) {
             fs::remove(box.archive);
             ASSERT_EQ(::mkfifo(box.archive.c_str(), 0600), 0);
         },
         "it is a FIFO"},
        {"removed", [](const Sandbox& box) { fs::remove(box.archive); }, "No such file or directory"},
    };
    desktop::UnpackLimits limits;
    limits.requiredFiles = {"btn.png", "Music_HBD.mp3"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        ASSERT_TRUE(zipfix::writeAesArchive(box.archive, sampleFiles(), kPassword));
        ASSERT_TRUE(desktop::unpackResources(box.archive, box.cache, kPassword, limits).ok());
        const std::string marker = zipfix::readFile(box.cache + "/.unpacked");
        // An empty marker would make the later comparison pass without proving anything.
        ASSERT_FALSE(marker.empty());

        c.replace(box);
        // In the "removed" row there is no file to stamp; the call's result is ignored, so nothing
        // happens.
        touchLater(box.archive, 100);
        // Twice: the next start finds the same archive and the same set.
        for (int start = 0; start < 2; ++start) {
            // The second round shows that the refusal did not record the new archive as the
            // current one: that would give AlreadyUnpacked instead of the same reason again.
            const UnpackResult result = desktop::unpackResources(box.archive, box.cache, kPassword, limits);
            EXPECT_EQ(result.status, UnpackResult::Status::KeptPrevious) << result.message;
            // KeptPrevious answers yes to both questions: there is a set to start with, and the
            // archive offered was refused.
            EXPECT_TRUE(result.ok());
            EXPECT_TRUE(result.refused());
            EXPECT_EQ(result.resourcesDir, box.cache + "/Resources/");
            EXPECT_NE(result.message.find(c.why), std::string::npos) << result.message;
            EXPECT_NE(result.message.find("the previous set in " + box.cache + "/Resources/ stays in use"),
                      std::string::npos)
                << result.message;
            EXPECT_EQ(setFiles(box), regularFiles(sampleFiles()));
            EXPECT_EQ(zipfix::readFile(box.cache + "/.unpacked"), marker);
        }
        // Removed first because in the FIFO row a pipe still stands at this path. fs::remove
        // merely returns false where nothing is left.
        fs::remove(box.archive);
        ASSERT_TRUE(zipfix::writeAesArchive(box.archive, {{"btn.png", "new"}, {"Music_HBD.mp3", "new"}}, kPassword));
        touchLater(box.archive, 200);
        EXPECT_EQ(desktop::unpackResources(box.archive, box.cache, kPassword, limits).status,
                  UnpackResult::Status::Unpacked);
        EXPECT_EQ(setFiles(box), (Files{{"btn.png", "new"}, {"Music_HBD.mp3", "new"}}));
    }
}

// Runs an unpack in a child process that is killed after `filesBeforeKill` files.
void unpackAndGetKilled(const Sandbox& box, size_t filesBeforeKill) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        desktop::UnpackHooks hooks;
        // The hook gets the number of files written so far. SIGKILL cannot be caught, so no
        // cleanup code of the unpacker runs, just as in a sudden power-off of the process.
        hooks.afterFile = [filesBeforeKill](size_t written) {
            if (written == filesBeforeKill) ::raise(SIGKILL);
        };
        desktop::unpackResources(box.archive, box.cache, kPassword, desktop::UnpackLimits(), hooks);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child that finishes normally fails this check, so filesBeforeKill must not exceed the
    // number of files in the archive.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST(Unpacker, KilledMidUnpackUnpacksAgainOnTheNextStart) {
    Sandbox box;
    ASSERT_TRUE(zipfix::writeAesArchive(box.archive, sampleFiles(), kPassword));
    unpackAndGetKilled(box, 2);
    // Two of the three files were written by then, but not under the name the game reads from:
    // Resources appears only with a complete set.
    EXPECT_FALSE(fs::exists(box.cache + "/Resources"));
    EXPECT_FALSE(fs::exists(box.cache + "/.unpacked"));

    const UnpackResult next = desktop::unpackResources(box.archive, box.cache, kPassword);
    ASSERT_EQ(next.status, UnpackResult::Status::Unpacked) << next.message;
    EXPECT_EQ(setFiles(box), regularFiles(sampleFiles()));
    // The killed run could not tidy up after itself, so it is the next unpack that must clear its
    // work folder.
    for (const auto& entry : fs::directory_iterator(box.cache))
        EXPECT_NE(entry.path().filename().string().rfind(".unpack-", 0), 0u) << "left-over work folder";
}

TEST(Unpacker, KilledWhileUpdatingKeepsTheOldCompleteSet) {
    Sandbox box;
    ASSERT_TRUE(zipfix::writeAesArchive(box.archive, {{"a.png", "old"}, {"b.png", "old"}}, kPassword));
    ASSERT_TRUE(desktop::unpackResources(box.archive, box.cache, kPassword).ok());
    ASSERT_TRUE(zipfix::writeAesArchive(box.archive, {{"a.png", "new"}, {"b.png", "new"}, {"c.png", "new"}}, kPassword));
    touchLater(box.archive, 100);
    const std::string marker = zipfix::readFile(box.cache + "/.unpacked");
    unpackAndGetKilled(box, 2);
    // Two new files had been written when the child died, yet both old ones are intact: an update
    // is built apart from the set in use.
    EXPECT_EQ(setFiles(box), (Files{{"a.png", "old"}, {"b.png", "old"}}));
    EXPECT_EQ(zipfix::readFile(box.cache + "/.unpacked"), marker); // still the complete set in use
    ASSERT_EQ(desktop::unpackResources(box.archive, box.cache, kPassword).status, UnpackResult::Status::Unpacked);
    EXPECT_EQ(setFiles(box), (Files{{"a.png", "new"}, {"b.png", "new"}, {"c.png", "new"}}));
}

TEST(Unpacker, CancelLeavesNothing) {
    Sandbox box;
    ASSERT_TRUE(zipfix::writeAesArchive(box.archive, sampleFiles(), kPassword));
    // Set before the call, so the request is already there at the first look at the flag. With no
    // earlier set to fall back on, the result cannot be ok().
    std::atomic<bool> cancel{true};
    desktop::UnpackHooks hooks;
    hooks.cancel = &cancel;
    EXPECT_FALSE(desktop::unpackResources(box.archive, box.cache, kPassword, desktop::UnpackLimits(), hooks).ok());
    expectNothingUnpacked(box);
}

} // namespace
