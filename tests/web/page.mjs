// The browser host's jobs on the page: the resource bundle's download with its progress bar, a failed
// or damaged download (a message and a retry; the splash keeps waiting, nothing half-written), the
// settings kept in the browser's storage across a reload, pictures offered as downloads or to the
// share sheet, links in a new tab (and only web links), the game pausing while the page is hidden, and
// the server keeping to its folder, and no trace of the desktop archive's password in the page.
//
//   node tests/web/page.mjs --site build-web/site [--password-file build/assets/archive_password.txt]
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { args, checkPrerequisites, probe, readPageFile, runChecks, tempFolder, withPage } from "./common.mjs";
import { startServer } from "../../host/web/serve.mjs";

const options = args();
checkPrerequisites(options.site);
const sleep = ms => new Promise(r => setTimeout(r, ms));

// The number the grown-ups' gate writes in words ("four thousand, two hundred and seven" -> 4207).
function numberFromWords(words) {
  const ones = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
                "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"];
  const tens = ["twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"];
  let total = 0, part = 0;
  for (const w of words.replace(/[,-]/g, " ").split(/\s+/).filter(Boolean)) {
    if (w === "and") continue;
    else if (ones.includes(w)) part += ones.indexOf(w);
    else if (tens.includes(w)) part += 20 + 10 * tens.indexOf(w);
    else if (w === "hundred") part *= 100;
    else if (w === "thousand") { total += part * 1000; part = 0; }
    else throw new Error(`the gate asks ${JSON.stringify(words)}`);
  }
  return total + part;
}

async function untilStage(page, stage, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const seen = await probe(page);
    if (seen.stage === stage && seen.inputOn) return seen;
    if (Date.now() > end) throw new Error(`waited ${seconds} s for the ${stage}; the page shows ${seen.stage}`);
    await sleep(50);
  }
}

// Answers the page's requests for the bundle through the protocol: `answer(count)` gives the body, an
// error reason, or null to let the request through.
async function interceptBundle(page, answer) {
  let count = 0;
  page.browser.on(async message => {
    if (message.sessionId !== page.sessionId || message.method !== "Fetch.requestPaused") return;
    const { requestId } = message.params;
    const reply = answer(++count);
    if (reply === null) await page.send("Fetch.continueRequest", { requestId });
    else if (typeof reply === "string") await page.send("Fetch.failRequest", { requestId, errorReason: reply });
    else await page.send("Fetch.fulfillRequest", { requestId, responseCode: 200, body: reply.toString("base64"),
                                                   responseHeaders: [{ name: "Content-Length", value: String(reply.length) }] });
  });
  await page.send("Fetch.enable", { patterns: [{ urlPattern: "*/menu.*.tar*" }] });
}

function get(url, method = "GET") {
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method }, res => { res.resume(); res.on("end", () => resolve(res.statusCode)); });
    req.on("error", reject);
    req.end();
  });
}

