// A small static file server for the browser tests: serves web/ on 127.0.0.1 at a free
// port, with the MIME types the page and the game need. Tests may put their own text in
// place of a file (a stand-in game, for instance).
import http from "node:http";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const WEB_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../web");

const MIME_TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".json": "application/json; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".csv": "text/csv; charset=utf-8",
};

// Starts the server; `replacements` maps a URL path ("/byeorisom.js") to the text served
// instead of the file. Resolves to { url, requests, close() }.
export async function startServer({ root = WEB_ROOT, replacements = {} } = {}) {
  const requests = [];
  const server = http.createServer(async (request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    requests.push(urlPath);
    const relative = urlPath === "/" ? "/index.html" : urlPath;
    const type = MIME_TYPES[path.extname(relative).toLowerCase()] || "application/octet-stream";
    const headers = { "Content-Type": type, "Cache-Control": "no-store" };
    if (Object.hasOwn(replacements, relative)) {
      response.writeHead(200, headers);
      response.end(replacements[relative]);
      return;
    }
    const file = path.join(root, path.normalize(relative));
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, headers);
      response.end(body);
    } catch {
      response.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" });
      response.end("not found");
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    requests,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(resolve);
      }),
  };
}

// The host page with the built game, for tests of the real game: fails at once, with the
// command that builds it, when the game's files are missing.
export async function startGameServer() {
  for (const file of ["byeorisom.js", "byeorisom.wasm"]) {
    try {
      await readFile(path.join(WEB_ROOT, file));
    } catch {
      throw new Error(`web/${file} is missing: build it with scripts/build_web.sh`);
    }
  }
  return startServer();
}
