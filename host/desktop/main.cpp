// The desktop launcher: sets up the desktop host and starts the game, or, with --unpack-only, just
// unpacks the resource archive into the cache folder and says what happened. With --autoplay the
// game plays itself (a whole cake, a soak of many cakes, or random touches first), in the window or
// headless.
#include "DesktopHost.h"
#include "DesktopSystem.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/base/Settings.h"
#include "engine/core/MemoryReport.h"

#include "Autoplay.h"
#include "engine/platform/Platform.h"
#include "engine/platform/desktop/DesktopPlatform.h"
#include "engine/render/FrameView.h"
#include "engine/render/GLRenderer.h"
#include "front/MainScreen.h"
#include "shell/GameApp.h"
#include "shell/GameState.h"
#include "toolkit/ScenePictures.h"
#include "cakes/Cakes.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#ifndef TOVANELLE_ARCHIVE_PASSWORD
#error "TOVANELLE_ARCHIVE_PASSWORD must be defined by the build"
#endif
#ifndef TOVANELLE_PACKAGE_RELDIR
#define TOVANELLE_PACKAGE_RELDIR "package/"
#endif

namespace {

struct Options {
    std::string cacheDir;
    std::string archive;
    std::string writableDir;
    bool unpackOnly = false;
    bool exitAfterFirstFrame = false; // benchmarks: the time to the first frame
    bool exitAtMainMenu = false;      // benchmarks: the time to the main menu
    // Autoplay.
    int autoplayCake = 0; // a cake of the catalogue (1 to 3); 0: no autoplay
    int soakCakes = 0;    // cakes in a row, cycling through the catalogue
    bool monkey = false;
    unsigned monkeySeed = 1;
    int monkeyEvents = 2000;
    bool headless = false;
    std::string storyboardDir;
    bool memoryReport = false; // --memory-report: resident memory at each autoplay moment
    bool loseContext = false;  // --lose-context: the GL context lost and made again at each moment
    double stageLimit = 120.0;
    bool seeded = false; // --seed: the shared random generator starts from `seed`
    unsigned seed = 0;
    bool autoplay() const { return autoplayCake > 0 || soakCakes > 0 || monkey; }
};

void printUsage(FILE* out) {
    std::fprintf(out, "Usage: tovanelle [--cache DIR] [--archive FILE] [--writable DIR] [--unpack-only]\n"
                      "  --cache DIR     the cache folder the resources are unpacked into\n"
                      "                  (default: $XDG_CACHE_HOME/tovanelle or ~/.cache/tovanelle)\n"
                      "  --archive FILE  the resource archive to unpack instead of the shipped one\n"
                      "  --writable DIR  the folder for saved pictures and settings\n"
                      "  --unpack-only   unpack the archive, say what was done and exit\n"
                      "  --autoplay N    play cake N (1 to 3) from the splash to the finished cake, save it and\n"
                      "                  go home; exits 0 when the cake is done, else names where it got stuck\n"
                      "  --autoplay-soak N   play N cakes in a row (all three kinds in turn) and check memory\n"
                      "  --monkey SEED   random taps and drags (seeded) across every scene, then a whole cake\n"
                      "  --monkey-events N   how many random taps and drags (default 2000)\n"
                      "  --headless      no window and no sound; fixed 1/60 s frames as fast as possible\n"
                      "  --storyboard DIR    a picture of every stage of the (first) cake, in order\n"
                      "  --memory-report say the resident memory at each moment of the autoplay (the memory\n"
                      "                  benchmark), as it is: nothing handed back before reading\n"
                      "  --lose-context  lose the window's GL context at each moment of the autoplay and say how\n"
                      "                  long the graphics took to come back (the context-loss benchmark)\n"
                      "  --stage-limit S game seconds one stage may take before autoplay gives up (default 120)\n"
                      "  --seed N        seed the game's random numbers (the same seed places the same decoratives,\n"
                      "                  here and in the browser build)\n"
                      "  --exit-after-first-frame  say \"tovanelle: first frame shown\" once the splash is on the\n"
                      "                  screen and quit (the start-up benchmark)\n"
                      "  --exit-at-main-menu  say \"tovanelle: main menu shown\" once the main menu is on the\n"
                      "                  screen and quit (the first-start benchmark)\n"
                      "The archive password is the setting \"ArchivePassword\" (or the environment variable\n"
                      "TOVANELLE_ARCHIVE_PASSWORD); its default matches the shipped archive.\n");
}

// Returns 0 to go on, or the exit code.
int parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "tovanelle: %s needs a value\n", arg.c_str());
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (arg == "--cache") {
            if (!value(options.cacheDir)) return 2;
        } else if (arg == "--archive") {
            if (!value(options.archive)) return 2;
        } else if (arg == "--writable") {
            if (!value(options.writableDir)) return 2;
        } else if (arg == "--autoplay" || arg == "--autoplay-soak" || arg == "--monkey" || arg == "--monkey-events" ||
                   arg == "--stage-limit" || arg == "--seed") {
            std::string text;
            if (!value(text)) return 2;
            char* end = nullptr;
            const double number = std::strtod(text.c_str(), &end);
            const bool whole = end && *end == '\0' && number == static_cast<double>(static_cast<long>(number));
            if (arg == "--autoplay") {
                if (!whole || number < 1 || number > 1e9 || !isKnownCake(cakeKind(static_cast<int>(number)))) {
                    const std::vector<CakeSpec>& cakes = cakeCatalogue();
                    std::fprintf(stderr, "tovanelle: --autoplay takes the cake, %d to %d\n",
                                 cakes.empty() ? 0 : cakeNumber(cakes.front().kind),
                                 cakes.empty() ? 0 : cakeNumber(cakes.back().kind));
                    return 2;
                }
                options.autoplayCake = static_cast<int>(number);
            } else if (arg == "--stage-limit") {
                if (!end || *end != '\0' || !(number > 0)) {
                    std::fprintf(stderr, "tovanelle: --stage-limit takes a number of seconds\n");
                    return 2;
                }
                options.stageLimit = number;
            } else if (arg == "--seed") {
                if (!whole || number < 0 || number > 4294967295.0) {
                    std::fprintf(stderr, "tovanelle: --seed takes a whole number from 0 to 4294967295\n");
                    return 2;
                }
                options.seeded = true;
                options.seed = static_cast<unsigned>(number);
            } else if (!whole || number < (arg == "--monkey" ? 0 : 1) || number > 1e9) {
                std::fprintf(stderr, "tovanelle: %s takes a whole number\n", arg.c_str());
                return 2;
            } else if (arg == "--autoplay-soak") {
                options.soakCakes = static_cast<int>(number);
            } else if (arg == "--monkey") {
                options.monkey = true;
                options.monkeySeed = static_cast<unsigned>(number);
            } else {
                options.monkeyEvents = static_cast<int>(number);
            }
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--storyboard") {
            if (!value(options.storyboardDir)) return 2;
        } else if (arg == "--memory-report") {
            options.memoryReport = true;
        } else if (arg == "--lose-context") {
            options.loseContext = true;
        } else if (arg == "--unpack-only") {
            options.unpackOnly = true;
        } else if (arg == "--exit-after-first-frame") {
            options.exitAfterFirstFrame = true;
        } else if (arg == "--exit-at-main-menu") {
            options.exitAtMainMenu = true;
        } else if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return -1;
        } else {
            std::fprintf(stderr, "tovanelle: unknown option %s\n", arg.c_str());
            printUsage(stderr);
            return 2;
        }
    }
    return 0;
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// The packaged root next to the executable: the build's package/ folder (holding resources.zip).
std::string findPackageDir() {
    const std::string exe = desktop::executableDir();
    const char* candidates[] = {TOVANELLE_PACKAGE_RELDIR, "package/", "../package/", "../share/tovanelle/"};
    for (const char* candidate : candidates) {
        const std::string dir = absolute(exe + candidate);
        if (std::filesystem::exists(dir + "/resources.zip")) return dir + "/";
    }
    return {};
}

