#!/usr/bin/env python3
"""The records server while one address misbehaves: how long a tablet on another address
(127.0.0.2) waits for its records request and for the game page.

First, without any attack, the answer time on one kept-alive connection (500 requests each
for a static file, the health answer and a records batch). Then the attacks, each from
127.0.0.1 for a while: 64 slow clients (one header byte a second),
1,000 idle connections, a 200 MiB chunked body, 200 MB of headers, and (with --freeze-pg)
the PostgreSQL cluster paused with SIGSTOP for 25 s. Prints one JSON object.

  python3 bench/server_attacks.py --server build/server/byeorisom-server \
      [--database URL] [--freeze-pg DATA_DIR] [--seconds 15] [--threads N]
"""
import argparse
import http.client
import json
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

TABLET = "127.0.0.2"
ATTACKER = "127.0.0.1"


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class Server:
    def __init__(self, binary, database, work, threads=None):
        self.binary = binary
        self.database = database
        self.work = work
        password = "attack-run-admin-7731"
        subprocess.run([binary, "add-caregiver", "admin", "--admin", "--database", database],
                       input=password + "\n", text=True, check=True, capture_output=True)
        self.player = int(subprocess.run(
            [binary, "add-player", "시험", "--database", database],
            text=True, check=True, capture_output=True).stdout.strip())
        self.out = open(os.path.join(work, "out"), "w")
        self.err = open(os.path.join(work, "err"), "w")
        self.process = subprocess.Popen(
            [binary, "serve", "--listen", "0.0.0.0:0", "--database", database, "--web",
             os.path.join(os.path.dirname(__file__), "..", "web")]
            + (["--threads", str(threads)] if threads else []),
            stdout=self.out, stderr=self.err)
        for _ in range(200):
            text = open(os.path.join(work, "out")).read()
            found = re.search(r":(\d+)/", text)
            if found:
                self.port = int(found.group(1))
                break
            time.sleep(0.05)
        else:
            raise SystemExit("the server did not start")
        code = subprocess.run([binary, "pair-code", "--database", database], text=True,
                              check=True, capture_output=True).stdout.strip()
        status, body = self.ask("POST", "/api/v1/devices", json.dumps({"code": code}))
        self.token = json.loads(body)["device_token"]
        self.session = 0

    def ask(self, method, path, body=None, headers=None, timeout=30):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout,
                                                source_address=(TABLET, 0))
        try:
            connection.request(method, path, body=body, headers={
                "Content-Type": "application/json", **(headers or {})})
            response = connection.getresponse()
            return response.status, response.read()
        finally:
            connection.close()

    def record_body(self):
        self.session += 1
        started = time.strftime("%Y-%m-%dT%H:%M:%S", time.localtime(1_800_000_000 + self.session))
        line = (f"vantel_55_medication_prospective,completed,{started},{started},60,ko,1,5,0,0,0,"
                f"{self.session % 100}\r\n")
        body = json.dumps({"records": [{
            "id": f"{self.player:016x}{self.session:016x}-s", "player": self.player,
            "file": "vantel_55_medication_prospective_sessions.csv", "text": line}]})
        return body

    def records(self):
        return self.ask("POST", "/api/v1/records", self.record_body(),
                        {"Authorization": "Bearer " + self.token})

    def stop(self):
        """Stops the server; its exit status (0 when it stopped cleanly)."""
        self.process.send_signal(signal.SIGTERM)
        status = self.process.wait(timeout=60)
        if status != 0:
            self.err.flush()
            with open(os.path.join(self.work, "err")) as log:
                sys.stderr.write(log.read()[-4000:])
        return status


