// A new version of the site reaches a player who has the old one kept for offline play: the visit
// after the deploy still opens the kept version (from the service worker, whole, even though the old
// files are gone from the server) and brings the new one in; the visit after that opens the new one.
// Driven by the project's own DevTools client, under which the service worker controls the page as
// it does in a phone's browser (under playwright-core it does not while the network is on).
//
//   node tests/web/update.mjs --site build-web/site
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { Browser } from "./cdp.mjs";
import { args, checkPrerequisites, probe, runChecks, tempFolder } from "./common.mjs";
import { startServer } from "../../host/web/serve.mjs";

const options = args();
checkPrerequisites(options.site);

async function untilMenu(page) {
  await page.waitFor(`window.Module && Module.tovanelleHost && Module.tovanelleHost.running &&
                      Module.tovanelleHost.probe().stage === "main menu"`, "the main menu", 60);
}

// Version B of the site in `live`: the page's script renamed for new content (a marker in it), the
// old one removed as a deploy would, index.html and sw.js naming the new one. Gives the name of the
// cache the new version keeps its files in.
function deployVersionB(live) {
  const old = fs.readdirSync(live).find(n => /^host\.[0-9a-f]{12}\.js$/.test(n));
  const text = fs.readFileSync(path.join(live, old), "utf8") + "\nwindow.tovanelleVersion = \"B\";\n";
  const name = `host.${crypto.createHash("sha256").update(text).digest("hex").slice(0, 12)}.js`;
  fs.writeFileSync(path.join(live, name), text);
  for (const f of [old, old + ".gz", "index.html.gz", "sw.js.gz"]) fs.rmSync(path.join(live, f), { force: true });
  let version = null;
  for (const f of ["index.html", "sw.js"]) {
    let body = fs.readFileSync(path.join(live, f), "utf8").split(old).join(name);
    if (f === "sw.js") body = body.replace(/const VERSION = "([0-9a-f]+)"/, (_, v) => `const VERSION = "${version = v + "-next"}"`);
    fs.writeFileSync(path.join(live, f), body);
  }
  if (!version) throw new Error("sw.js names no version");
  return `tovanelle-${version}`;
}

// What the page and its service worker hold, said when a visit opened the wrong version.
async function whatIsKept(page) {
  return page.evaluate(`(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return JSON.stringify({caches: await caches.keys(), scripts: [...document.scripts].map(s => s.src).filter(Boolean),
                           controlled: !!navigator.serviceWorker.controller,
                           active: r && r.active && r.active.state, waiting: !!(r && r.waiting), installing: !!(r && r.installing)});
  })()`);
}

await runChecks([["an update is kept at one visit and opened at the next; the kept version stays whole", async () => {
  const live = tempFolder("web-update");
  fs.cpSync(options.site, live, { recursive: true });
  const { server, url } = await startServer(live, 0);
  const browser = await Browser.launch();
  try {
    const first = await browser.newPage();
    await first.goto(url);
    await untilMenu(first);
    await first.waitFor("Module.tovanelleHost.rest.ok", "the rest of the game", 60);
    await first.waitFor(`navigator.serviceWorker.getRegistration().then(r => !!(r && r.active && r.active.state === "activated"))`,
                        "the offline copy", 60);

    const kept = deployVersionB(live);
    const second = await browser.newPage();
    await second.goto(url);
    await untilMenu(second);
    if (await second.evaluate("window.tovanelleVersion === 'B'")) throw new Error("the visit after the deploy opened the new version at once");
    if (!(await second.evaluate("!!navigator.serviceWorker.controller"))) throw new Error("the kept version did not open from the offline copy");
    // The old version plays on: the selection's files come from its kept copy.
    const menu = await probe(second);
    await second.touchStart(menu.nodes.play.x, menu.nodes.play.y, 3);
    await new Promise(r => setTimeout(r, 60));
    await second.touchEnd();
    await second.waitFor(`Module.tovanelleHost.probe().stage === "cake selection"`, "the cake selection", 60);
    // Meanwhile the new version is kept and has taken over (the old one's files gone).
    await second.waitFor(`Promise.all([caches.keys(), navigator.serviceWorker.getRegistration()]).then(([k, r]) =>
                            k.length === 1 && k[0] === ${JSON.stringify(kept)} &&
                            !!(r && r.active && r.active.state === "activated" && !r.waiting && !r.installing))`,
                         "the new version kept, the old one gone", 60);

    const third = await browser.newPage();
    await third.goto(url);
    await untilMenu(third);
    if (!(await third.evaluate("window.tovanelleVersion === 'B'"))) throw new Error(`the next visit still opened the old version: ${await whatIsKept(third)}`);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(live, { recursive: true, force: true });
  }
}]]);
