// The page's side of the browser host (see host/web/WebHost.h): the URL's settings for the game, the
// game's code and packaged files downloaded with their progress (and a retry), the game's writable
// folder kept in the browser's storage (IndexedDB, when there is one), the resource bundles (the
// menu's when the splash asks, then its music and the rest in the background), the game's portrait
// frame on a turned phone, the offline copy (sw.js), saving and sharing pictures, links and message
// boxes. Tests read Module.tovanelleLog, .tovanelleAudio and .tovanelleHost.
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const args = [];
  // ?autoplay=N&seed=S&pace=real&stage-limit=T&storyboard
  if (params.has("autoplay")) args.push("--autoplay", params.get("autoplay"));
  if (params.has("seed")) args.push("--seed", params.get("seed"));
  if (params.has("stage-limit")) args.push("--stage-limit", params.get("stage-limit"));
  if (params.get("pace") === "real") args.push("--real-time");
  if (params.has("storyboard")) args.push("--storyboard");

  // The site's files by their hashed names and sizes (index.html names them; see finish_site.py).
  const files = Object.assign({game: "tovanelle.js", wasm: "tovanelle.wasm", data: "tovanelle.data", menu: "menu.tar",
                               resources: "resources.tar", sizes: {}}, window.tovanelleFiles || {});
  const $ = id => document.getElementById(id);
  const loading = $("loading"), text = $("loading-text"), bar = $("bar"), fill = $("bar-fill"), retry = $("retry");

  function progress(message, fraction) {
    loading.hidden = false;
    text.textContent = message;
    if (fraction === null) {
      bar.classList.add("waiting");
      fill.style.width = "";
    } else {
      bar.classList.remove("waiting");
      fill.style.width = Math.round(fraction * 100) + "%";
      bar.setAttribute("aria-valuenow", String(Math.round(fraction * 100)));
    }
  }

  function failed(message, again) {
    progress(message, 0);
    retry.hidden = !again;
    retry.onclick = () => { retry.hidden = true; again(); };
  }

  // Reads a response whole (or only counts it, `keep` false), telling `onBytes` how far it is. The
  // server may send it compressed: the bytes counted are the file's own, measured against its size as
  // the build wrote it down.
  async function readBytes(response, url, onBytes, keep = true) {
    // Sent as it is, the response says its own length; compressed, the build's table says the file's.
    const sent = response.headers.get("Content-Encoding") ? 0 : Number(response.headers.get("Content-Length")) || 0;
    const expected = sent || files.sizes[url] || 0;
    const reader = response.body.getReader();
    const parts = [];
    let bytes = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      if (keep) parts.push(value);
      bytes += value.length;
      if (onBytes) onBytes(bytes, expected);
    }
    if (expected && bytes !== expected) throw new Error("the download stopped early");
    if (!keep) return null;
    const whole = new Uint8Array(bytes);
    let at = 0;
    for (const part of parts) { whole.set(part, at); at += part.length; }
    return whole;
  }

  // Downloads `url` whole.
  async function fetchBytes(url, onBytes) {
    const response = await fetch(url);
    if (!response.ok) throw new Error("the server answered " + response.status);
    return readBytes(response, url, onBytes);
  }

  // Downloads the game's code and compiles it while it comes down: the browser's compiler reads the
  // response as it streams (and may keep what it compiled for the next visit), the bar counts a copy
  // of the same bytes. A host that sends the code as anything but application/wasm gets it compiled
  // once it is all here.
  async function compileCode(url, onBytes) {
    const response = await fetch(url);
    if (!response.ok) throw new Error("the server answered " + response.status);
    const type = (response.headers.get("Content-Type") || "").split(";")[0].trim().toLowerCase();
    if (typeof WebAssembly.compileStreaming !== "function" || type !== "application/wasm")
      return WebAssembly.compile(await readBytes(response, url, onBytes));
    const counted = readBytes(response.clone(), url, onBytes, false);
    const [module] = await Promise.all([WebAssembly.compileStreaming(response), counted]);
    return module;
  }

  // The game keeps the shape the page had when it started (the design is chosen by it): turned the
  // other way, the phone shows the whole game in a frame of the page's colour; turned back, it fills
  // the page again.
  const canvas = $("canvas");
  const shape = innerWidth > 0 && innerHeight > 0 ? innerWidth / innerHeight : 390 / 844;
  function fitFrame() {
    const W = document.documentElement.clientWidth || innerWidth, H = document.documentElement.clientHeight || innerHeight;
    let w = W, h = W / shape;
    if (h > H) { h = H; w = H * shape; }
    canvas.style.width = w + "px";
    canvas.style.height = h + "px";
    canvas.style.left = (W - w) / 2 + "px";
    canvas.style.top = (H - h) / 2 + "px";
  }
  fitFrame();
  addEventListener("resize", fitFrame);

  const log = [];
  function line(kind, text) {
    log.push(text);
    if (log.length > 20000) log.shift();
    (kind === "err" ? console.warn : console.log)(text);
  }

  // The game's writable folder lives in IndexedDB: loaded before the game starts, written back a
  // moment after the game changes a file there (settings, pictures), and when the page goes away.
  const WRITABLE = "/writable";
  let syncTimer = 0, syncing = false, syncAgain = false;
  function syncWritable() {
    if (!storage) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, error => {
      syncing = false;
      if (error) line("err", "tovanelle: the browser's storage refused the game's files: " + error);
      host.synced += 1;
      if (syncAgain) { syncAgain = false; syncWritable(); }
    });
  }
  function writableChanged(path) {
    if (!path || !path.startsWith(WRITABLE + "/")) return;
    clearTimeout(syncTimer);
    syncTimer = setTimeout(syncWritable, 300);
  }

  function stamp() {
    const d = new Date(), two = n => String(n).padStart(2, "0");
    return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + "-" + two(d.getHours()) +
           two(d.getMinutes()) + two(d.getSeconds());
  }

  function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // The music the game asked for before its file was there starts once the file has come.
  function musicArrived() {
    const audio = Module.tovanelleAudio;
    if (!audio || !audio.music || audio.music.source) return;
    const name = audio.music.path.split("/").pop();
    try { Module.FS.stat("/cache/" + name); } catch (e) { return; }
    audio.music.path = "/cache/" + name;
    audio.record({kind: "music-arrived", file: audio.music.path});
    if (audio.unlocked && !audio.pausedByPage) audio.startMusic(audio.music);
  }

  let menuDownload = null;
  const menuWatchers = [];
  function startMenuDownload() {
    menuDownload = fetchBytes(files.menu, (bytes, total) => { for (const w of menuWatchers) w(bytes, total); });
    menuDownload.catch(() => {}); // seen by whoever waits for it
  }
  // Copies downloaded bytes into the game's memory for one of its exported functions.
  function handTo(bytes, into) {
    const ptr = Module._malloc(bytes.length || 1);
    if (!ptr) throw new Error("not enough memory");
    Module.HEAPU8.set(bytes, ptr);
    try { into(ptr, bytes.length); } finally { Module._free(ptr); }
  }

  // Installed as an app and playable offline: the service worker keeps this version's files. It is
  // registered once every file has come down (they are then in the browser's cache, and its copy
  // downloads nothing a second time).
  function keepForOffline() {
    if (!("serviceWorker" in navigator) || !/^https?:$/.test(location.protocol) || host.worker) return;
    host.worker = "registering";
    navigator.serviceWorker.register("sw.js").then(() => { host.worker = "registered"; }, error => {
      host.worker = "refused";
      line("err", "tovanelle: no offline copy (" + (error && error.message || error) + ")");
    });
  }

  const host = {
    offers: [],   // pictures saved or shared: {mode, name, bytes, how}
    links: [],    // links opened
    messages: [], // message boxes shown
    bundle: null, // the resource bundle's download: {url, bytes, total, done, ok, message}
    autoplay: null,
    synced: 0,
    marks: {script: performance.now()}, // when the page's steps happened (performance.now(), ms)
    startupFiles: [],

    // The splash asks for the resources: the menu's bundle (fetched since the game's own files came
    // down), then the rest of the game in the background while the player is on the menu.
    downloadBundle() {
      host.marks.asked = performance.now();
      const state = {url: files.menu, bytes: 0, total: files.sizes[files.menu] || 0, done: false, ok: false, message: ""};
      host.bundle = state;
      loading.classList.add("over-game");
      progress("Bringing the kitchen in...", null);
      const showing = (bytes, total) => {
        state.bytes = bytes;
        if (total) {
          state.total = total;
          progress("Bringing the kitchen in... " + Math.floor(100 * bytes / total) + "%", Math.min(1, bytes / total));
        }
      };
      menuWatchers.length = 0;
      menuWatchers.push(showing);
      if (!menuDownload) startMenuDownload();
      const watching = menuDownload;
      watching.then(bytes => {
        progress("Bringing the kitchen in... 100%", 1);
        state.bytes = bytes.length;
        handTo(bytes, Module._tovanelleBundleArrived);
      }).catch(error => {
        if (menuDownload === watching) menuDownload = null;
        state.done = true;
        state.message = String(error && error.message || error);
        line("err", "tovanelle: the resources did not download: " + state.message);
        failed("The game's pictures and sounds did not download (" + state.message + ").", () => host.downloadBundle());
      });
    },

    // From the game, once the bundle is unpacked (or refused).
    bundleDone(ok, message) {
      host.marks.unpacked = performance.now();
      const state = host.bundle || {};
      state.done = true;
      state.ok = ok;
      state.message = message;
      if (ok) {
        loading.hidden = true;
        host.downloadRest();
      } else {
        menuDownload = null; // the retry downloads it again
        failed("The game's pictures and sounds could not be opened (" + message + ").", () => host.downloadBundle());
      }
    },

    // The rest of the game's files, while the player is on the menu and the selection. The game asks
    // for them again (restWanted) when it reaches a scene that needs them before they are there.
    rest: {bytes: 0, total: 0, done: false, ok: false, failed: false, message: "", waiting: false, next: 0},
    downloadRest() {
      const rest = host.rest;
      if (rest.ok || rest.running) return;
      // In turn: the menu's music (the menu plays it as soon as it is there), then everything else.
      const queue = [files.music, files.resources].filter(Boolean);
      const name = queue[rest.next || 0];
      if (!name) return;
      const last = (rest.next || 0) === queue.length - 1;
      rest.running = true;
      rest.failed = false;
      fetchBytes(name, (bytes, total) => {
        if (!last) return;
        rest.bytes = bytes;
        rest.total = total;
        if (rest.waiting && total) progress("Bringing the kitchen in... " + Math.floor(100 * bytes / total) + "%", Math.min(1, bytes / total));
      }).then(bytes => {
        rest.running = false;
        handTo(bytes, (ptr, size) => Module._tovanelleRestArrived(ptr, size, last ? 1 : 0));
      }).catch(error => {
        rest.running = false;
        rest.failed = true;
        rest.message = String(error && error.message || error);
        line("err", "tovanelle: the rest of the game did not download: " + rest.message);
        if (rest.waiting) failed("The kitchen's pictures and sounds did not download (" + rest.message + ").", () => host.restWanted());
        else setTimeout(() => { if (!rest.running && !rest.ok && !rest.waiting) host.downloadRest(); }, 5000);
      });
    },
    restWanted() {
      const rest = host.rest;
      rest.waiting = true;
      loading.classList.add("over-game");
      retry.hidden = true;
      progress("Bringing the kitchen in..." + (rest.total ? " " + Math.floor(100 * rest.bytes / rest.total) + "%" : ""),
               rest.total ? rest.bytes / rest.total : null);
      if (rest.failed || !rest.running) host.downloadRest();
    },
    restDone(ok, message, last) {
      const rest = host.rest;
      if (!last && ok) {
        rest.next = (rest.next || 0) + 1;
        musicArrived();
        host.downloadRest();
        return;
      }
      rest.done = true;
      rest.ok = ok;
      rest.message = message;
      if (ok) {
        if (rest.waiting) loading.hidden = true;
        rest.waiting = false;
        keepForOffline();
      } else if (rest.waiting) failed("The kitchen's pictures and sounds could not be opened (" + message + ").", () => host.restWanted());
    },

    // From the game, as each scene is built (its analytics name): the first is the main menu.
    screen: null,
    screenShown(name) {
      if (!host.screen) host.marks.menu = performance.now();
      host.screen = name;
    },

    // From the game once the splash is up.
    gameStarted() { host.marks.splash = performance.now(); },

    // Save: the picture as a download. Share: the browser's share sheet, or a download without one.
    offerPicture(path, mode) {
      let bytes;
      try { bytes = Module.FS.readFile(path); } catch (e) {
        line("err", "tovanelle: no picture at " + path);
        return;
      }
      const name = "Tovanelle-" + stamp() + ".jpg";
      const blob = new Blob([bytes], {type: "image/jpeg"});
      const offer = {mode, name, bytes: bytes.length, how: "download"};
      host.offers.push(offer);
      if (mode === "share" && navigator.share && navigator.canShare) {
        const file = new File([blob], name, {type: "image/jpeg"});
        if (navigator.canShare({files: [file]})) {
          offer.how = "share";
          navigator.share({files: [file], title: "Tovanelle"}).catch(error => {
            if (error && error.name === "AbortError") return; // the player closed the sheet
            offer.how = "download";
            download(blob, name);
          });
          return;
        }
      }
      download(blob, name);
    },

    openLink(url) {
      // The game's links are web links by now (host/common/StoreLinks); anything else stays shut.
      if (!/^https:\/\/[^\/\s]/i.test(url)) {
        line("err", "tovanelle: link not opened: " + url);
        return;
      }
      host.links.push(url);
      window.open(url, "_blank", "noopener,noreferrer");
    },

    messageBox(title, textOf) {
      host.messages.push({title, text: textOf});
      $("message-title").textContent = title;
      $("message-text").textContent = textOf;
      $("message").hidden = false;
      $("message-ok").onclick = () => { $("message").hidden = true; };
    },

    // The running game as the tests see it (host/web/PageProbe.cpp).
    probe() {
      if (!host.running) return {stage: "loading", inputOn: false, nodes: {}};
      return JSON.parse(Module.UTF8ToString(Module._tovanelleProbe()));
    },
    running: false,

    autoplayDone(result) {
      host.autoplay = result;
      line(result.ok ? "out" : "err", "autoplay: " + result.message);
    },
  };

  // Browsers without storage (IndexedDB missing or refused, as in some private windows): the game
  // plays and keeps nothing.
  let storage = true;
  try { storage = !!window.indexedDB; } catch (e) { storage = false; }
  host.storage = storage;

  // The game's own files: its code and its packaged files, downloaded by the page (one bar for both,
  // a message and a retry if either fails). The game's script comes alongside (preloaded) and runs
  // as soon as the packaged files are here, while the code may still be compiling; the game is made
  // (instantiated) from the compiled code when its script asks for it. A download that has come is
  // kept for the retry of the other.
  const preloaded = {};
  const game = {module: null, data: null, scriptAdded: false, asked: null, instantiating: false};
  let attempt = 0;
  if (files.game) {
    const early = document.createElement("link");
    early.rel = "preload";
    early.as = "script";
    early.href = files.game;
    document.head.appendChild(early);
  }

  // Takes the next step the files that have come allow.
  function advance() {
    if (game.data && !game.scriptAdded) {
      game.scriptAdded = true;
      preloaded.data = game.data.buffer;
      const script = document.createElement("script");
      script.src = files.game;
      script.onerror = () => {
        script.remove();
        game.scriptAdded = false;
        failed("The game did not download (its script is missing).", loadGame);
      };
      document.body.appendChild(script);
    }
    if (game.module && game.data && !host.marks.downloaded) {
      host.marks.downloaded = performance.now();
      progress("Loading the game... 100%", 1);
      if (!menuDownload) startMenuDownload(); // while the game starts and the splash shows
    }
    if (game.module && game.asked && !game.instantiating) {
      game.instantiating = true;
      const {imports, receive} = game.asked, module = game.module;
      WebAssembly.instantiate(module, imports).then(instance => {
        host.marks.instantiated = performance.now();
        receive(instance, module);
      }, error => {
        const message = String(error && error.message || error);
        line("err", "tovanelle: the game could not start: " + message);
        failed("The game could not start (" + message + "). Reload the page to try again.");
      });
    }
  }

  function loadGame() {
    const mine = ++attempt; // a failed attempt's other download says nothing more
    const names = [files.wasm, files.data];
    const sizes = names.map(n => files.sizes[n] || 0);
    const got = [game.module ? sizes[0] : 0, game.data ? sizes[1] : 0];
    const total = sizes[0] + sizes[1];
    const show = () => {
      if (mine !== attempt || !total) return;
      const done = Math.min(got[0], sizes[0]) + Math.min(got[1], sizes[1]);
      progress("Loading the game... " + Math.floor(100 * done / total) + "%", Math.min(1, done / total));
    };
    progress("Loading the game...", total ? 0 : null);
    show();
    retry.hidden = true;
    const gone = error => {
      if (mine !== attempt) return;
      attempt++;
      const message = String(error && error.message || error);
      line("err", "tovanelle: the game did not download: " + message);
      failed("The game did not download (" + message + ").", loadGame);
    };
    if (!game.module) {
      compileCode(files.wasm, bytes => { got[0] = bytes; show(); }).then(module => {
        host.marks.compiled = performance.now();
        game.module = module;
        advance();
      }).catch(gone);
    }
    if (!game.data) {
      fetchBytes(files.data, bytes => { got[1] = bytes; show(); }).then(data => {
        host.marks.data = performance.now();
        game.data = data;
        advance();
      }).catch(gone);
    }
    advance();
  }

  window.Module = {
    arguments: args,
    canvas: $("canvas"),
    tovanelleHost: host,
    tovanelleLog: log,
    locateFile: name => name === "tovanelle.wasm" ? files.wasm : name === "tovanelle.data" ? files.data : name,
    getPreloadedPackage: () => { const data = preloaded.data; preloaded.data = null; game.data = true; return data; },
    // The game's code, compiled by the page while it came down (loadGame).
    instantiateWasm(imports, receive) {
      game.asked = {imports, receive};
      advance();
      return {};
    },
    print: text => line("out", text),
    printErr: text => line("err", text),
    setStatus(status) {
      // Emscripten's own download of the game and its packaged files: "Downloading data... (3/7)".
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(status || "");
      if (m) progress("Loading the game...", Number(m[1]) / Math.max(1, Number(m[2])));
      else if (status) progress(status, null);
    },
    preRun: [() => {
      const FS = Module.FS;
      FS.mkdir(WRITABLE);
      FS.mkdir("/cache");
      if (!storage) {
        line("err", "tovanelle: this browser keeps no files (no IndexedDB): the game plays and keeps nothing");
        return;
      }
      FS.mount(Module.IDBFS, {}, WRITABLE);
      Module.addRunDependency("writable");
      FS.syncfs(true, error => {
        host.marks.storage = performance.now();
        if (error) line("err", "tovanelle: the browser's storage could not be read: " + error);
        try { host.startupFiles = FS.readdir(WRITABLE).filter(n => n !== "." && n !== ".."); } catch (e) {}
        Module.removeRunDependency("writable");
      });
      // The game writes a file under a temporary name and renames it into place, and removes files:
      // either is a change to keep.
      const rename = FS.rename, unlink = FS.unlink;
      FS.rename = (from, to) => { const r = rename(from, to); writableChanged(FS.lookupPath(to).path); return r; };
      FS.unlink = path => { const r = unlink(path); writableChanged(path); return r; };
    }],
    onRuntimeInitialized() {
      host.running = true;
      host.startedAt = performance.now();
      if (!host.bundle) loading.hidden = true;
    },
    onAbort(what) { failed("The game stopped: " + what + ". Reload the page to start it again."); },
  };

  // Whatever the game wrote last goes to storage before the page is gone.
  addEventListener("pagehide", () => { if (Module.FS) syncWritable(); });
  document.addEventListener("visibilitychange", () => { if (document.hidden && Module.FS) syncWritable(); });
  loadGame();
})();
