// The page's side of the browser host (see host/web/WebHost.h): the URL's settings for the game, the
// first download with its progress, the game's writable folder kept in the browser's storage
// (IndexedDB), the resource bundle's download when the splash asks for it, saving and sharing
// pictures, links and message boxes. Tests read Module.tovanelleLog, .tovanelleAudio and .tovanelleHost.
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const args = [];
  // ?autoplay=N&seed=S&pace=real&stage-limit=T
  if (params.has("autoplay")) args.push("--autoplay", params.get("autoplay"));
  if (params.has("seed")) args.push("--seed", params.get("seed"));
  if (params.has("stage-limit")) args.push("--stage-limit", params.get("stage-limit"));
  if (params.get("pace") === "real") args.push("--real-time");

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

  const host = {
    offers: [],   // pictures saved or shared: {mode, name, bytes, how}
    links: [],    // links opened
    messages: [], // message boxes shown
    bundle: null, // the resource bundle's download: {url, bytes, total, done, ok, message}
    autoplay: null,
    synced: 0,
    startupFiles: [],

    downloadBundle(url) {
      const state = {url, bytes: 0, total: 0, done: false, ok: false, message: ""};
      host.bundle = state;
      loading.classList.add("over-game");
      progress("Bringing the kitchen in...", null);
      fetch(url, {cache: "no-cache"}).then(async response => {
        if (!response.ok) throw new Error("the server answered " + response.status);
        state.total = Number(response.headers.get("Content-Length")) || 0;
        const reader = response.body.getReader();
        const parts = [];
        for (;;) {
          const {done, value} = await reader.read();
          if (done) break;
          parts.push(value);
          state.bytes += value.length;
          if (state.total) progress("Bringing the kitchen in... " + Math.floor(100 * state.bytes / state.total) + "%",
                                    Math.min(1, state.bytes / state.total));
        }
        if (state.total && state.bytes !== state.total) throw new Error("the download stopped early");
        const ptr = Module._malloc(state.bytes || 1);
        if (!ptr) throw new Error("not enough memory");
        let at = ptr;
        for (const part of parts) { Module.HEAPU8.set(part, at); at += part.length; }
        progress("Bringing the kitchen in... 100%", 1);
        Module._tovanelleBundleArrived(ptr, state.bytes);
        Module._free(ptr);
      }).catch(error => {
        state.done = true;
        state.message = String(error && error.message || error);
        line("err", "tovanelle: the resources did not download: " + state.message);
        failed("The game's pictures and sounds did not download (" + state.message + ").", () => host.downloadBundle(url));
      });
    },

    // From the game, once the bundle is unpacked (or refused).
    bundleDone(ok, message) {
      const state = host.bundle || {};
      state.done = true;
      state.ok = ok;
      state.message = message;
      if (ok) loading.hidden = true;
      else failed("The game's pictures and sounds could not be opened (" + message + ").", () => host.downloadBundle(state.url));
    },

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

  window.Module = {
    arguments: args,
    canvas: $("canvas"),
    tovanelleHost: host,
    tovanelleLog: log,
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
      FS.mount(Module.IDBFS, {}, WRITABLE);
      FS.mkdir("/cache");
      Module.addRunDependency("writable");
      FS.syncfs(true, error => {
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
      if (!host.bundle) loading.hidden = true;
    },
    onAbort(what) { failed("The game stopped: " + what + ". Reload the page to start it again."); },
  };

  // Whatever the game wrote last goes to storage before the page is gone.
  addEventListener("pagehide", () => { if (Module.FS) syncWritable(); });
  document.addEventListener("visibilitychange", () => { if (document.hidden && Module.FS) syncWritable(); });
  progress("Loading the game...", null);
})();
