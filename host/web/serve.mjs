#!/usr/bin/env node
// Serves the browser build's folder on this machine only (127.0.0.1), for playing and for the browser
// tests: GET and HEAD of files inside the folder, nothing else. Names are decoded and resolved, and
// any that leads outside the folder (.., a link pointing out) is refused; folders are not listed.
//
//   node host/web/serve.mjs FOLDER [--port N]     (N 0 or none: a free port)
//
// Prints "serving FOLDER at http://127.0.0.1:PORT/" once it listens.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8", ".wasm": "application/wasm", ".data": "application/octet-stream",
  ".tar": "application/x-tar", ".png": "image/png", ".jpg": "image/jpeg", ".json": "application/json",
  ".ttf": "font/ttf", ".mp3": "audio/mpeg", ".ico": "image/x-icon",
};

// The real path of the file `urlPath` names inside `root`, or null when it is not a file in there.
export function resolveInside(root, urlPath) {
  let name;
  try { name = decodeURIComponent(urlPath.split("?")[0].split("#")[0]); } catch { return null; }
  if (name.includes("\0") || name.includes("\\")) return null;
  if (name.endsWith("/")) name += "index.html";
  const candidate = path.resolve(root, "." + path.posix.normalize("/" + name));
  let real;
  try { real = fs.realpathSync(candidate); } catch { return null; }
  if (real !== root && !real.startsWith(root + path.sep)) return null;
  try { if (!fs.statSync(real).isFile()) return null; } catch { return null; }
  return real;
}

export function startServer(folder, port = 0) {
  const root = fs.realpathSync(folder);
  const server = http.createServer((req, res) => {
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405, { Allow: "GET, HEAD" });
      res.end();
      return;
    }
    const file = resolveInside(root, req.url || "/");
    if (!file) {
      res.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" });
      res.end("not found\n");
      return;
    }
    const size = fs.statSync(file).size;
    res.writeHead(200, {
      "Content-Type": TYPES[path.extname(file).toLowerCase()] || "application/octet-stream",
      "Content-Length": String(size),
      "Cache-Control": "no-cache",
      "X-Content-Type-Options": "nosniff",
    });
    if (req.method === "HEAD") { res.end(); return; }
    fs.createReadStream(file).on("error", () => res.destroy()).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const args = process.argv.slice(2);
  const folder = args.find(a => !a.startsWith("--") && args[args.indexOf(a) - 1] !== "--port");
  const portAt = args.indexOf("--port");
  const port = portAt >= 0 ? Number(args[portAt + 1]) : 0;
  if (!folder || !fs.existsSync(path.join(folder, "index.html")) || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("usage: node host/web/serve.mjs FOLDER [--port N]   (FOLDER holds the built page: build-web/site)");
    process.exit(2);
  }
  startServer(folder, port).then(({ url }) => {
    console.log(`serving ${path.resolve(folder)} at ${url}`);
  }, error => {
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
}
