// Debian's nginx in front of the records server, configured with the README's own proxy
// block (the plain HTTP form the README gives for a centre's network), on a free port of
// 127.0.0.1, with every file it writes in a temporary folder; started and stopped by the test.
import { spawn } from "node:child_process";
import { access, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { constants } from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

import { WEB_ROOT } from "./server.mjs";

export const NGINX = "/usr/sbin/nginx";
export const NGINX_MISSING = "nginx is not installed (scripts/install_deps.sh browser-test)";

export async function haveNginx() {
  return access(NGINX, constants.X_OK).then(
    () => true,
    () => false,
  );
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The `location / { … }` block of the README's nginx example, aimed at `upstreamPort`, as
// the README says to use it over plain HTTP.
async function readmeLocation(upstreamPort) {
  const readme = await readFile(path.join(WEB_ROOT, "..", "README.md"), "utf8");
  const example = readme.match(/```nginx\n([\s\S]*?)```/);
  if (!example) {
    throw new Error("README.md has no nginx example");
  }
  const location = example[1].match(/ *location \/ \{\n[\s\S]*?\n *\}\n/);
  if (!location) {
    throw new Error("the README's nginx example has no location / block");
  }
  return location[0]
    .replace("127.0.0.1:8080", `127.0.0.1:${upstreamPort}`)
    .replace("X-Forwarded-Proto https", "X-Forwarded-Proto $scheme");
}

// Resolves to { url, origin, stop() } once nginx answers.
export async function startProxy(upstreamPort) {
  const folder = await mkdtemp(path.join(os.tmpdir(), "byeorisom-nginx-"));
  const port = await freePort();
  const runAsRoot = typeof process.getuid === "function" && process.getuid() === 0;
  const config = `
daemon off;
worker_processes 1;
pid ${folder}/nginx.pid;
error_log ${folder}/error.log;
${runAsRoot ? "user root;" : ""}
events { worker_connections 256; }
http {
    access_log off;
    client_body_temp_path ${folder}/body;
    proxy_temp_path ${folder}/proxy;
    fastcgi_temp_path ${folder}/fastcgi;
    uwsgi_temp_path ${folder}/uwsgi;
    scgi_temp_path ${folder}/scgi;
    server {
        listen 127.0.0.1:${port};
        client_max_body_size 2m;
${await readmeLocation(upstreamPort)}
    }
}
`;
  const file = path.join(folder, "nginx.conf");
  await writeFile(file, config);
  const child = spawn(NGINX, ["-p", folder, "-c", file, "-e", path.join(folder, "error.log")], {
    stdio: ["ignore", "ignore", "pipe"],
  });
  let log = "";
  child.stderr.on("data", (chunk) => (log += chunk));
  const url = `http://127.0.0.1:${port}/`;
  const deadline = Date.now() + 15000;
  for (;;) {
    const listening = await new Promise((resolve) => {
      const socket = net.connect(port, "127.0.0.1", () => {
        socket.destroy();
        resolve(true);
      });
      socket.on("error", () => resolve(false));
    });
    if (listening) {
      break;
    }
    if (child.exitCode !== null || Date.now() > deadline) {
      const errors = await readFile(path.join(folder, "error.log"), "utf8").catch(() => "");
      throw new Error("nginx did not start:\n" + log + errors);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return {
    url,
    origin: url.slice(0, -1),
    async stop() {
      if (child.exitCode === null) {
        const gone = new Promise((resolve) => child.once("exit", resolve));
        child.kill("SIGTERM");
        await gone;
      }
      await rm(folder, { recursive: true, force: true });
    },
  };
}
