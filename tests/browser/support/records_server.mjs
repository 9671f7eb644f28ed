// The centre's real records server for the browser tests: finds the byeorisom-server
// binary (env BYEORISOM_SERVER, else build/server/byeorisom-server, else
// build/byeorisom-server), runs its command line against a fresh SQLite file, starts and
// stops `serve` on one fixed port (so a restarted server is the same origin), freezes and
// thaws it, and reads its API as a signed-in caregiver.
import { spawn } from "node:child_process";
import { access, mkdtemp, rm } from "node:fs/promises";
import { constants } from "node:fs";
import http from "node:http";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { WEB_ROOT } from "./server.mjs";

const ROOT = path.resolve(WEB_ROOT, "..");

// The binary, or null when it has not been built.
export async function findServerBinary() {
  const candidates = process.env.BYEORISOM_SERVER
    ? [process.env.BYEORISOM_SERVER]
    : [path.join(ROOT, "build/server/byeorisom-server"), path.join(ROOT, "build/byeorisom-server")];
  for (const candidate of candidates) {
    try {
      await access(candidate, constants.X_OK);
      return candidate;
    } catch {
      // Not this one.
    }
  }
  return null;
}

export const SERVER_MISSING =
  "byeorisom-server is not built (cmake --build build --target byeorisom-server, or set " +
  "BYEORISOM_SERVER to the binary)";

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

// One request to the server; resolves to { status, headers, body (Buffer), json() }.
export function request(url, { method = "GET", headers = {}, body } = {}) {
  const data = body === undefined ? null : Buffer.from(typeof body === "string" ? body : JSON.stringify(body));
  return new Promise((resolve, reject) => {
    const sent = http.request(
      url,
      {
        method,
        headers: {
          ...(data ? { "Content-Type": "application/json", "Content-Length": data.length } : {}),
          ...headers,
        },
      },
      (response) => {
        const chunks = [];
        response.on("data", (chunk) => chunks.push(chunk));
        response.on("end", () => {
          const bytes = Buffer.concat(chunks);
          resolve({
            status: response.statusCode,
            headers: response.headers,
            body: bytes,
            json: () => JSON.parse(bytes.toString("utf8")),
          });
        });
      },
    );
    sent.on("error", reject);
    sent.end(data);
  });
}

function run(binary, args, input) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, args, { stdio: ["pipe", "pipe", "pipe"] });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (chunk) => (stdout += chunk));
    child.stderr.on("data", (chunk) => (stderr += chunk));
    child.on("error", reject);
    // A command that reads nothing may be gone before its input is written: its status says
    // how it went.
    child.stdin.on("error", () => {});
    child.on("close", (code) => {
      if (code === 0) {
        resolve(stdout.trim());
      } else {
        reject(new Error(`byeorisom-server ${args[0]} exited ${code}: ${stderr.trim()}`));
      }
    });
    child.stdin.end(input || "");
  });
}

// A server with its own data folder. Resolves to an object with url, cli helpers,
// start(), kill(signal) and close().
export async function startRecordsServer(binary) {
  const folder = await mkdtemp(path.join(os.tmpdir(), "byeorisom-centre-"));
  const database = "sqlite:" + path.join(folder, "records.sqlite");
  const port = await freePort();
  const url = `http://127.0.0.1:${port}/`;
  let child = null;
  let log = "";

  const centre = {
    url,
    origin: url.slice(0, -1),
    database,
    log: () => log,
    cli: (args, input) => run(binary, [...args, "--database", database], input),
    addCaregiver: (login, password, admin = false) =>
      centre.cli(["add-caregiver", login, ...(admin ? ["--admin"] : [])], password + "\n"),
    addPlayer: async (name, caregiver, note) =>
      Number(
        await centre.cli([
          "add-player",
          name,
          ...(caregiver ? ["--caregiver", caregiver] : []),
          ...(note ? ["--note", note] : []),
        ]),
      ),
    // A centre tablet's code, or with ["--player", id] one resident's own device's.
    pairCode: (args = []) => centre.cli(["pair-code", ...args]),

    // Starts `serve`; does nothing while it already runs (a second one would fail to bind
    // and leave this one running with no one to stop it).
    async start() {
      if (child && child.exitCode === null) {
        return;
      }
      child = spawn(
        binary,
        ["serve", "--listen", `127.0.0.1:${port}`, "--database", database, "--web", WEB_ROOT],
        { stdio: ["ignore", "pipe", "pipe"] },
      );
      child.stdout.on("data", (chunk) => (log += chunk));
      child.stderr.on("data", (chunk) => (log += chunk));
      const deadline = Date.now() + 15000;
      for (;;) {
        try {
          const reply = await request(url + "api/v1/health");
          if (reply.status === 200) {
            return;
          }
        } catch {
          // Not listening yet.
        }
        if (child.exitCode !== null || Date.now() > deadline) {
          throw new Error("byeorisom-server did not start:\n" + log);
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    },

    // Freezes the running server as a stalled machine would (SIGSTOP), and lets it go on.
    pause() {
      if (child && child.exitCode === null) {
        child.kill("SIGSTOP");
      }
    },
    resume() {
      if (child && child.exitCode === null) {
        child.kill("SIGCONT");
      }
    },
    port,

    async kill(signal = "SIGKILL") {
      if (child && child.exitCode === null) {
        const gone = new Promise((resolve) => child.once("exit", resolve));
        child.kill(signal);
        await gone;
      }
      child = null;
    },

    async close() {
      await centre.kill("SIGTERM");
      await rm(folder, { recursive: true, force: true });
    },

    // Signs a caregiver in; resolves to a reader of the API with that session.
    async signIn(login, password) {
      const reply = await request(url + "api/v1/login", {
        method: "POST",
        headers: { Origin: centre.origin },
        body: { login, password },
      });
      if (reply.status !== 200) {
        throw new Error(`login ${login}: ${reply.status} ${reply.body}`);
      }
      const cookie = String(reply.headers["set-cookie"]).split(";")[0];
      return {
        get: (apiPath) => request(url + "api/v1/" + apiPath, { headers: { Cookie: cookie } }),
        send: (method, apiPath, body) =>
          request(url + "api/v1/" + apiPath, {
            method,
            headers: { Cookie: cookie, Origin: centre.origin },
            body,
          }),
      };
    },
  };
  await centre.start();
  return centre;
}

// Asks `read` until `done(value)` holds; resolves to the last value, or throws with it.
export async function waitFor(read, done, { timeoutMs = 30000, what = "condition" } = {}) {
  const deadline = Date.now() + timeoutMs;
  let value;
  for (;;) {
    value = await read();
    if (done(value)) {
      return value;
    }
    if (Date.now() > deadline) {
      throw new Error(`${what} not reached within ${timeoutMs} ms; last: ${JSON.stringify(value)}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}
