// The browser game as a phone's web app on a slow network: Chromium (Debian's, driven by
// playwright-core) as a phone (390 x 844, device scale 3, touch) with the DevTools protocol's network
// emulation (Network.emulateNetworkConditions: 1.6 Mbps down, 750 kbps up, 150 ms latency), on the
// site as scripts/play.sh --web serves it. Each run is a fresh browser profile:
//
//   first visit    from the address to the main menu taking touches       goal: median within 8 s
//   second visit   the same, the page opened again in the same profile, served by the service worker
//                  with the slow network behind it                        goal: median within 2 s, and
//                  no byte of the game's files from the network (304s of the page itself allowed)
//   offline        the network off, the page opened again: the main menu, then a whole cake played
//                  (?autoplay=1), every file from the service worker       goal: every run
//
// Prints each run's figures and the medians; exits 1 when a goal is missed.
//
//   node bench/web_visits.mjs [--site build-web/site] [--runs 3] [--port 8970]
//   taskset -c 0,1 node bench/web_visits.mjs ...    (two cores: Chromium's processes inherit them)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { startServer } from "../host/web/serve.mjs";

const argv = process.argv.slice(2);
const option = (name, fallback) => (argv.indexOf(`--${name}`) >= 0 ? argv[argv.indexOf(`--${name}`) + 1] : fallback);
const site = option("site", "build-web/site"), runs = Number(option("runs", "3")), port = Number(option("port", "8970"));
const GOAL_FIRST = 8, GOAL_SECOND = 2;
const SLOW = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
const median = values => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

export const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";
export const CHROMIUM_ARGS = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio",
                              "--disable-background-networking", "--disable-component-update", "--no-first-run",
                              ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [])];

// Network use of one visit, from the protocol: bytes over the wire and the files that came from it.
function watchNetwork(cdp) {
  const seen = { bytes: 0, fromNetwork: [], requests: new Map() };
  cdp.on("Network.responseReceived", e => {
    const r = e.response;
    seen.requests.set(e.requestId, { url: r.url, status: r.status, cached: r.fromDiskCache || r.fromServiceWorker || r.fromPrefetchCache });
  });
  cdp.on("Network.loadingFinished", e => {
    const r = seen.requests.get(e.requestId);
    if (!r || r.cached) return;
    seen.bytes += e.encodedDataLength;
    if (r.status !== 304) seen.fromNetwork.push(`${path.basename(new URL(r.url).pathname) || "/"} (${r.status}, ${e.encodedDataLength} B)`);
  });
  return seen;
}

// Waits for an async check in the page. (playwright-core's waitForFunction does not wait for a
// promise: it takes the promise itself for a true answer, so it would not wait at all.)
async function until(page, check, seconds) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await new Promise(r => setTimeout(r, 100)))
    if (await page.evaluate(check)) return true;
  return false;
}

async function untilMenu(page, seconds) {
  await page.waitForFunction(() => {
    const host = window.Module && Module.tovanelleHost;
    if (!host || !host.running) return false;
    const seen = host.probe();
    return seen.stage === "main menu"; // on the screen, as the desktop's --exit-at-main-menu has it
  }, null, { timeout: seconds * 1000, polling: 25 });
}

// Chromium sends a page's navigation past its service worker while DevTools emulates the network for
// that page (Network.emulateNetworkConditions or ...ByRule on the page's target, as playwright-core's
// CDP session or our own client would set it; the offline switch alike), so the page of a second visit
// would come over the slow network, which a phone's browser never does. Once the service worker is
// there, the slow network is set on the worker's own target instead: the page is served by the worker
// as on a phone, and whatever the worker asks of the network is as slow as the first visit's.
// (playwright-core's CDP sessions speak only to pages, so the worker is reached through the browser's
// session and Target.sendMessageToTarget.)
async function slowWorker(context, network) {
  const cdp = await context.browser().newBrowserCDPSession();
  const { targetInfos } = await cdp.send("Target.getTargets");
  const workers = targetInfos.filter(t => t.type === "service_worker");
  let id = 0;
  const answers = new Map();
  cdp.on("Target.receivedMessageFromTarget", e => {
    const message = JSON.parse(e.message);
    if (answers.has(message.id)) answers.get(message.id)(message);
  });
  for (const worker of workers) {
    const { sessionId } = await cdp.send("Target.attachToTarget", { targetId: worker.targetId, flatten: false });
    for (const [method, params] of [["Network.enable", {}], ["Network.emulateNetworkConditions", network]]) {
      const answered = new Promise(resolve => answers.set(id + 1, resolve));
      await cdp.send("Target.sendMessageToTarget", { sessionId, message: JSON.stringify({ id: ++id, method, params }) });
      const answer = await answered; // in force before the page is opened
      if (answer.error) throw new Error(`${method} on the service worker: ${answer.error.message}`);
    }
  }
  return workers.length;
}

