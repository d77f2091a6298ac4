// The scenes as a player sees them: the browser's autoplay of a cake at a fixed seed takes a picture
// of every stage (?storyboard), as the desktop launcher's --storyboard does, on a page whose frame is
// the desktop's headless window (384 x 512 CSS px at device scale 2: 768 x 1024, touch). Every
// picture is compared with the desktop's of the same name within compare_pictures.py's "screen"
// tolerances: a wrong picture in the bundle (the oven's open door drawn for its closed one), a
// missing file or a moved item shows up here. The rest of the game's files are held back until the
// main menu's picture is taken, so the menu is drawn from the menu's own bundle, and the player then
// meets the wait for the rest.
//
//   node tests/web/storyboard.mjs --site build-web/site --launcher build/host/desktop/tovanelle \
//     --gl-probe build/tests/harness/gl_probe [--cake 1] [--keep DIR] [--plant wrong-door]
//
// --plant wrong-door: the same run on a copy of the site whose bundle has the oven's open door drawn
// for its closed one; the check then holds that the comparison fails, on the oven's picture.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { args, checkPrerequisites, missing, runChecks, tempFolder } from "./common.mjs";
import { phoneBrowser } from "./playwright.mjs";
import { startServer } from "../../host/web/serve.mjs";

const options = args();
const cake = Number(options.cake || 1);
const seed = options.seed || "20240";
checkPrerequisites(options.site);
if (!options.launcher || !fs.existsSync(options.launcher)) missing(`the desktop launcher ${options.launcher} is not built`);
const glProbe = spawnSync(options["gl-probe"], [], { encoding: "utf8" });
if (glProbe.error) throw new Error(`the GL probe ${options["gl-probe"]} did not run: ${glProbe.error.message}`);
if (glProbe.status !== 0) missing(glProbe.stdout.trim());
const work = options.keep || tempFolder(`web-storyboard${cake}`);
const planted = options.plant === "wrong-door";
if (options.plant && !planted) throw new Error(`no such fault to plant: ${options.plant}`);

// A copy of the site with cm_oven_closed.png replaced by cm_oven_open.png in its bundle (the size
// the page expects written in again).
function plantWrongDoor(site) {
  const copy = path.join(work, "planted-site");
  fs.cpSync(site, copy, { recursive: true });
  const bundle = fs.readdirSync(copy).find(n => /^resources\.[0-9a-f]{12}\.tar$/.test(n));
  const script = `
import io, os, sys, tarfile
path = sys.argv[1]
src = tarfile.open(path)
entries = [(m, src.extractfile(m).read()) for m in src.getmembers()]
files = dict((m.name, d) for m, d in entries)
out = io.BytesIO()
with tarfile.open(fileobj=out, mode="w", format=tarfile.USTAR_FORMAT) as tar:
    for m, d in entries:
        d = files["cm_oven_open.png"] if m.name == "cm_oven_closed.png" else d
        info = tarfile.TarInfo(m.name); info.size = len(d); info.mtime = 0; info.mode = 0o644
        tar.addfile(info, io.BytesIO(d))
open(path, "wb").write(out.getvalue())
print(len(out.getvalue()))
`;
  const run = spawnSync("/usr/bin/python3", ["-c", script, path.join(copy, bundle)], { encoding: "utf8" });
  if (run.status !== 0) throw new Error(`planting: ${run.stderr}`);
  fs.rmSync(path.join(copy, bundle + ".gz"), { force: true });
  fs.rmSync(path.join(copy, "index.html.gz"), { force: true });
  const index = path.join(copy, "index.html");
  fs.writeFileSync(index, fs.readFileSync(index, "utf8").replace(new RegExp(`"${bundle.replace(/\./g, "\\.")}": \\d+`), `"${bundle}": ${run.stdout.trim()}`));
  return copy;
}
const here = path.dirname(new URL(import.meta.url).pathname);