std::string archivePassword() {
    if (const char* env = std::getenv("TOVANELLE_ARCHIVE_PASSWORD"); env && *env) return env;
    keepGameSettings();
    return engine::Settings::getInstance().getStringForKey("ArchivePassword", TOVANELLE_ARCHIVE_PASSWORD);
}

double megabytes(uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// --lose-context: the window's GL context lost and made again now, then the frame drawn and finished
// in the new one; the main thread's clock and CPU time of it all, and the frame's mean brightness.
void loseContextNow(const std::string& moment) {
    engine::Director& director = engine::Director::getInstance();
    const auto start = std::chrono::steady_clock::now();
    const double cpu = threadCpuMs();
    const bool remade = engine::loseDesktopContext();
    // What the window showed is wiped first: the frame read below is the one drawn in the new context.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    director.drawCurrentFrame();
    glFinish();
    const double cpuMs = threadCpuMs() - cpu;
    const double clockMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    double brightness = 0.0;
    engine::Image frame;
    auto* view = dynamic_cast<engine::FrameView*>(director.getOpenGLView());
    if (view && view->readFrame(frame) && !frame.rgba.empty()) {
        for (size_t i = 0; i < frame.rgba.size(); i += 4)
            brightness += (frame.rgba[i] + frame.rgba[i + 1] + frame.rgba[i + 2]) / 3.0;
        brightness /= double(frame.rgba.size() / 4);
    }
    std::printf("context-loss: %s %s clock %.2f ms cpu %.2f ms brightness %.1f\n", moment.c_str(),
                remade ? "remade" : "FAILED", clockMs, cpuMs, brightness);
    std::fflush(stdout);
}

// The game playing itself: see --autoplay in the usage. Returns the exit code.
int runAutoplay(const Options& options, desktop::DesktopHostConfig config) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string writable = files.getWritablePath();
    // A run plays with every button: nothing may open a browser or a file manager, and the gallery is
    // a folder inside the writable one.
    config.spawn = [](const std::vector<std::string>& argv) {
        engine::log("autoplay: not opening %s", argv.size() > 1 ? argv[1].c_str() : "");
        return true;
    };
    if (config.picturesDir.empty()) config.picturesDir = writable + "Pictures";
    std::string storyboard = options.storyboardDir;
    if (!storyboard.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(storyboard, ec);
        if (ec) {
            std::fprintf(stderr, "tovanelle: cannot make the storyboard folder %s\n", storyboard.c_str());
            return 1;
        }
        storyboard = absolute(storyboard) + "/";
    }

    auto host = std::make_unique<desktop::DesktopHost>(config);
    host->removeLeftOverTemporaries();
    NativeInterface::setHostPort(std::move(host));
    engine::PlatformOptions platform;
    platform.audio = !options.headless;
    const bool installed = options.headless ? engine::installHeadlessPlatform(platform)
                                            : engine::installDesktopPlatform(platform);
    if (!installed) {
        std::fprintf(stderr, "tovanelle: %s\n",
                     options.headless ? "no headless GL context (EGL on Mesa)" : "could not open the game window");
        NativeInterface::setHostPort(nullptr);
        return 1;
    }
    if (options.headless) engine::AudioEngine::setBackend(nullptr); // silent

    GameApp* app = gameAppMain();
    app->initGLContextAttrs();
    int rc = 0;
    std::unique_ptr<autoplay::FrameSource> frames;
    if (options.headless) {
        frames = std::make_unique<autoplay::FixedFrames>();
        // Nobody watches a headless run: only the frames it takes pictures of are drawn. The game's
        // own pictures (snapshots, the decorated and dressed cake) are drawn as always.
        engine::Director::getInstance().setFrameDrawing(false);
    } else frames = std::make_unique<autoplay::RealTimeFrames>();
    if (!app->applicationDidFinishLaunching() || !engine::Director::getInstance().getOpenGLView()) {
        std::fprintf(stderr, "tovanelle: the game did not start\n");
        rc = 1;
    } else {
        autoplay::Player player(*frames);
        player.stageLimit = options.stageLimit;
        int shot = 0;
        bool shooting = !storyboard.empty();
        player.onMoment = [&](autoplay::Stage, const std::string& moment) {
            if (options.memoryReport) {
                // A moment that comes with a new scene comes in the frame that brought it: the scene it
                // replaced is let go at the start of the next frame. Its memory is no part of the new
                // scene's: read as it is, then once that next frame has let it go.
                engine::Director& director = engine::Director::getInstance();
                if (director.isSceneRetiring()) {
                    std::printf("memory: %s with-the-old-scene resident %.1f MB\n", moment.c_str(),
                                megabytes(autoplay::residentBytes()));
                    player.frame();
                }
                std::printf("memory: %s resident %.1f MB\n", moment.c_str(), megabytes(autoplay::residentBytes()));
                std::printf("memory: %s where: %s\n", moment.c_str(),
                            engine::describeMemory(engine::measureMemory()).c_str());
                if (std::getenv("TOVANELLE_MEMORY_TEXTURES"))
                    std::printf("%s%s", engine::Texture2D::describeLargest(12).c_str(),
                                engine::describeLargeMappings().c_str());
                std::fflush(stdout);
            }
            if (options.loseContext) loseContextNow(moment);
            if (!shooting) return;
            char name[32];
            std::snprintf(name, sizeof name, "%02d-", ++shot);
            const std::string file = storyboard + name + moment + ".png";
            if (!engine::saveScreenshot(file)) std::fprintf(stderr, "tovanelle: no picture for %s\n", file.c_str());
        };
        const std::string cakeFile = writable + "my_cake.png";
        try {
            if (options.monkey) {
                autoplay::MonkeyOptions monkey;
                monkey.seed = options.monkeySeed;
                monkey.events = options.monkeyEvents;
                const int cake = options.autoplayCake > 0 ? options.autoplayCake : 1;
                shooting = false;
                const autoplay::MonkeyReport report = autoplay::runMonkey(player, cake, monkey);
                std::printf(
                    "monkey: %d random taps and drags (seed %u) over %d of the 8 stages, %d stages played between "
                    "bursts; then cake %d finished\n",
                    report.events, monkey.seed, report.stagesSeen, report.stagesPlayed, cakeNumber(gameState().cake));
            } else if (options.soakCakes > 0) {
                // Memory after the last cake is held to memory after the first, and kind by kind (each
                // cake's own pictures stay loaded until the next cake). Under AddressSanitizer freed memory
                // is held back on purpose, so there the figures are printed but not judged.
                uint64_t first = 0, last = 0;
                std::map<int, uint64_t> firstOfKind, lastOfKind;
                const std::vector<CakeSpec>& cakes = cakeCatalogue();
                size_t start = 0;
                for (size_t c = 0; c < cakes.size(); ++c)
                    if (cakeNumber(cakes[c].kind) == options.autoplayCake) start = c;
                for (int i = 0; i < options.soakCakes; ++i) {
                    const int cake = cakeNumber(cakes[(start + static_cast<size_t>(i)) % cakes.size()].kind);
                    player.playCake(cake);
                    shooting = false;
                    // The scene the home screen replaced is freed at the start of the frame after. The menu
                    // then prepares the next scene's pictures in the background, and the cake's last picture
                    // may still be on its way to its file: measured once both are over (and the pictures
                    // uploaded), not at whatever point they have reached.
                    player.frame();
                    engine::RenderTexture::waitForPendingSaves();
                    engine::TextureCache& cache = engine::TextureCache::getInstance();
                    for (int f = 0;
                         f < 600 && (cache.getPreparedDecodesWaiting() > 0 || cache.getPreparedImagesPending() > 0); ++f)
                        player.frame();
                    for (int f = 0; f < 30; ++f) player.frame();
                    // Read as it is, as a player's game is: nothing handed back for the reading.
                    last = autoplay::residentBytes();
                    if (i == 0) first = last;
                    if (!firstOfKind[cake]) firstOfKind[cake] = last;
                    lastOfKind[cake] = last;
                    std::printf("soak: cake %d of %d (kind %d) done at %.1f s game time, resident %.1f MB\n", i + 1,
                                options.soakCakes, cake, engine::Director::getInstance().getTotalTime(),
                                megabytes(last));
                    std::fflush(stdout);
                }
                const unsigned parses = engine::SkeletonData::parseCount("confeti.json");
                std::printf("soak: %d cakes; resident %.1f MB after the first, %.1f MB after the last (%+.1f MB); "
                            "confetti parsed %u time(s)\n",
                            options.soakCakes, megabytes(first), megabytes(last), megabytes(last) - megabytes(first),
                            parses);
#if defined(__SANITIZE_ADDRESS__)
                constexpr bool judgeMemory = false;
#else
                constexpr bool judgeMemory = true;
#endif
                const double overall = megabytes(last) - megabytes(first);
                if (judgeMemory && overall > 5.0) {
                    std::fprintf(stderr,
                                 "tovanelle: soak: memory after the last cake is %.1f MB above the first "
                                 "(more than 5 MB)\n",
                                 overall);
                    rc = 1;
                }
                for (const auto& [kind, firstOne] : firstOfKind) {
                    const double growth = megabytes(lastOfKind[kind]) - megabytes(firstOne);
                    std::printf(
                        "soak: kind %d: resident %.1f MB after its first cake, %.1f MB after its last (%+.1f MB)\n",
                        kind, megabytes(firstOne), megabytes(lastOfKind[kind]), growth);
                    if (judgeMemory && growth > 5.0) {
                        std::fprintf(stderr,
                                     "tovanelle: soak: memory grew by %.1f MB over the cakes of kind %d "
                                     "(more than 5 MB)\n",
                                     growth, kind);
                        rc = 1;
                    }
                }
                if (parses != 1) {
                    std::fprintf(stderr, "tovanelle: soak: the confetti was parsed %u times\n", parses);
                    rc = 1;
                }
            } else {
                player.playCake(options.autoplayCake);
                if (options.memoryReport) {
                    // Home again, once the cake's last picture is written and the menu has played a
                    // while (what the cake-ready layer kept for its picture has gone by then).
                    engine::RenderTexture::waitForPendingSaves();
                    for (int f = 0; f < 90; ++f) player.frame();
                    std::printf("memory: main-menu-later resident %.1f MB\n", megabytes(autoplay::residentBytes()));
                    std::printf("memory: main-menu-later where: %s\n",
                                engine::describeMemory(engine::measureMemory()).c_str());
                }
            }
            if (rc == 0 && !options.soakCakes)
                std::printf("autoplay: cake finished, saved and home at %.1f s game time; %s\n",
                            engine::Director::getInstance().getTotalTime(), cakeFile.c_str());
            // What the frames cost the machine (the window benchmark reads it).
            if (auto* gl = dynamic_cast<engine::GLRenderer*>(engine::Director::getInstance().getRenderer()))
                std::printf("autoplay: %llu frames: %llu drawn (%llu of them only where they changed), %llu the "
                            "same as the one before and not drawn\n",
                            static_cast<unsigned long long>(engine::Director::getInstance().getTotalFrames()),
                            gl->framesDrawn(), gl->framesDrawnInParts(), gl->framesSkipped());
        } catch (const autoplay::Stuck& stuck) {
            std::fprintf(stderr, "tovanelle: autoplay %s\n", stuck.what());
            rc = 1;
        } catch (const autoplay::WindowClosed&) {
            std::fprintf(stderr, "tovanelle: autoplay stopped: the window was closed\n");
            rc = 1;
        }
    }
    // As at the end of the main loop: files being written are finished, then everything goes.
    engine::RenderTexture::finishPendingSaves();
    engine::Director& director = engine::Director::getInstance();
    director.reset();
    engine::TextureCache::getInstance().removeAllTextures();
    director.setOpenGLView(nullptr);
    engine::AutoreleasePool::instance().drain();
    engine::shutdownDesktopPlatform();
    NativeInterface::setHostPort(nullptr);
    GameAppOwner::destroy();
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    // A file that cannot grow (a file size limit reached) fails its write like a full disk, which every
    // writer handles, instead of killing the game half-way through it.
    std::signal(SIGXFSZ, SIG_IGN);
    Options options;
    if (const int rc = parse(argc, argv, options); rc != 0) return rc < 0 ? 0 : rc;
    // Big blocks go back to the system when freed, in play as in the soak.
    engine::returnLargeBlocksToTheSystem();
    if (options.seeded) engine::seedRandom(options.seed);

    const std::string packageDir = findPackageDir();
    desktop::DesktopHostConfig config;
    config.cacheDir = options.cacheDir.empty() ? desktop::userCacheDir() : absolute(options.cacheDir);
    config.archivePath = !options.archive.empty() ? absolute(options.archive)
                         : packageDir.empty()     ? std::string()
                                                  : packageDir + "resources.zip";
    if (!options.writableDir.empty()) {
        config.writableDir = absolute(options.writableDir) + "/";
        engine::FileUtils::getInstance().setWritablePath(config.writableDir);
    }
    if (config.cacheDir.empty()) {
        std::fprintf(stderr, "tovanelle: no cache folder (set HOME or use --cache DIR)\n");
        return 1;
    }
    // Only the game's own archive replaces an unpacked set.
    config.limits.requiredFiles = desktop::shippedResourceFiles();
    if (options.unpackOnly) {
        if (config.archivePath.empty()) {
            std::fprintf(stderr, "tovanelle: the resource archive was not found next to the executable "
                                 "(build the package, or use --archive FILE)\n");
            return 1;
        }
        const desktop::UnpackResult result = desktop::unpackResources(config.archivePath, config.cacheDir,
                                                                      archivePassword(), config.limits);
        // A refused archive fails here even when the previous set stays in use (the message says so).
        std::fprintf(result.refused() ? stderr : stdout, "%s%s\n",
                     result.refused() ? "tovanelle: unpacking failed: " : "", result.message.c_str());
        return result.refused() ? 1 : 0;
    }

    if (options.autoplay()) {
        if (!packageDir.empty()) engine::FileUtils::getInstance().setDefaultResourceRootPath(packageDir);
        return runAutoplay(options, config);
    }
    // The packaged root: the build's package folder when there is one, else the default (the
    // Resources folder of the working directory, as when playing from a source tree).
    if (!packageDir.empty()) engine::FileUtils::getInstance().setDefaultResourceRootPath(packageDir);
    // The splash's picture is read and decoded while the window opens.
    engine::TextureCache::getInstance().prepareImages(picturesOfScene(ScenePictures::Splash), true);
    if (config.archivePath.empty())
        std::fprintf(stderr, "tovanelle: no resource archive next to the executable; the packaged resources "
                             "are used as they are\n");
    auto host = std::make_unique<desktop::DesktopHost>(config);
    host->removeLeftOverTemporaries();
    desktop::DesktopHost* desktopHost = host.get();
    NativeInterface::setHostPort(std::move(host));
    engine::PlatformOptions platform;
    if (!engine::installDesktopPlatform(platform)) {
        std::fprintf(stderr, "tovanelle: could not open the game window\n");
        NativeInterface::setHostPort(nullptr);
        return 1;
    }
    GameApp* app = gameAppMain();
    // The unpack begins as soon as the splash is on the screen (the window and the first frame need
    // the cores more), and the splash's request, a second and a half later, gets its outcome.
    engine::Director::getInstance().runAfterDraw(
        [desktopHost, password = archivePassword()] { desktopHost->beginUnpacking(password); });
    if (options.exitAfterFirstFrame)
        engine::Director::getInstance().runAfterDraw([] {
            std::printf("tovanelle: first frame shown\n");
            std::fflush(stdout);
            engine::Director::getInstance().end();
        });
    if (options.exitAtMainMenu) {
        // After every frame until one has shown the main menu.
        static std::function<void()> check = [] {
            engine::Scene* scene = engine::Director::getInstance().getRunningScene();
            const bool menu = scene && !scene->getChildren().empty() &&
                              dynamic_cast<MainScreen*>(scene->getChildren().front()) != nullptr;
            if (!menu) return engine::Director::getInstance().runAfterDraw(check);
            std::printf("tovanelle: main menu shown\n");
            std::fflush(stdout);
            engine::Director::getInstance().end();
        };
        engine::Director::getInstance().runAfterDraw(check);
    }
    const int rc = engine::runMainLoop(*app);
    NativeInterface::setHostPort(nullptr); // cancels and waits for a running unpack
    GameAppOwner::destroy();
    return rc;
}