async function visit(context, url, network, throughWorker = false) {
  const page = await context.newPage();
  // No DevTools session of ours on the page served by the worker (see slowWorker).
  const cdp = throughWorker ? null : await context.newCDPSession(page);
  if (cdp) await cdp.send("Network.enable");
  if (cdp && network) await cdp.send("Network.emulateNetworkConditions", network);
  const seen = cdp ? watchNetwork(cdp) : { bytes: 0, fromNetwork: [], requests: new Map() };
  const start = Date.now();
  page.startedAt = start;
  await page.goto(url, { waitUntil: "commit" });
  await untilMenu(page, 120);
  const seconds = (Date.now() - start) / 1000;
  const started = await page.evaluate(() => Module.tovanelleHost.startedAt / 1000);
  // The network as slow as ever behind the worker: a file it does not keep takes the round trip.
  const roundTrip = await page.evaluate(async () => {
    const t = performance.now();
    await fetch("not-kept-" + Date.now()).catch(() => {});
    return (performance.now() - t) / 1000;
  });
  if (process.env.MARKS) console.log(JSON.stringify(await page.evaluate(() => {
    const n = performance.getEntriesByType("navigation")[0];
    const r = performance.getEntriesByType("resource").map(e => [e.name.split("/").pop().slice(0, 12), Math.round(e.startTime), Math.round(e.responseEnd)]);
    return {marks: Module.tovanelleHost.marks, nav: [n.workerStart, n.fetchStart, n.responseStart, n.responseEnd, n.domInteractive], r};
  })));
  return { page, cdp, seconds, started, seen, roundTrip, startedAt: start };
}

