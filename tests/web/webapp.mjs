// The browser game as a phone's web app: the server's caching and compression (and a server no
// request stops), the built site's names, icons and manifest, a second visit that downloads nothing of
// the game and an offline one that plays, a failed download of the game's own code or files (a
// message and a retry), a browser without storage, the phone turned to landscape and back, and the
// rest of the game coming down behind the menu (its music, and a wait with a progress bar for a player
// quicker than the network). Driven by playwright-core on Debian's Chromium.
//
//   node tests/web/webapp.mjs --site build-web/site
import fs from "node:fs";
import http from "node:http";
import net from "node:net";
import path from "node:path";
import zlib from "node:zlib";
import { args, checkPrerequisites, runChecks, tempFolder } from "./common.mjs";
import { phoneBrowser, probe, tapCanvas, untilStage } from "./playwright.mjs";
import { startServer } from "../../host/web/serve.mjs";

const options = args();
checkPrerequisites(options.site);
const site = options.site;
const siteFiles = fs.readdirSync(site);
const hashed = (stem, ext) => siteFiles.find(n => new RegExp(`^${stem}\\.[0-9a-f]{12}\\.${ext}$`).test(n));
const listed = file => fs.readFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), "../../host/web", file), "utf8")
  .split("\n").map(l => l.trim()).filter(l => l && !l.startsWith("#"));