await runChecks([
  ["the bundle comes down with a progress bar, then the main menu", async () => {
    await withPage(options.site, {}, async (page, base) => {
      // About 2.5 s for the bundle: long enough to see the bar move.
      await page.send("Network.enable");
      await page.send("Network.emulateNetworkConditions", { offline: false, latency: 20, downloadThroughput: 3 << 20, uploadThroughput: 1 << 20 });
      await page.goto(base);
      const widths = new Set();
      const end = Date.now() + 60000;
      for (;;) {
        const state = await page.evaluate(`({bundle: window.Module && Module.tovanelleHost && Module.tovanelleHost.bundle,
          shown: !document.getElementById("loading").hidden, width: document.getElementById("bar-fill").style.width,
          text: document.getElementById("loading-text").textContent,
          now: performance.now(),
          code: performance.getEntriesByType("resource").some(e => /\.wasm$/.test(new URL(e.name).pathname) && e.responseEnd > 0)})`);
        // The first bar is the game's code and its packaged files together: full only once both are here.
        // The browser may list a finished download a little after its last byte, so the code's entry is
        // looked for again and judged by when its last byte came, not by when it was listed.
        if (state.shown && state.width === "100%" && /Loading the game/.test(state.text) && !state.code) {
          const listed = `performance.getEntriesByType("resource").some(e =>
            /\.wasm$/.test(new URL(e.name).pathname) && e.responseEnd > 0)`;
          for (const until = Date.now() + 5000; !(await page.evaluate(listed)) && Date.now() < until;) await sleep(30);
          const arrived = await page.evaluate(`performance.getEntriesByType("resource").some(e =>
            /\.wasm$/.test(new URL(e.name).pathname) && e.responseEnd > 0 && e.responseEnd <= ${state.now} + 50)`);
          if (!arrived) throw new Error("the bar was full while the game's code was still on its way");
        }
        // One bar for the game's code and files, then the menu's files over the splash.
        if (state.shown && /%$/.test(state.width) && state.width !== "0%") widths.add(state.width);
        if (state.bundle && state.bundle.done) break;
        if (Date.now() > end) throw new Error("the bundle never finished");
        await sleep(30);
      }
      const bundle = await page.evaluate("Module.tovanelleHost.bundle");
      if (!bundle.ok || bundle.bytes !== bundle.total || !bundle.total) throw new Error(`the bundle: ${JSON.stringify(bundle)}`);
      const partial = [...widths].filter(w => w !== "100%");
      if (partial.length < 2) throw new Error(`the bar did not move: ${[...widths].join(", ")}`);
      await untilStage(page, "main menu");
      if (!(await page.evaluate(`document.getElementById("loading").hidden`))) throw new Error("the bar stayed after the download");
    });
  }],

  ["a failed download offers a retry; a damaged bundle is refused whole and the splash waits", async () => {
    await withPage(options.site, {}, async (page, base) => {
      // First a network failure, then a bundle whose second entry climbs out of the cache folder,
      // then the real bundle.
      const real = fs.readFileSync(path.join(options.site, fs.readdirSync(options.site).find(n => /^menu\.[0-9a-f]{12}\.tar$/.test(n))));
      const firstSize = parseInt(real.subarray(124, 136).toString("latin1").replace(/\0.*$/, ""), 8);
      const damaged = Buffer.from(real.subarray(0, 512 + Math.ceil(firstSize / 512) * 512)); // the first entry, whole
      const header = Buffer.alloc(512);
      header.write("../escaped.png", 0);
      header.write("0000644\0", 100); header.write("0000000\0", 108); header.write("0000000\0", 116);
      header.write("00000000004\0", 124); header.write("00000000000\0", 136); header[156] = "0".charCodeAt(0);
      header.write("ustar\0" + "00", 257);
      header.fill(" ", 148, 156);
      let sum = 0;
      for (const b of header) sum += b;
      header.write(sum.toString(8).padStart(6, "0") + "\0 ", 148);
      const hostile = Buffer.concat([damaged.subarray(0, damaged.length), header, Buffer.alloc(512), Buffer.alloc(1024)]);
      await interceptBundle(page, n => (n === 1 ? "ConnectionFailed" : n === 2 ? hostile : null));
      await page.goto(base);
      await page.waitFor(`!document.getElementById("retry").hidden`, "the retry button", 30);
      const text = await page.evaluate(`document.getElementById("loading-text").textContent`);
      if (!/did not download/.test(text)) throw new Error(`the page said: ${text}`);
      if ((await probe(page)).stage !== "splash") throw new Error("the splash did not keep waiting");
      await page.evaluate(`document.getElementById("retry").click()`);
      await page.waitFor(`Module.tovanelleHost.bundle.done && !Module.tovanelleHost.bundle.ok`, "the damaged bundle's answer", 30);
      const refused = await page.evaluate("Module.tovanelleHost.bundle.message");
      if (!/not a plain relative path/.test(refused)) throw new Error(`the damaged bundle: ${refused}`);
      const files = await page.evaluate(`Module.FS.readdir("/cache").filter(n => n !== "." && n !== "..")`);
      if (files.length) throw new Error(`a refused bundle left files: ${files.slice(0, 5).join(", ")}`);
      if (await page.evaluate(`(() => { try { Module.FS.stat("/escaped.png"); return true; } catch (e) { return false; } })()`))
        throw new Error("the hostile entry was written outside the cache");
      // The wait is what is checked: half a second in which the splash must not move on.
      await sleep(500);
      if ((await probe(page)).stage !== "splash") throw new Error("the splash moved on without its resources");
      await page.evaluate(`document.getElementById("retry").click()`);
      await untilStage(page, "main menu");
    });
  }],

  ["the settings outlive a reload (the browser's storage)", async () => {
    await withPage(options.site, {}, async (page, base) => {
      await page.goto(base);
      await untilStage(page, "main menu");
      const first = await page.evaluate("Module.tovanelleHost.startupFiles");
      if (first.includes("settings.json")) throw new Error("a fresh profile already had settings");
      await page.waitFor("Module.tovanelleHost.synced > 0", "the settings to reach storage", 10);
      await page.goto(base);
      await untilStage(page, "main menu");
      const again = await page.evaluate("Module.tovanelleHost.startupFiles");
      if (!again.includes("settings.json")) throw new Error(`after the reload the storage held ${JSON.stringify(again)}`);
      const settings = JSON.parse((await readPageFile(page, "/writable/settings.json")).toString("utf8"));
      if (settings.IasAppLoadeFirstTime !== true) throw new Error(`settings after the reload: ${JSON.stringify(settings)}`);
    });
  }],

  ["save and share offer the picture; links open in a new tab, and only web links", async () => {
    const downloads = tempFolder("web-downloads");
    await withPage(options.site, { downloads }, async (page, base) => {
      // The page's window.open, recorded.
      await page.send("Page.addScriptToEvaluateOnNewDocument", { source:
        "window.__opened = []; window.open = (url, target, features) => { window.__opened.push({url, target, features}); return null; };" });
      await page.goto(base);
      const menu = await untilStage(page, "main menu");
      // The main menu's more-games button, by touch: the grown-ups' gate comes first, and nothing
      // opens until a grown-up types the number it asks for; then the store link becomes the store's
      // web page.
      await page.touchStart(menu.nodes.more.x, menu.nodes.more.y, 3);
      await sleep(60);
      await page.touchEnd();
      await page.waitFor("Module.tovanelleHost.probe().gate !== undefined", "the grown-ups' gate", 10);
      // The wait is what is checked: half a second with the gate up, in which nothing may open.
      await sleep(500);
      if ((await page.evaluate("window.__opened.length")) !== 0) throw new Error("the link opened before the grown-ups' gate");
      const gate = (await probe(page)).gate;
      for (const digit of String(numberFromWords(gate.question))) {
        const key = gate.keys[digit];
        await page.touchStart(key.x, key.y, 3);
        await sleep(60);
        await page.touchEnd();
        await sleep(60);
      }
      await page.waitFor("window.__opened.length > 0", "the more-games link", 10);
      const opened = await page.evaluate("window.__opened");
      if (opened[0].url !== "https://play.google.com/store/search?q=pub:Quorvane&c=apps" || opened[0].target !== "_blank" ||
          !/noopener/.test(opened[0].features))
        throw new Error(`the more-games button opened ${JSON.stringify(opened)}`);
      await page.evaluate(`Module.tovanelleHost.openLink("javascript:alert(1)")`);
      if ((await page.evaluate("window.__opened.length")) !== 1) throw new Error("a javascript: link was opened");

      // A picture in the writable folder, offered as the game offers it.
      await page.evaluate(`Module.FS.writeFile("/writable/my_image.jpg", new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 1, 2, 3, 0xff, 0xd9]))`);
      await page.evaluate(`Module.tovanelleHost.offerPicture("/writable/my_image.jpg", "save")`);
      // This browser has no share sheet (Chromium on Linux): sharing falls back to a download.
      await page.evaluate(`Module.tovanelleHost.offerPicture("/writable/my_image.jpg", "share")`);
      const offers = await page.evaluate("Module.tovanelleHost.offers");
      if (offers.length !== 2 || offers.some(o => o.how !== "download" || !/^Tovanelle-\d{8}-\d{6}\.jpg$/.test(o.name)))
        throw new Error(`offers: ${JSON.stringify(offers)}`);
      for (let i = 0; i < 50 && fs.readdirSync(downloads).filter(n => n.endsWith(".jpg")).length < 1; i++) await sleep(100);
      const files = fs.readdirSync(downloads).filter(n => n.endsWith(".jpg"));
      if (!files.length || fs.statSync(path.join(downloads, files[0])).size !== 9) throw new Error(`downloaded: ${files}`);
      // With a share sheet, sharing hands it the picture as a file.
      await page.evaluate(`navigator.canShare = () => true; navigator.share = data => { window.__shared = data.files.map(f => [f.name, f.size, f.type]); return Promise.resolve(); }`);
      await page.evaluate(`Module.tovanelleHost.offerPicture("/writable/my_image.jpg", "share")`);
      const shared = await page.evaluate("window.__shared");
      if (!shared || shared.length !== 1 || shared[0][1] !== 9 || shared[0][2] !== "image/jpeg") throw new Error(`shared: ${JSON.stringify(shared)}`);
    });
    fs.rmSync(downloads, { recursive: true, force: true });
  }],

  ["a hidden page pauses the game and its sound; shown again, it goes on", async () => {
    await withPage(options.site, {}, async (page, base) => {
      await page.goto(base);
      await untilStage(page, "main menu");
      const setHidden = hidden => page.evaluate(`(() => {
        Object.defineProperty(document, "hidden", {configurable: true, get: () => ${hidden}});
        Object.defineProperty(document, "visibilityState", {configurable: true, get: () => "${hidden ? "hidden" : "visible"}"});
        document.dispatchEvent(new Event("visibilitychange"));
      })()`);
      await setHidden(true);
      const t0 = (await probe(page)).gameTime;
      // The wait is what is checked: 0.7 s hidden, in which the game's clock must not move.
      await sleep(700);
      const t1 = (await probe(page)).gameTime;
      if (t1 !== t0) throw new Error(`the game went on while hidden (${t0} to ${t1} s)`);
      await setHidden(false);
      let t2 = (await probe(page)).gameTime;
      for (const until = Date.now() + 10000; !(t2 > t1 + 0.2) && Date.now() < until; t2 = (await probe(page)).gameTime)
        await sleep(50);
      if (!(t2 > t1 + 0.2)) throw new Error(`the game did not go on when shown again (${t1} to ${t2} s)`);
      const kinds = (await page.evaluate("Module.tovanelleAudio.log")).map(e => e.kind);
      if (!kinds.includes("paused") || kinds.indexOf("resumed") < kinds.indexOf("paused")) throw new Error(`audio: ${kinds.join(", ")}`);
    });
  }],

  ["no file of the page holds the resource archive's password", async () => {
    if (!options["password-file"]) throw new Error("no --password-file to check against");
    const password = fs.readFileSync(options["password-file"], "utf8").trim();
    if (password.length < 8) throw new Error("the password file is empty");
    for (const name of fs.readdirSync(options.site)) {
      const bytes = fs.readFileSync(path.join(options.site, name));
      if (bytes.includes(Buffer.from(password))) throw new Error(`${name} holds the archive's password`);
    }
  }],

  ["the server answers only for files inside its folder", async () => {
    const site = tempFolder("web-serve");
    fs.writeFileSync(path.join(site, "index.html"), "<p>hi</p>");
    const outside = tempFolder("web-outside");
    fs.writeFileSync(path.join(outside, "secret.txt"), "no");
    fs.symlinkSync(path.join(outside, "secret.txt"), path.join(site, "link.txt"));
    const { server, url } = await startServer(site, 0);
    try {
      const cases = [["", 200], ["index.html", 200], ["link.txt", 404], ["../" + path.basename(outside) + "/secret.txt", 404],
                     ["%2e%2e/%2e%2e/etc/passwd", 404], ["..%2f..%2fetc%2fpasswd", 404], ["%00", 404], ["missing.js", 404]];
      for (const [name, status] of cases) {
        const got = await get(url + name);
        if (got !== status) throw new Error(`${name}: ${got}, expected ${status}`);
      }
      if ((await get(url, "POST")) !== 405) throw new Error("a POST was answered");
      if (server.address().address !== "127.0.0.1") throw new Error(`listening on ${server.address().address}`);
    } finally {
      server.close();
      fs.rmSync(site, { recursive: true, force: true });
      fs.rmSync(outside, { recursive: true, force: true });
    }
  }],
]);
