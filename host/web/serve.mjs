#!/usr/bin/env node
// Serves the browser build's folder on this machine only (127.0.0.1), for playing and for the browser
// tests: GET and HEAD of files inside the folder, nothing else. Names are decoded and resolved, and
// any that leads outside the folder (.., a link pointing out) is refused; folders are not listed.
//
//   node host/web/serve.mjs FOLDER [--port N]     (N 0 or none: a free port)
//
// Prints "serving FOLDER at http://127.0.0.1:PORT/" once it listens.
//
// What any static host of the site needs, and what this one does:
// - a file NAME.gz beside NAME (made at build time) is sent in its place, with "Content-Encoding:
//   gzip", to a browser that accepts gzip; "Vary: Accept-Encoding" either way;
// - names with their content's hash in them (NAME.0123456789ab.EXT) never change: cached for good
//   ("immutable"); the others (index.html, sw.js, the manifest, the icons) are revalidated each time
//   through their ETag and Last-Modified (304 when unchanged);
// - a file that goes away while it is asked for (the site rebuilt while it is served) is a 404, never
//   the end of the server.
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8", ".wasm": "application/wasm", ".data": "application/octet-stream",
  ".tar": "application/x-tar", ".png": "image/png", ".jpg": "image/jpeg", ".json": "application/json",
  ".ttf": "font/ttf", ".mp3": "audio/mpeg", ".ico": "image/x-icon", ".webmanifest": "application/manifest+json",
  ".txt": "text/plain; charset=utf-8",
};

// NAME.<12 hex digits>.EXT: named after its content by the build.
const HASHED = /\.[0-9a-f]{12}\.[a-z0-9]+$/;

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

function acceptsGzip(req) {
  return /(^|[\s,])gzip(\s*;\s*q=(?!0(\.0*)?\s*(,|$))[0-9.]+)?\s*(,|$)/i.test(String(req.headers["accept-encoding"] || ""));
}

function notFound(res) {
  if (res.headersSent) { res.destroy(); return; }
  res.writeHead(404, { "Content-Type": "text/plain; charset=utf-8", "Cache-Control": "no-store" });
  res.end("not found\n");
}

// Opens the file (and its .gz when the browser takes it) and answers from the open descriptor, so the
// size, the tag and the bytes all come from one file even if the name is replaced meanwhile.
function answer(root, req, res) {
  const file = resolveInside(root, req.url || "/");
  if (!file) { notFound(res); return; }
  let fd = -1, encoded = false;
  if (acceptsGzip(req)) {
    let packed = null;
    try { packed = fs.realpathSync(file + ".gz"); } catch { packed = null; }
    if (packed && packed.startsWith(root + path.sep)) {
      try { fd = fs.openSync(packed, "r"); encoded = true; } catch { fd = -1; }
    }
  }
  if (fd < 0) { try { fd = fs.openSync(file, "r"); } catch { notFound(res); return; } }
  let stat;
  try { stat = fs.fstatSync(fd); } catch { fs.closeSync(fd); notFound(res); return; }
  if (!stat.isFile()) { fs.closeSync(fd); notFound(res); return; }
  const tag = `"${crypto.createHash("sha1").update(`${stat.ino}:${stat.size}:${stat.mtimeMs}:${encoded}`).digest("hex").slice(0, 20)}"`;
  const headers = {
    "Content-Type": TYPES[path.extname(file).toLowerCase()] || "application/octet-stream",
    "Cache-Control": HASHED.test(file) ? "public, max-age=31536000, immutable" : "no-cache",
    "ETag": tag,
    "Last-Modified": stat.mtime.toUTCString(),
    "Vary": "Accept-Encoding",
    "X-Content-Type-Options": "nosniff",
  };
  if (encoded) headers["Content-Encoding"] = "gzip";
  const since = req.headers["if-modified-since"];
  const unchanged = req.headers["if-none-match"] !== undefined
    ? String(req.headers["if-none-match"]).split(",").map(s => s.trim().replace(/^W\//, "")).includes(tag)
    : since !== undefined && !Number.isNaN(Date.parse(since)) && Math.floor(stat.mtimeMs / 1000) <= Date.parse(since) / 1000;
  if (unchanged) {
    fs.closeSync(fd);
    res.writeHead(304, headers);
    res.end();
    return;
  }
  headers["Content-Length"] = String(stat.size);
  res.writeHead(200, headers);
  if (req.method === "HEAD") { fs.closeSync(fd); res.end(); return; }
  const stream = fs.createReadStream(null, { fd, autoClose: true });
  stream.on("error", () => res.destroy());
  res.on("close", () => stream.destroy());
  stream.pipe(res);
}

export function startServer(folder, port = 0) {
  const root = fs.realpathSync(folder);
  const server = http.createServer((req, res) => {
    req.on("error", () => res.destroy());
    res.on("error", () => {});
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405, { Allow: "GET, HEAD" });
      res.end();
      return;
    }
    try { answer(root, req, res); } catch (error) {
      // Whatever one request meets, the server goes on serving the others.
      console.error(`serve: ${req.url}: ${error && error.message || error}`);
      notFound(res);
    }
  });
  server.on("clientError", (error, socket) => { socket.destroy(); });
  // Port 0 means any free port; TOVANELLE_WEB_PORTS ("8950-8959") keeps those within a range of one's
  // own on a shared machine: the first one of it that is free.
  const range = /^(\d+)-(\d+)$/.exec(process.env.TOVANELLE_WEB_PORTS || "");
  const ports = port === 0 && range ? Array.from({ length: Math.max(0, range[2] - range[1] + 1) }, (_, i) => Number(range[1]) + i)
                                    : [port];
  const listen = p => new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(p, "127.0.0.1", () => {
      server.removeListener("error", reject);
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
  return (async () => {
    for (let i = 0; ; ++i) {
      try { return await listen(ports[i]); } catch (error) {
        if (error.code !== "EADDRINUSE" || i + 1 >= ports.length) throw error;
      }
    }
  })();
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
