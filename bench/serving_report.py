#!/usr/bin/env python3
"""Writes the serving table of bench/README.md (between its serving markers) from the
results of bench/serving_bench.sh: every figure beside its reference and their ratio.
  serving_report.py RESULTS_DIR README"""
import glob
import json
import os
import statistics
import sys

results, readme = sys.argv[1], sys.argv[2]


def load(name, default=None):
    path = os.path.join(results, name)
    if not os.path.exists(path):
        return default
    with open(path, encoding="utf-8") as file:
        return json.load(file)


machine = load("machine.json", {})
runs = {}
with open(os.path.join(results, "wrk.jsonl"), encoding="utf-8") as file:
    for line in file:
        run = json.loads(line)
        runs[(run["name"], run["mode"], run["connections"])] = run["result"]
connections = sorted({key[2] for key in runs})


def figure(name, mode, c, field="rps"):
    result = runs.get((name, mode, c))
    return result.get(field) if result else None


def ratio(a, b):
    return f"{a / b:.2f}" if a and b else "–"


def met(ok):
    return "met" if ok else "**missed**"


out = []
out.append(
    f"Measured {machine.get('date', '?')} on {machine.get('cpu', '?')} ({machine.get('cores', '?')} cores), "
    f"commit {machine.get('commit', '?')}"
    + (f", beside the build in `{machine['before']}` as before" if machine.get("before") else "")
    + f". Load average (1, 5, 15 min) before: {machine.get('load_before', '?')}; after: "
    f"{machine.get('load_after', '?')}. wrk runs of {machine.get('seconds', '?')} s each.")
out.append("")

fio = load("fio.json")
writers = []
with open(os.path.join(results, "sqlite_writer.jsonl"), encoding="utf-8") as file:
    writers = [json.loads(line) for line in file if line.strip()]
writer = {key: statistics.mean(w[key] for w in writers) for key in writers[0]} if writers else {}
fsyncs = None
if fio:
    job = fio["jobs"][0]
    fsyncs = job["write"]["iops"]
out.append("**The disk** (the references for the records)")
out.append("")
out.append("| reference | figure |")
out.append("|---|---:|")
if fsyncs:
    out.append(f"| fio: 4 KiB writes, each followed by fsync | {fsyncs:,.0f} a second |")
out.append(f"| one SQLite writer alone (WAL, `synchronous=FULL`, 11 records a transaction; mean of "
           f"{len(writers)} runs: " + ", ".join(f"{w['batches_per_second']:,.0f}" for w in writers)
           + f") | {writer.get('batches_per_second', 0):,.0f} batches a second "
           f"({writer.get('records_per_second', 0):,.0f} records) |")
out.append("")

out.append("**wrk: requests a second (median latency in ms)**, kept alive and with a new "
           "connection per request (`Connection: close`)")
out.append("")
out.append("| load | connection | " + " | ".join(f"{c}" for c in connections) + " |")
out.append("|---|---|" + "---:|" * len(connections))
names = []
for key in runs:
    if key[0] not in names:
        names.append(key[0])
for name in names:
    for mode in ("keepalive", "close"):
        cells = []
        for c in connections:
            result = runs.get((name, mode, c))
            if not result or not result.get("rps"):
                cells.append("–")
                continue
            failed = f", {result['failed']} failed" if result.get("failed") else ""
            cells.append(f"{result['rps']:,.0f} ({result['p50_ms']:.2f}{failed})")
        label = "kept alive" if mode == "keepalive" else "new each time"
        out.append(f"| {name} | {label} | " + " | ".join(cells) + " |")
out.append("")

rows = []
for target in ("server static", "server health"):
    p50 = figure(target, "keepalive", 1, "p50_ms")
    rows.append((f"{target}: p50, one kept-alive connection", f"{p50:.3f} ms" if p50 else "–",
                 "", "", "< 1 ms", met(p50 is not None and p50 < 1)))
p50 = figure("after SQLite records", "keepalive", 1, "p50_ms")
rows.append(("records batch, SQLite: p50, one kept-alive connection",
             f"{p50:.3f} ms" if p50 else "–", "", "", "< 5 ms", met(p50 is not None and p50 < 5)))
for mode, label in (("keepalive", "kept alive"), ("close", "new each time")):
    a = figure("server static", mode, 64)
    b = figure("nginx static", mode, 64)
    rows.append((f"static file at 64 connections, {label}: server against nginx",
                 f"{a or 0:,.0f}/s", f"{b or 0:,.0f}/s", ratio(a, b), "", ""))
single = writer.get("batches_per_second")
for mode, label in (("close", "new each time"), ("keepalive", "kept alive")):
    a = figure("after SQLite records", mode, 64)
    rows.append((f"SQLite records at 64 connections, {label}: against one writer alone",
                 f"{a or 0:,.0f} batches/s", f"{single or 0:,.0f}/s", ratio(a, single), "≥ 0.50",
                 met(a is not None and single and a / single >= 0.5)))
for database in ("SQLite", "PostgreSQL"):
    for c in (64, 256):
        a = figure(f"after {database} records", "close", c)
        b = figure(f"before {database} records", "close", c)
        if b:
            rows.append((f"{database} records at {c} connections, new each time: after against before",
                         f"{a or 0:,.0f} batches/s", f"{b:,.0f}/s", ratio(a, b),
                         "≥ 1.00 (± 3 %)" if database == "PostgreSQL" else "",
                         met(a and a / b >= 0.97) if database == "PostgreSQL" else ""))

