// Frame times of the browser build over a whole cake at the game's real pace: the autoplay plays cake
// N on animation frames (?autoplay=N&pace=real) in headless Chromium (SwiftShader's software WebGL) on
// the phone-shaped page the tests use. Printed per run: the median and 95th percentile of each frame's
// work (the game's frame in WebAssembly, its WebGL calls included; the rasterising that Chromium's GPU
// process does after them is not in it) and of the interval between animation frames (what a player
// sees: 16.7 ms at 60 Hz), and the share of intervals over 20 ms; then the medians over the runs.
//
//   node bench/web_frames.mjs [--site build-web/site] [--cake 1] [--runs 3] [--scale 3]
// (--scale: the page's device pixel ratio; 3 is the tests' phone, 1 a quarter as many pixels to fill.)
// (taskset -c 0,1 node bench/web_frames.mjs ... for two cores: Chromium's processes inherit it.)
import { Browser } from "../tests/web/cdp.mjs";
import { startServer } from "../host/web/serve.mjs";

const argv = process.argv.slice(2);
const option = (name, fallback) => (argv.indexOf(`--${name}`) >= 0 ? argv[argv.indexOf(`--${name}`) + 1] : fallback);
const site = option("site", "build-web/site"), cake = option("cake", "1"), runs = Number(option("runs", "3"));
const scale = Number(option("scale", "3"));

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : NaN;
};
const median = values => quantile(values, 0.5);

const results = [];
for (let run = 1; run <= runs; run++) {
  const { server, url } = await startServer(site, 0);
  const browser = await Browser.launch();
  try {
    const page = await browser.newPage({ scale });
    await page.goto(`${url}?autoplay=${cake}&seed=1&pace=real`);
    const r = await page.waitFor("Module.tovanelleHost && Module.tovanelleHost.autoplay", "the cake", 600);
    if (!r.ok) throw new Error(r.message);
    const work = r.frameWork, intervals = r.frameIntervals.slice(1);
    const row = {
      frames: work.length, gameTime: r.gameTime,
      workMedian: median(work), workP95: quantile(work, 0.95),
      intervalMedian: median(intervals), intervalP95: quantile(intervals, 0.95),
      slow: intervals.filter(i => i > 20).length / Math.max(1, intervals.length),
    };
    results.push(row);
    console.log(`run ${run}: ${row.frames} frames over ${row.gameTime.toFixed(1)} s; work median ${row.workMedian.toFixed(2)} ms, ` +
                `p95 ${row.workP95.toFixed(2)} ms; interval median ${row.intervalMedian.toFixed(2)} ms, p95 ` +
                `${row.intervalP95.toFixed(2)} ms; ${(100 * row.slow).toFixed(1)} % of intervals over 20 ms`);
  } finally {
    await browser.close();
    server.close();
  }
}
const pick = key => median(results.map(r => r[key]));
console.log(`cake ${cake}, device scale ${scale}, ${runs} runs: work median ${pick("workMedian").toFixed(2)} ms (p95 ${pick("workP95").toFixed(2)} ms), ` +
            `interval median ${pick("intervalMedian").toFixed(2)} ms (p95 ${pick("intervalP95").toFixed(2)} ms), ` +
            `${(100 * pick("slow")).toFixed(1)} % over 20 ms`);
