// A whole cake in the browser, on a phone: the page in a 390 x 844 viewport at device scale 3 with
// touch, played by the autoplay (?autoplay=N&seed=S), against the desktop launcher's autoplay of the
// same cake with the same seed. The dressed cake ("my_cake.png") and the saved picture
// ("my_image.jpg", offered as a download) must match the desktop's within compare_pictures.py's
// tolerances.
//
//   node tests/web/autoplay.mjs --site build-web/site --launcher build/host/desktop/tovanelle --cake N
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { args, checkPrerequisites, comparePictures, missing, readPageFile, runChecks, tempFolder, withPage } from "./common.mjs";

const options = args();
const cake = Number(options.cake);
const seed = options.seed || "20240";
checkPrerequisites(options.site);
if (!options.launcher || !fs.existsSync(options.launcher)) missing(`the desktop launcher ${options.launcher} is not built`);
const work = tempFolder(`web-cake${cake}`);

await runChecks([[`cake ${cake} in the browser matches the desktop's`, async () => {
  const desktop = path.join(work, "desktop");
  const run = spawnSync(options.launcher, ["--cache", path.join(work, "cache"), "--writable", desktop, "--autoplay", String(cake),
                                           "--headless", "--seed", seed], { encoding: "utf8" });
  if (run.status !== 0) throw new Error(`the desktop autoplay failed: ${run.stdout.slice(-2000)}${run.stderr.slice(-2000)}`);
  const downloads = path.join(work, "downloads");
  const browser = path.join(work, "browser");
  fs.mkdirSync(browser, { recursive: true });
  await withPage(options.site, { downloads, shotOnFailure: path.join(work, "failure.png") }, async (page, url) => {
    const started = Date.now();
    await page.goto(`${url}?autoplay=${cake}&seed=${seed}`);
    const result = await page.waitFor("Module.tovanelleHost && Module.tovanelleHost.autoplay", "the autoplay to finish", 300);
    console.log(`browser: ${result.message} at ${result.gameTime.toFixed(1)} s game time in ${((Date.now() - started) / 1000).toFixed(1)} s`);
    if (!result.ok) throw new Error(`the autoplay in the browser failed: ${result.message}\n${page.console.slice(-30).join("\n")}`);
    if (page.errors.length) throw new Error(`the page threw: ${page.errors.join("\n")}`);
    for (const file of ["my_cake.png", "my_image.jpg"]) fs.writeFileSync(path.join(browser, file), await readPageFile(page, `/writable/${file}`));
    // The cake-ready save: the same JPEG, offered as a download named as the desktop names it.
    const offers = await page.evaluate("Module.tovanelleHost.offers");
    if (offers.length !== 1 || offers[0].mode !== "save") throw new Error(`expected one save, the page offered ${JSON.stringify(offers)}`);
    const file = path.join(downloads, offers[0].name);
    await page.waitFor(`true`, "", 1);
    for (let i = 0; i < 50 && !fs.existsSync(file); i++) await new Promise(r => setTimeout(r, 100));
    if (!/^Tovanelle-\d{8}-\d{6}\.jpg$/.test(offers[0].name) || !fs.existsSync(file))
      throw new Error(`the saved picture was not downloaded as ${offers[0].name}`);
    if (!fs.readFileSync(file).equals(fs.readFileSync(path.join(browser, "my_image.jpg"))))
      throw new Error("the downloaded picture is not the game's my_image.jpg");
  });
  const png = comparePictures("png", path.join(desktop, "my_cake.png"), path.join(browser, "my_cake.png"), path.join(work, "my_cake-diff.png"));
  const jpeg = comparePictures("jpeg", path.join(desktop, "my_image.jpg"), path.join(browser, "my_image.jpg"), path.join(work, "my_image-diff.png"));
  if (!png || !jpeg) throw new Error(`the pictures differ from the desktop's beyond the tolerance (kept in ${work})`);
  fs.rmSync(work, { recursive: true, force: true });
}]]);