lighthouse = {}
for name in ("server", "nginx"):
    reports = []
    for path in sorted(glob.glob(os.path.join(results, f"lighthouse_{name}_*.json"))):
        with open(path, encoding="utf-8") as file:
            report = json.load(file)
        if report.get("categories", {}).get("performance", {}).get("score") is None:
            continue
        audits = report["audits"]
        reports.append({
            "score": 100 * report["categories"]["performance"]["score"],
            "lcp": audits["largest-contentful-paint"]["numericValue"] / 1000,
            "bytes": audits["total-byte-weight"]["numericValue"] / 1e6,
        })
    if reports:
        lighthouse[name] = {key: statistics.median(r[key] for r in reports) for key in reports[0]}
        lighthouse[name]["runs"] = len(reports)
        lighthouse[name]["scores"] = [f"{r['score']:.0f}" for r in reports]
if "server" in lighthouse and "nginx" in lighthouse:
    s, n = lighthouse["server"], lighthouse["nginx"]
    rows.append((f"Lighthouse mobile, game page: performance score (median of {s['runs']}, in "
                 f"turn: server {', '.join(s['scores'])}; nginx {', '.join(n['scores'])})",
                 f"{s['score']:.0f}", f"{n['score']:.0f} (nginx)", ratio(s["score"], n["score"]),
                 "≥ nginx's", met(s["score"] >= n["score"])))
    rows.append(("Lighthouse: largest contentful paint", f"{s['lcp']:.2f} s", f"{n['lcp']:.2f} s",
                 ratio(s["lcp"], n["lcp"]), "", ""))
    rows.append(("Lighthouse: bytes sent", f"{s['bytes']:.3f} MB", f"{n['bytes']:.3f} MB",
                 ratio(s["bytes"], n["bytes"]), "", ""))

served = load("browser_serve.json")
if served:
    server, nginx = served["servers"].get("server", {}), served["servers"].get("nginx", {})
    for name, label in (("server", "the server"), ("nginx", "nginx")):
        visit = served["servers"].get(name, {}).get("first_visit")
        if visit:
            rows.append((f"first visit through {label}: bytes on the wire, headers too ({visit['requests']} "
                         f"requests), against the `gzip -9` size of the {visit['files']} files fetched",
                         f"{visit['bytes_sent'] / 1e6:.3f} MB", f"{visit['files_gzip9_bytes'] / 1e6:.3f} MB",
                         f"{visit['ratio_to_gzip9']:.2f}", "≤ 1.05" if name == "server" else "",
                         met(visit["ratio_to_gzip9"] <= 1.05) if name == "server" else ""))
    tablets = server.get("tablets_at_once", {})
    memory = tablets.get("memory")
    if memory:
        rows.append((f"{tablets['tablets']} fresh tablets loading at once: the server's resident memory "
                     f"at its highest (sampled every 10 ms; before {memory['before_bytes'] / 2**20:.1f} MiB, "
                     f"after {memory['after_bytes'] / 2**20:.1f} MiB)",
                     f"{memory['peak_sampled_bytes'] / 2**20:.1f} MiB", "", "", "< 64 MB",
                     met(memory["peak_sampled_bytes"] < 64e6)))
        rows.append((f"{tablets['tablets']} tablets at once: the last start button shown, server against nginx",
                     f"{tablets['all_shown_ms']:,} ms",
                     f"{nginx.get('tablets_at_once', {}).get('all_shown_ms', 0):,} ms",
                     ratio(tablets["all_shown_ms"], nginx.get("tablets_at_once", {}).get("all_shown_ms")),
                     "", ""))
    a, b = server.get("slowed_start"), nginx.get("slowed_start")
    if a and b:
        first, second = a["medians"]["first_state"], b["medians"]["first_state"]
        rows.append((f"start with the CPU slowed {a['throttle']} times, the start button usable (median of "
                     f"{a['loads']}, in turn: server {', '.join(map(str, a['first_state_ms']))}; nginx "
                     f"{', '.join(map(str, b['first_state_ms']))} ms)",
                     f"{first:,} ms", f"{second:,} ms (nginx)", ratio(first, second), "≤ 1.10",
                     met(first / second <= 1.10)))

idle = load("desktop_idle.json")
if idle:
    def median_of(key, field):
        values = [r[key][field] for r in idle["rounds"] if key in r]
        return statistics.median(values) if values else None
    bare, game, before = (median_of("bare", "cpu_percent"), median_of("game", "cpu_percent"),
                          median_of("game_before", "cpu_percent"))
    fps = median_of("game", "fps")
    # Older runs counted presented frames only.
    presents = median_of("game", "presents_per_second")
    shown = f", {presents:.0f} presented a second" if presents is not None else ""
    rows.append((f"desktop question screen, whole process (median of {len(idle['rounds'])} × "
                 f"{idle['seconds']} s on Xvfb) against a bare SDL loop",
                 f"{game:.2f} % of a core at {fps:.1f} fps{shown}",
                 f"{bare:.2f} % at {median_of('bare', 'fps'):.1f} fps", ratio(game, bare), "≤ 2.5",
                 met(game / bare <= 2.5 and fps >= 59)))
    if before:
        rows.append(("desktop question screen: before (the other build given)",
                     f"{before:.2f} % at {median_of('game_before', 'fps'):.1f} fps",
                     f"{bare:.2f} %", ratio(before, bare), "", ""))

out.append("**Each figure beside its reference**")
out.append("")
out.append("| figure | measured | reference | ratio | goal | |")
out.append("|---|---:|---:|---:|---|---|")
for row in rows:
    out.append("| " + " | ".join(row) + " |")

with open(readme, encoding="utf-8") as file:
    text = file.read()
begin, end = "<!-- serving:begin (written by bench/serving_report.py) -->", "<!-- serving:end -->"
start, stop = text.index(begin) + len(begin), text.index(end)
text = text[:start] + "\n\n" + "\n".join(out) + "\n\n" + text[stop:]
with open(readme, "w", encoding="utf-8") as file:
    file.write(text)