const rows = [];
let missed = false;
const { server, url } = await startServer(site, port);
// What the server sent, request by request: the truth about "downloaded again".
let served = [];
server.prependListener("request", (req, res) => {
  let length = 0;
  const writeHead = res.writeHead;
  res.writeHead = (status, headers) => { length = Number((headers && headers["Content-Length"]) || 0); return writeHead.call(res, status, headers); };
  res.on("finish", () => served.push({ name: decodeURIComponent(req.url.split("?")[0]), status: res.statusCode, bytes: length, at: Date.now(), by: req.headers["service-worker"] || req.headers["sec-fetch-dest"] }));
});
try {
  for (let run = 1; run <= runs; run++) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tovanelle-visits-"));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS,
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
    });
    try {
      const first = await visit(context, url, SLOW);
      // The rest of the game comes down while the player is on the menu; then the offline copy.
      await first.page.waitForFunction(() => Module.tovanelleHost.rest.ok, null, { timeout: 180000 });
      const worker = await until(first.page, async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        // Activated, and its copy of the page kept (the worker's install puts it there last of all).
        return !!(registration && registration.active && registration.active.state === "activated" &&
                  await caches.match("index.html"));
      }, 60);
      const restSeconds = (Date.now() - first.seconds * 1000 - 0) / 1000;
      await first.page.close();

      served = [];
      const slowWorkers = await slowWorker(context, SLOW);
      const second = await visit(context, url, SLOW, true);
      // The page from the worker: the server never asked for it (Chromium leaves workerStart at 0 here).
      if (process.env.MARKS) console.log(JSON.stringify(served.map(r => [r.name, r.status, r.at - second.startedAt, r.by])));
      const servedByWorker = !served.some(r => r.name === "/" || r.name === "/index.html");
      await second.page.waitForTimeout(1000); // and whatever the page asks for just after
      await second.page.close();
      // Nothing of the game again: at most a 304 for the page's own revalidated files.
      // The game is its content-named files (code, packaged files, bundles, page script and style); the
      // page's own small unhashed files (index.html, sw.js, the icons) may be revalidated or fetched.
      const again = served.filter(r => r.status !== 304 && /\.[0-9a-f]{12}\./.test(r.name));
      const shell = served.filter(r => r.status !== 304 && !/\.[0-9a-f]{12}\./.test(r.name));

      await context.setOffline(true);
      const offline = await visit(context, url, null);
      await offline.page.goto(url + "?autoplay=1&seed=7", { waitUntil: "commit" });
      const cake = await offline.page.waitForFunction(() => window.Module && Module.tovanelleHost && Module.tovanelleHost.autoplay,
                                                      null, { timeout: 300000, polling: 100 }).then(h => h.jsonValue(), e => ({ ok: false, message: String(e) }));
      await offline.page.close();
      const row = {
        first: first.seconds, firstBytes: first.seen.bytes, second: second.seconds,
        secondBytes: again.reduce((n, r) => n + r.bytes, 0), secondFiles: again.map(r => `${r.name} (${r.status}, ${r.bytes} B)`),
        revalidated: served.filter(r => r.status === 304).length, shell: shell.map(r => r.name), worker, servedByWorker, slowWorkers, roundTrip: second.roundTrip, offlineMenu: offline.seconds, offlineCake: cake.ok, offlineMessage: cake.message,
      };
      void restSeconds;
      rows.push(row);
      console.log(`run ${run}: first visit ${row.first.toFixed(2)} s (${(row.firstBytes / 1e6).toFixed(2)} MB over the wire in all), ` +
                  `second ${row.second.toFixed(2)} s (the game running at ${second.started.toFixed(2)} s; the page ${row.servedByWorker ? "from the service worker" : "NOT from the service worker"}, the network behind it ${row.roundTrip.toFixed(2)} s a round trip) (${row.secondBytes} B of the game's files sent again${row.secondFiles.length ? ": " + row.secondFiles.join(", ") : ""}; ${row.revalidated} answered 304${row.shell.length ? "; the page's own: " + row.shell.join(", ") : ""}), ` +
                  `offline: menu ${row.offlineMenu.toFixed(2)} s, cake ${row.offlineCake ? "played" : "FAILED (" + row.offlineMessage + ")"}` +
                  `${worker ? "" : " (no service worker)"}`);
    } finally {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }
} finally {
  server.close();
}

const firstMedian = median(rows.map(r => r.first)), secondMedian = median(rows.map(r => r.second));
console.log(`first visit at 1.6 Mbps, 150 ms: main menu in ${firstMedian.toFixed(2)} s (median of ${rows.length}; goal ${GOAL_FIRST} s)`);
console.log(`second visit: main menu in ${secondMedian.toFixed(2)} s (median; goal ${GOAL_SECOND} s), ` +
            `files sent again: ${rows.reduce((n, r) => n + r.secondFiles.length, 0)}`);
console.log(`offline: ${rows.filter(r => r.offlineCake).length} of ${rows.length} runs played a whole cake with the network off`);
if (firstMedian > GOAL_FIRST) { console.log("MISSED: the first visit's goal"); missed = true; }
if (secondMedian > GOAL_SECOND) { console.log("MISSED: the second visit's goal"); missed = true; }
if (rows.some(r => r.secondFiles.length)) { console.log("MISSED: the second visit downloaded game files again"); missed = true; }
// The second visit counts only as a phone has it: the page from the worker, the network still slow.
if (rows.some(r => !r.servedByWorker || !r.slowWorkers || r.roundTrip < SLOW.latency / 1000)) {
  console.log("MISSED: the second visit was not measured through the service worker on the slow network"); missed = true;
}
if (rows.some(r => !r.offlineCake || !r.worker)) { console.log("MISSED: offline play"); missed = true; }
process.exit(missed ? 1 : 0);