await runChecks([[planted ? `a bundle with the oven's open door for its closed one fails the storyboard of cake ${cake}`
                          : `the storyboard of cake ${cake} in the browser matches the desktop's`, async () => {
  const site = planted ? plantWrongDoor(options.site) : options.site;
  const desktop = path.join(work, "desktop"), browserDir = path.join(work, "browser");
  fs.mkdirSync(browserDir, { recursive: true });
  const run = spawnSync(options.launcher, ["--cache", path.join(work, "cache"), "--writable", path.join(work, "writable"),
                                           "--autoplay", String(cake), "--headless", "--seed", seed, "--storyboard", desktop],
                        { encoding: "utf8" });
  if (run.status !== 0) throw new Error(`the desktop autoplay failed: ${run.stdout.slice(-2000)}${run.stderr.slice(-2000)}`);

  const { server, url } = await startServer(site, 0);
  const browser = await phoneBrowser({ viewport: { width: 384, height: 512 }, deviceScaleFactor: 2 });
  try {
    const page = await browser.newPage();
    let release;
    const held = new Promise(r => { release = r; });
    await page.route(/\/resources\.[0-9a-f]{12}\.tar$/, async route => { await held; await route.continue(); });
    await page.goto(`${url}?autoplay=${cake}&seed=${seed}&storyboard`);
    const shots = () => page.evaluate(() => {
      try { return Module.FS.readdir("/storyboard").filter(n => n.endsWith(".png")); } catch (e) { return []; }
    });
    await page.waitForFunction(() => {
      try { return Module.FS.readdir("/storyboard").some(n => /main-menu\.png$/.test(n)); } catch (e) { return false; }
    }, null, { timeout: 120000, polling: 50 });
    release();
    const result = await page.waitForFunction(() => window.Module && Module.tovanelleHost.autoplay, null, { timeout: 300000, polling: 100 })
      .then(h => h.jsonValue());
    if (!result.ok) throw new Error(`the autoplay in the browser failed: ${result.message}`);
    if (!(await page.evaluate(() => Module.tovanelleLog.some(l => /still on their way/.test(l)))))
      throw new Error("the player never met the wait for the rest of the files");
    for (const name of await shots()) {
      const b64 = await page.evaluate(n => {
        const b = Module.FS.readFile("/storyboard/" + n);
        let s = "";
        for (let i = 0; i < b.length; i += 32768) s += String.fromCharCode.apply(null, b.subarray(i, i + 32768));
        return btoa(s);
      }, name);
      fs.writeFileSync(path.join(browserDir, name), Buffer.from(b64, "base64"));
    }
  } finally {
    await browser.close();
    server.close();
  }

  const want = fs.readdirSync(desktop).filter(n => n.endsWith(".png")).sort();
  const got = fs.readdirSync(browserDir).filter(n => n.endsWith(".png")).sort();
  if (JSON.stringify(want) !== JSON.stringify(got)) throw new Error(`the stages differ: desktop ${want.join(" ")}; browser ${got.join(" ")}`);
  const compare = spawnSync("/usr/bin/python3", [path.join(here, "compare_pictures.py"), "screen", desktop, browserDir, path.join(work, "diff")],
                            { encoding: "utf8" });
  process.stdout.write(compare.stdout + compare.stderr);
  if (planted) {
    const failing = compare.stdout.split("\n").filter(l => l.startsWith("FAIL")).map(l => l.split(" ")[1].replace(/:$/, ""));
    if (compare.status === 0 || JSON.stringify(failing) !== JSON.stringify(["06-oven.png"]))
      throw new Error(`the planted door was not caught on the oven's picture alone: failing ${failing.join(", ") || "nothing"}`);
  } else if (compare.status !== 0) throw new Error(`the browser's scenes differ from the desktop's beyond the tolerance (kept in ${work})`);
  if (!options.keep) fs.rmSync(work, { recursive: true, force: true });
}]]);