def kept_alive(server, count=500):
    """p50 and p99 of `count` requests each on one kept-alive connection."""
    result = {"attack": "none: one kept-alive connection, 500 requests each"}
    connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=30,
                                            source_address=(TABLET, 0))
    for name, method, path, body in (("static_file", "GET", "/host.css", None),
                                     ("health", "GET", "/api/v1/health", None),
                                     ("records_batch", "POST", "/api/v1/records", True)):
        waits = []
        for _ in range(count):
            began = time.monotonic()
            connection.request(method, path, body=server.record_body() if body else None,
                               headers={"Content-Type": "application/json",
                                        "Authorization": "Bearer " + server.token})
            response = connection.getresponse()
            response.read()
            waits.append(time.monotonic() - began)
            assert response.status == 200, (path, response.status)
        waits.sort()
        result[f"{name}_p50_ms"] = round(waits[len(waits) // 2] * 1000, 2)
        result[f"{name}_p99_ms"] = round(waits[int(len(waits) * 0.99)] * 1000, 2)
    connection.close()
    return result


def tablet_during(server, seconds, what):
    """The tablet's records request and the game page, every 200 ms for `seconds`."""
    waits = {"records": [], "page": []}
    statuses = {}
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for name, ask in (("records", server.records), ("page", lambda: server.ask("GET", "/"))):
            began = time.monotonic()
            try:
                status, _ = ask()
            except OSError as error:
                status = type(error).__name__
            waits[name].append(time.monotonic() - began)
            statuses[f"{name} {status}"] = statuses.get(f"{name} {status}", 0) + 1
        time.sleep(0.2)
    result = {"attack": what, "statuses": statuses}
    for name, values in waits.items():
        values.sort()
        result[f"{name}_p50_ms"] = round(values[len(values) // 2] * 1000, 1)
        result[f"{name}_max_ms"] = round(values[-1] * 1000, 1)
    return result


def connect_from(address, port):
    sock = socket.socket()
    sock.bind((address, 0))
    sock.connect(("127.0.0.1", port))
    return sock


def slow_clients(server, count, seconds):
    stop = threading.Event()
    sockets = []

    def trickle():
        while not stop.is_set():
            for sock in list(sockets):
                try:
                    sock.send(b"a")
                except OSError:
                    sockets.remove(sock)
                    try:
                        sockets.append(connect_from(ATTACKER, server.port))
                        sockets[-1].send(b"GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ")
                    except OSError:
                        pass
            stop.wait(1.0)

    for _ in range(count):
        sock = connect_from(ATTACKER, server.port)
        sock.send(b"GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ")
        sockets.append(sock)
    thread = threading.Thread(target=trickle)
    thread.start()
    result = tablet_during(server, seconds, f"{count} slow clients (1 byte/s)")
    stop.set()
    thread.join()
    for sock in sockets:
        sock.close()
    return result


def idle_connections(server, count, seconds):
    stop = threading.Event()
    sockets = []

    def keep_full():
        while not stop.is_set():
            alive = []
            for sock in sockets:
                try:
                    sock.setblocking(False)
                    if sock.recv(1) == b"":
                        sock.close()
                        continue
                except BlockingIOError:
                    pass
                except OSError:
                    sock.close()
                    continue
                alive.append(sock)
            sockets[:] = alive
            while len(sockets) < count and not stop.is_set():
                try:
                    sockets.append(connect_from(ATTACKER, server.port))
                except OSError:
                    break
            stop.wait(0.2)

    thread = threading.Thread(target=keep_full)
    thread.start()
    result = tablet_during(server, seconds, f"{count} idle connections, reopened as closed")
    stop.set()
    thread.join()
    for sock in sockets:
        sock.close()
    return result


def flood(server, opening, piece, total, what):
    """Sends `opening` then `piece` until `total` bytes or the server stops taking them."""
    before = rss_kib(server.process.pid)
    sock = connect_from(ATTACKER, server.port)
    sock.settimeout(10)
    sock.sendall(opening)
    sent = 0
    began = time.monotonic()
    try:
        while sent < total:
            sock.sendall(piece)
            sent += len(piece)
    except OSError:
        pass
    refused_after = time.monotonic() - began
    answer = b""
    try:
        answer = sock.recv(200)
    except OSError:
        pass
    sock.close()
    after = rss_kib(server.process.pid)
    status = answer.split(b"\r\n", 1)[0].decode(errors="replace")
    return {"attack": what, "bytes_sent_before_refusal": sent,
            "seconds_until_refused": round(refused_after, 2), "answer": status,
            "rss_before_mib": round(before / 1024, 1), "rss_after_mib": round(after / 1024, 1)}


def cluster_pids(data_dir):
    with open(os.path.join(data_dir, "postmaster.pid")) as file:
        postmaster = int(file.readline())
    pids = [postmaster]
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                if int(fields[1]) == postmaster:
                    pids.append(int(entry))
            except OSError:
                pass
    return pids


def frozen_database(server, data_dir, seconds):
    pids = cluster_pids(data_dir)
    for pid in pids:
        os.kill(pid, signal.SIGSTOP)
    try:
        result = tablet_during(server, seconds, f"PostgreSQL paused (SIGSTOP) for {seconds} s")
    finally:
        for pid in pids:
            os.kill(pid, signal.SIGCONT)
    time.sleep(1)
    result["records_after_resume"] = server.records()[0]
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--database")
    parser.add_argument("--freeze-pg")
    parser.add_argument("--seconds", type=float, default=15)
    parser.add_argument("--threads", type=int)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        database = args.database or "sqlite:" + os.path.join(work, "records.sqlite3")
        server = Server(args.server, database, work, args.threads)
        results = {"database": database.split(":")[0], "threads": args.threads or "default",
                   "results": []}
        try:
            results["results"].append(kept_alive(server))
            results["results"].append(tablet_during(server, 3, "none (the reference)"))
            results["results"].append(slow_clients(server, 64, args.seconds))
            results["results"].append(idle_connections(server, 1000, args.seconds))
            results["results"].append(flood(
                server, b"POST /api/v1/records HTTP/1.1\r\nHost: x\r\n"
                b"Transfer-Encoding: chunked\r\nContent-Type: application/json\r\n\r\n",
                b"10000\r\n" + b"a" * 0x10000 + b"\r\n", 200 * 1024 * 1024,
                "200 MiB chunked body"))
            results["results"].append(flood(
                server, b"GET / HTTP/1.1\r\nHost: x\r\n",
                b"X-Filler: " + b"a" * 4000 + b"\r\n", 200_000_000, "200 MB of headers"))
            if args.freeze_pg:
                results["results"].append(frozen_database(server, args.freeze_pg, 25))
        finally:
            results["server_exit_status"] = server.stop()
        json.dump(results, sys.stdout, ensure_ascii=False, indent=1)
        print()


if __name__ == "__main__":
    main()