function request(url, headers = {}, method = "GET") {
  return new Promise((resolve, reject) => {
    // A connection of its own each time: a kept-alive one may lead to an earlier check's server on the same port.
    const req = http.request(url, { method, headers, agent: false }, res => {
      const parts = [];
      res.on("data", d => parts.push(d));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on("error", reject);
    req.end();
  });
}

// Every request the server answers, to tell what a visit downloaded.
async function servedSite() {
  const served = [];
  const { server, url } = await startServer(site, 0);
  server.on("request", (req, res) => res.on("finish", () => served.push({ name: req.url.split("?")[0].slice(1), status: res.statusCode })));
  return { server, url, served };
}

await runChecks([
  ["the server: compressed copies, validators, names cached for good", async () => {
    const folder = tempFolder("web-serve-cache");
    const script = Buffer.from("console.log('a game');\n".repeat(200));
    fs.writeFileSync(path.join(folder, "index.html"), "<p>the page</p>");
    fs.writeFileSync(path.join(folder, "game.0123456789ab.js"), script);
    fs.writeFileSync(path.join(folder, "game.0123456789ab.js.gz"), zlib.gzipSync(script));
    const { server, url } = await startServer(folder, 0);
    try {
      const packed = await request(url + "game.0123456789ab.js", { "Accept-Encoding": "gzip, deflate, br" });
      if (packed.status !== 200 || packed.headers["content-encoding"] !== "gzip" || !zlib.gunzipSync(packed.body).equals(script))
        throw new Error(`gzip: ${packed.status} ${JSON.stringify(packed.headers)}`);
      if (!/immutable/.test(packed.headers["cache-control"]) || !/max-age=31536000/.test(packed.headers["cache-control"]))
        throw new Error(`a hashed name is not cached for good: ${packed.headers["cache-control"]}`);
      if (!/Accept-Encoding/i.test(packed.headers.vary || "")) throw new Error("no Vary: Accept-Encoding");
      const plain = await request(url + "game.0123456789ab.js", { "Accept-Encoding": "gzip;q=0, identity" });
      if (plain.headers["content-encoding"] || !plain.body.equals(script)) throw new Error("gzip sent to a browser that refused it");
      const page = await request(url);
      if (page.headers["cache-control"] !== "no-cache" || !page.headers.etag || !page.headers["last-modified"])
        throw new Error(`the page: ${JSON.stringify(page.headers)}`);
      const again = await request(url, { "If-None-Match": page.headers.etag });
      if (again.status !== 304 || again.body.length) throw new Error(`revalidated by its ETag: ${again.status}`);
      const since = await request(url, { "If-Modified-Since": page.headers["last-modified"] });
      if (since.status !== 304) throw new Error(`revalidated by its date: ${since.status}`);
    } finally {
      server.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  }],

  ["the server: a file gone while it is asked for, a dropped download or a broken request does not stop it", async () => {
    const folder = tempFolder("web-serve-race");
    fs.writeFileSync(path.join(folder, "index.html"), "<p>the page</p>");
    fs.writeFileSync(path.join(folder, "big.bin"), Buffer.alloc(8 << 20, 7));
    fs.writeFileSync(path.join(folder, "going.txt"), "soon gone");
    const { server, url } = await startServer(folder, 0);
    try {
      // A file that goes away between the server's check and its read (a rebuild while it serves):
      // the first look at it finds it, then it is gone.
      const stat = fs.statSync;
      let looked = false;
      fs.statSync = (p, ...rest) => {
        const found = stat(p, ...rest);
        if (!looked && String(p).endsWith("going.txt")) {
          looked = true;
          fs.rmSync(p, { force: true });
        }
        return found;
      };
      let gone;
      try { gone = await request(url + "going.txt"); } finally { fs.statSync = stat; }
      if (gone.status !== 404) throw new Error(`a file gone meanwhile: ${gone.status}`);
      // A download the browser drops half-way, a name that is no URL encoding, a broken request line.
      await new Promise(resolve => {
        const req = http.get(url + "big.bin", res => { res.once("data", () => { req.destroy(); setTimeout(resolve, 100); }); });
        req.on("error", () => {});
      });
      const bad = await request(url + "%E0%A4%A");
      if (bad.status !== 404) throw new Error(`a broken name: ${bad.status}`);
      await new Promise(resolve => {
        const socket = net.connect(server.address().port, "127.0.0.1", () => socket.end("GARBAGE \x00\r\n\r\n"));
        socket.on("close", resolve);
        socket.on("error", resolve);
      });
      const still = await request(url);
      if (still.status !== 200) throw new Error(`after all that the server answered ${still.status}`);
    } finally {
      server.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  }],

  ["the site: content-named files with compressed copies, the app's manifest, icons and favicon", async () => {
    for (const [stem, ext] of [["tovanelle", "wasm"], ["tovanelle", "data"], ["tovanelle", "js"], ["host", "js"], ["page", "css"],
                               ["menu", "tar"], ["music", "tar"], ["resources", "tar"]]) {
      const name = hashed(stem, ext);
      if (!name) throw new Error(`no content-named ${stem}.${ext} in ${siteFiles.join(", ")}`);
      const bytes = fs.readFileSync(path.join(site, name));
      if (!siteFiles.includes(name + ".gz") && ext !== "tar") throw new Error(`${name} has no compressed copy`);
      if (siteFiles.includes(name + ".gz") && !zlib.gunzipSync(fs.readFileSync(path.join(site, name + ".gz"))).equals(bytes))
        throw new Error(`${name}.gz is not ${name}`);
    }
    const wasm = hashed("tovanelle", "wasm");
    const packedWasm = fs.statSync(path.join(site, wasm + ".gz")).size / fs.statSync(path.join(site, wasm)).size;
    if (packedWasm > 0.5) throw new Error(`the code compresses to ${(100 * packedWasm).toFixed(0)} %`);
    const { server, url } = await startServer(site, 0);
    try {
      const index = (await request(url)).body.toString();
      for (const stem of ["host"]) if (!index.includes(hashed(stem, "js"))) throw new Error(`index.html does not name ${stem}`);
      const icon = await request(url + "favicon.ico");
      if (icon.status !== 200 || !icon.body.subarray(0, 4).equals(Buffer.from([0, 0, 1, 0]))) throw new Error(`favicon.ico: ${icon.status}`);
      if (!/rel="manifest"/.test(index)) throw new Error("the page names no manifest");
      const manifest = JSON.parse((await request(url + "manifest.webmanifest")).body.toString());
      if (manifest.theme_color !== "#f7c6d9" || manifest.display !== "fullscreen" || manifest.start_url !== "./")
        throw new Error(`manifest: ${JSON.stringify(manifest)}`);
      const sizes = manifest.icons.map(i => i.sizes);
      if (!sizes.includes("192x192") || !sizes.includes("512x512")) throw new Error(`icons: ${sizes}`);
      for (const i of manifest.icons) {
        const png = (await request(url + i.src)).body;
        const [w, h] = [png.readUInt32BE(16), png.readUInt32BE(20)];
        if (`${w}x${h}` !== i.sizes) throw new Error(`${i.src} is ${w}x${h}, the manifest says ${i.sizes}`);
      }
    } finally {
      server.close();
    }
  }],

  ["installable; a second visit downloads nothing of the game; with the network off the page starts and plays", async () => {
    const { server, url, served } = await servedSite();
    const browser = await phoneBrowser();
    try {
      const page = await browser.newPage();
      await page.goto(url);
      await untilStage(page, "main menu");
      await page.waitForFunction(() => Module.tovanelleHost.rest.ok, null, { timeout: 60000 });
      // (waitForFunction takes a promise for a true answer: the worker is asked for here in turns.)
      for (const end = Date.now() + 30000; ; await page.waitForTimeout(100)) {
        if (await page.evaluate(async () => {
          const r = await navigator.serviceWorker.getRegistration();
          return !!(r && r.active && r.active.state === "activated" && await caches.match("index.html"));
        })) break;
        if (Date.now() > end) throw new Error("the service worker was never activated with its copy of the page");
      }
      // Installable as an app: Chromium's own judgement of the manifest, the icons and the worker.
      const cdp = await browser.newCDPSession(page);
      const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
      if (installabilityErrors.length) throw new Error(`not installable: ${JSON.stringify(installabilityErrors)}`);
      const first = served.filter(r => r.status === 200).map(r => r.name);
      for (const stem of ["tovanelle", "menu", "music", "resources"])
        if (!first.some(n => n.startsWith(stem + "."))) throw new Error(`the first visit did not download ${stem}: ${first}`);
      await page.close();

      served.length = 0;
      const second = await browser.newPage();
      await second.goto(url);
      await untilStage(second, "main menu");
      await second.waitForTimeout(500);
      const again = served.filter(r => r.status !== 304 && /\.[0-9a-f]{12}\./.test(r.name));
      if (again.length) throw new Error(`the second visit downloaded ${again.map(r => r.name).join(", ")} again`);
      // The page itself from the worker's copy: the server never asked for it, not even for a 304.
      const page2 = served.filter(r => r.name === "" || r.name === "index.html");
      if (page2.length) throw new Error(`the second visit's page came from the server (${page2.map(r => r.status).join(", ")}), not from the service worker`);
      await second.close();

      await browser.setOffline(true);
      const offline = await browser.newPage();
      await offline.goto(url);
      const menu = await untilStage(offline, "main menu");
      await tapCanvas(offline, menu.nodes.play.x, menu.nodes.play.y);
      await untilStage(offline, "cake selection");
    } finally {
      await browser.close();
      server.close();
    }
  }],

  ["a failed download of the game's code or files shows a message and a retry, and the retry starts the game", async () => {
    for (const [what, pattern] of [["code", /\/tovanelle\.[0-9a-f]{12}\.wasm$/], ["files", /\/tovanelle\.[0-9a-f]{12}\.data$/]]) {
      const { server, url } = await servedSite();
      const browser = await phoneBrowser();
      try {
        const page = await browser.newPage();
        let failures = 1;
        await page.route(pattern, route => (failures-- > 0 ? route.abort("connectionfailed") : route.continue()));
        await page.goto(url);
        await page.waitForSelector("#retry:not([hidden])", { timeout: 30000 });
        const text = await page.textContent("#loading-text");
        if (!/did not download/.test(text)) throw new Error(`the ${what}: the page said ${text}`);
        if (!(await page.isVisible("#loading .card"))) throw new Error(`the ${what}: no message card`);
        await page.click("#retry");
        await untilStage(page, "main menu");
      } finally {
        await browser.close();
        server.close();
      }
    }
  }],

  ["the code sent by a host as anything but application/wasm is compiled once it has come, and the game starts", async () => {
    const { server, url } = await servedSite();
    const browser = await phoneBrowser();
    try {
      const page = await browser.newPage();
      let sent = 0;
      await page.route(/\/tovanelle\.[0-9a-f]{12}\.wasm$/, async route => {
        const response = await route.fetch();
        const headers = { ...response.headers(), "content-type": "application/octet-stream" };
        delete headers["content-encoding"];
        delete headers["content-length"];
        sent++;
        await route.fulfill({ status: 200, headers, body: await response.body() });
      });
      await page.goto(url);
      await untilStage(page, "main menu");
      if (!sent) throw new Error("the code was not asked for");
    } finally {
      await browser.close();
      server.close();
    }
  }],

  ["the rest of the game failing to download: the waiting player gets a message and a retry", async () => {
    const { server, url } = await servedSite();
    const browser = await phoneBrowser();
    try {
      const page = await browser.newPage();
      let failures = 2; // in the background, then again when the player waits for it
      await page.route(/\/resources\.[0-9a-f]{12}\.tar$/, route => (failures-- > 0 ? route.abort("connectionfailed") : route.continue()));
      await page.goto(url);
      const menu = await untilStage(page, "main menu");
      await page.waitForFunction(() => Module.tovanelleHost.rest.failed, null, { timeout: 30000 });
      await tapCanvas(page, menu.nodes.play.x, menu.nodes.play.y);
      await page.waitForSelector("#retry:not([hidden])", { timeout: 30000 });
      if (!/did not download/.test(await page.textContent("#loading-text"))) throw new Error("no word of the failure");
      if ((await probe(page)).stage === "cake selection") throw new Error("the selection came without its files");
      await page.click("#retry");
      await untilStage(page, "cake selection", 60);
      await page.waitForSelector("#loading", { state: "hidden", timeout: 10000 });
    } finally {
      await browser.close();
      server.close();
    }
  }],

  ["without the browser's storage the game plays and keeps nothing", async () => {
    const { server, url } = await servedSite();
    const browser = await phoneBrowser();
    try {
      const page = await browser.newPage();
      await page.addInitScript(() => { Object.defineProperty(window, "indexedDB", { value: undefined, configurable: true }); });
      const errors = [];
      page.on("pageerror", e => errors.push(e.message));
      await page.goto(url);
      const menu = await untilStage(page, "main menu");
      await tapCanvas(page, menu.nodes.play.x, menu.nodes.play.y);
      await untilStage(page, "cake selection");
      const log = await page.evaluate(() => Module.tovanelleLog.join("\n"));
      if (!/keeps no files/.test(log)) throw new Error("no word that nothing is kept");
      if (errors.length) throw new Error(`the page threw: ${errors.join("; ")}`);
    } finally {
      await browser.close();
      server.close();
    }
  }],

  ["turned to landscape the game keeps its portrait shape in a frame; turned back it is whole again", async () => {
    const { server, url } = await servedSite();
    const browser = await phoneBrowser();
    try {
      const page = await browser.newPage();
      await page.goto(url);
      const upright = (await untilStage(page, "main menu")).nodes.play;
      await page.setViewportSize({ width: 844, height: 390 });
      await page.waitForTimeout(300);
      const canvas = await page.evaluate(() => { const r = document.getElementById("canvas").getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; });
      if (Math.abs(canvas.w / canvas.h - 390 / 844) > 0.01 || canvas.h > 390.5 || canvas.x < 0 || canvas.x + canvas.w > 844.5)
        throw new Error(`the game in landscape: ${JSON.stringify(canvas)}`);
      const turned = (await probe(page)).nodes.play;
      const scale = 390 / 844;
      // 122 x 82 CSS px upright: the same shape, smaller (squeezed, it was 264 x 38).
      for (const [got, want] of [[turned.width, upright.width * scale], [turned.height, upright.height * scale]])
        if (Math.abs(got - want) > 1.5) throw new Error(`the play button turned: ${turned.width} x ${turned.height}, expected ${upright.width * scale} x ${upright.height * scale}`);
      const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      if (background !== "rgb(43, 26, 34)") throw new Error(`the frame's colour: ${background}`);
      await page.setViewportSize({ width: 390, height: 844 });
      await page.waitForTimeout(300);
      const back = (await probe(page)).nodes.play;
      if (Math.abs(back.width - upright.width) > 1 || Math.abs(back.height - upright.height) > 1 || Math.abs(back.x - upright.x) > 1)
        throw new Error(`turned back: ${JSON.stringify(back)} against ${JSON.stringify(upright)}`);
      // Played in landscape, the touch lands on the button in its frame.
      await page.setViewportSize({ width: 844, height: 390 });
      await page.waitForTimeout(300);
      const play = (await probe(page)).nodes.play;
      await tapCanvas(page, play.x, play.y);
      await untilStage(page, "cake selection");
    } finally {
      await browser.close();
      server.close();
    }
  }],

  ["the menu needs only its own files; its music comes next; a player quicker than the rest waits with a bar", async () => {
    const { server, url } = await servedSite();
    const browser = await phoneBrowser();
    try {
      const page = await browser.newPage();
      let release;
      const held = new Promise(r => { release = r; });
      await page.route(/\/resources\.[0-9a-f]{12}\.tar$/, async route => { await held; await route.continue(); });
      let releaseMusic;
      const musicHeld = new Promise(r => { releaseMusic = r; });
      await page.route(/\/music\.[0-9a-f]{12}\.tar$/, async route => { await musicHeld; await route.continue(); });
      await page.goto(url);
      const menu = await untilStage(page, "main menu");
      // The first touch lets the page sound, before the music's bundle is there; the music starts
      // when it comes.
      await tapCanvas(page, 20, 20);
      await page.waitForFunction(() => Module.tovanelleAudio.log.some(e => e.kind === "unlocked"), null, { timeout: 10000 });
      await page.waitForTimeout(300);
      if (await page.evaluate(() => Module.tovanelleAudio.log.some(e => e.kind === "music-started")))
        throw new Error("music started before its file was there");
      releaseMusic();
      await page.waitForFunction(() => Module.tovanelleAudio.log.some(e => e.kind === "music-started" && /Music_HBD\.mp3$/.test(e.file)),
                                 null, { timeout: 30000 });
      const cached = await page.evaluate(() => Module.FS.readdir("/cache").filter(n => n !== "." && n !== "..").sort());
      const expected = [...listed("menu_files.txt"), ...listed("music_files.txt")].sort();
      if (JSON.stringify(cached) !== JSON.stringify(expected)) throw new Error(`before the rest: ${cached}`);
      // (The music was asked for before its bundle came, on purpose: the only file allowed to be missed.)
      const music = listed("music_files.txt");
      const missingArt = (await page.evaluate(() => Module.tovanelleLog))
        .filter(l => /not found|cannot/.test(l) && !music.some(m => l.includes(m) || /cannot play Music/.test(l)));
      if (missingArt.length) throw new Error(`the menu missed files: ${missingArt.join("; ")}`);

      await tapCanvas(page, menu.nodes.play.x, menu.nodes.play.y);
      await page.waitForFunction(() => Module.tovanelleHost.rest.waiting, null, { timeout: 10000 });
      await page.waitForSelector("#loading:not([hidden]) #bar", { timeout: 10000 });
      if (!/Bringing the kitchen in/.test(await page.textContent("#loading-text"))) throw new Error("no progress over the wait");
      await page.waitForTimeout(500);
      if ((await probe(page)).stage === "cake selection") throw new Error("the selection came without its files");
      release();
      await untilStage(page, "cake selection", 60);
      await page.waitForSelector("#loading", { state: "hidden", timeout: 10000 });
      const missingLater = (await page.evaluate(() => Module.tovanelleLog)).filter(l => /not found/.test(l) && !music.some(m => l.includes(m)));
      if (missingLater.length) throw new Error(`the selection missed files: ${missingLater.join("; ")}`);
    } finally {
      await browser.close();
      server.close();
    }
  }],
]);
