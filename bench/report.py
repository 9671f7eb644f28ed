#!/usr/bin/env python3
"""Turns the raw results of bench/run.sh into the figures table of bench/README.md: each
figure beside its budget, frame costs also as a ratio to the clear-and-present floor.

    python3 bench/report.py RESULTS_DIR README
"""
import json
import sys
from pathlib import Path

BEGIN = "<!-- figures:begin (written by bench/report.py) -->"
END = "<!-- figures:end -->"

QUESTION_MS = 1.0
QUESTION_RATIO = 2.5
STUDY_MS = 2.5
LEVEL_OVERLAY_MS = 3.0
STARTUP_MS = 150.0
MEMORY_MB = 60.0
BROWSER_GZIP_MB = 0.55
FIRST_STATE_MS = 1500.0
SLOWED_START_MS = 2000.0
FIRST_VISIT_RATIO = 1.05

# Benchmark name, what the row shows, and its budget: (limit in ms, also the floor ratio).
SCREENS = [
    ("floor", "Clear and present only (the floor)", None),
    ("menu", "Menu", None),
    ("study_first_level", "Study screen, level 1 (2 medicines)", (STUDY_MS, False)),
    ("study_last_level", "Study screen, level 20 (4 medicines)", (STUDY_MS, False)),
    ("question_first_level", "Question, level 1", (QUESTION_MS, True)),
    ("question_last_level", "Question, level 20", (QUESTION_MS, True)),
    ("question_with_toast", "Question with the answer toast", (QUESTION_MS, True)),
    ("level_summary", "Level summary (level-complete overlay)", (LEVEL_OVERLAY_MS, False)),
    ("final_summary", "Final summary (game-complete overlay)", None),
    ("guide", "Game guide", None),
]


def load(path):
    return json.loads(path.read_text()) if path.exists() else None


def medians(frames):
    """Median real and CPU time in ms per benchmark name."""
    out = {}
    for row in frames["benchmarks"]:
        if row.get("aggregate_name") != "median" or row.get("error_occurred"):
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[row["time_unit"]]
        name = row["run_name"].split("/", 1)[-1]
        out[name] = (row["real_time"] * scale, row["cpu_time"] * scale)
    return out


def verdict(ok):
    return "met" if ok else "**missed**"


def frame_table(frames, title):
    costs = medians(frames)
    floor_ms = costs.get("floor", (None, None))[0]
    lines = [
        f"**{title}**",
        "",
        "| frame | median | CPU median | × floor | budget | |",
        "|---|---:|---:|---:|---|---|",
    ]
    for name, label, budget in SCREENS:
        if name not in costs:
            lines.append(f"| {label} | not measured | | | | |")
            continue
        real_ms, cpu_ms = costs[name]
        ratio = real_ms / floor_ms if floor_ms else float("nan")
        budget_text, result = "", ""
        if budget:
            limit, with_ratio = budget
            budget_text = f"≤ {limit:g} ms"
            missed = [] if real_ms <= limit else ["time"]
            if with_ratio:
                budget_text += f", ≤ {QUESTION_RATIO:g} × floor"
                if ratio > QUESTION_RATIO:
                    missed.append("× floor")
            result = verdict(not missed) + (f" ({', '.join(missed)})" if missed else "")
        lines.append(
            f"| {label} | {real_ms:.3f} ms | {cpu_ms:.3f} ms | {ratio:.2f} | {budget_text} | {result} |"
        )
    if "construct_and_first_frame" in costs:
        real_ms, cpu_ms = costs["construct_and_first_frame"]
        lines.append(
            f"| Building the game object + its first frame (in process) | {real_ms:.2f} ms "
            f"| {cpu_ms:.2f} ms | | part of start-up | |"
        )
    return lines


def startup_row(label, result):
    if not result:
        return f"| {label} | not measured | | |"
    run = result["results"][0]
    median_ms = run["median"] * 1e3
    return (
        f"| {label} | {median_ms:.1f} ms (min {run['min'] * 1e3:.1f}, max {run['max'] * 1e3:.1f}) "
        f"| ≤ {STARTUP_MS:g} ms | {verdict(median_ms <= STARTUP_MS)} |"
    )


def memory_row(label, result):
    if not result:
        return f"| {label} | not measured | | |"
    to_mb = lambda kb: kb * 1024 / 1e6
    after = to_mb(result["rss_after_game_kb"])
    peak = to_mb(result["peak_rss_kb"])
    return (
        f"| {label} | {after:.1f} MB after the game ({to_mb(result['rss_anon_kb']):.1f} MB "
        f"anonymous, {to_mb(result['rss_file_kb']):.1f} MB mapped files), peak {peak:.1f} MB "
        f"(at the menu {to_mb(result['rss_at_menu_kb']):.1f} MB) | ≤ {MEMORY_MB:g} MB "
        f"| {verdict(peak <= MEMORY_MB)} |"
    )


def report(results):
    machine = load(results / "machine.json") or {}
    lines = [
        BEGIN,
        "",
        f"Measured {machine.get('date', '?')} on {machine.get('cpu', '?')} "
        f"({machine.get('cores', '?')} cores, timed programs pinned with "
        f"`{machine.get('pinned', 'none')}`), commit {machine.get('commit', '?')}. "
        f"Load average (1, 5, 15 min) before: {machine.get('load_before', '?')}; "
        f"after: {machine.get('load_after', '?')}. Medians of "
        f"{machine.get('repetitions', '?')} repetitions; 1440 x 900, software drawing.",
        "",
    ]
    frames = load(results / "frames_dummy.json")
    if frames:
        lines += frame_table(frames, "Frame costs, SDL's dummy video driver (present does nothing)")
        lines.append("")
    frames_builtin = load(results / "frames_builtin_font.json")
    if frames_builtin:
        lines += frame_table(
            frames_builtin,
            "Frame costs, dummy driver, no system Korean font (the built-in font instead)",
        )
        lines.append("")
    frames_x11 = load(results / "frames_x11.json")
    if frames_x11:
        lines += frame_table(frames_x11, "Frame costs on an X server (Xvfb; present sends the frame)")
        lines.append("")
    lines += [
        "**Start-up and memory**",
        "",
        "| figure | measured | budget | |",
        "|---|---|---|---|",
        startup_row(
            "Start-up to the first presented frame, dummy driver "
            f"(median of {machine.get('startup_runs', '?')})",
            load(results / "startup_dummy.json"),
        ),
        startup_row(
            "Start-up to the first presented frame, X server (Xvfb)",
            load(results / "startup_x11.json"),
        ),
        memory_row("Resident memory, whole game, dummy driver", load(results / "memory_dummy.json")),
        memory_row("Resident memory, whole game, X server (Xvfb)", load(results / "memory_x11.json")),
    ]
    browser = load(results / "browser.json")
    if browser:
        gzip_mb = browser["total_gzip_bytes"] / 1e6
        first_ms = browser["first_set_state_median_ms"]
        samples = ", ".join(f"{value:.0f}" for value in browser["first_set_state_ms"])
        lines += [
            (
                f"| Browser: byeorisom.wasm + byeorisom.js gzipped | {gzip_mb:.3f} MB "
                f"({browser['total_bytes'] / 1e6:.3f} MB raw; gzip -9: "
                f"{browser['total_gzip9_bytes'] / 1e6:.3f} MB) | ≤ {BROWSER_GZIP_MB:g} MB "
                f"| {verdict(gzip_mb <= BROWSER_GZIP_MB)} |"
            ),
            (
                f"| Browser: page load to the first setState, Chromium {browser['chromium_version']}"
                f" (median of {len(browser['first_set_state_ms'])}: {samples} ms) "
                f"| {first_ms:.0f} ms | ≤ {FIRST_STATE_MS:g} ms "
                f"| {verdict(first_ms <= FIRST_STATE_MS)} |"
            ),
        ]
        slowed = browser.get("slowed_start", {}).get("after")
        if slowed:
            usable = slowed["medians"]["first_state"]
            samples = ", ".join(f"{value:.0f}" for value in slowed["first_state_ms"])
            lines.append(
                f"| Browser: a cold start with the CPU slowed {slowed['throttle']:g} x, the start "
                f"button usable (median of {slowed['loads']}: {samples} ms) | {usable:.0f} ms "
                f"| ≤ {SLOWED_START_MS:g} ms | {verdict(usable <= SLOWED_START_MS)} |"
            )
        visit = browser.get("first_visit", {}).get("after")
        if visit:
            lines.append(
                f"| Browser: a first visit, bytes sent against the files' own size "
                f"({visit['bytes_sent'] / 1e6:.3f} MB for {visit['files_bytes'] / 1e6:.3f} MB) "
                f"| {visit['ratio']:.3f} | ≤ {FIRST_VISIT_RATIO:g} "
                f"| {verdict(visit['ratio'] <= FIRST_VISIT_RATIO)} |"
            )
        idle = browser.get("idle", {})
        bare = idle.get("bare_animation_loop")
        after = idle.get("after")
        if bare and after:
            limit = 2 * bare
            lines += [
                "",
                f"**Browser main thread, idle, 1280 x 800** (busy share of wall time, CDP "
                f"TaskDuration over {browser.get('idle_seconds', '?')} s; a bare animation "
                f"loop in the same run: {100 * bare:.1f} %)",
                "",
                "| screen | busy | budget | |",
                "|---|---:|---|---|",
            ]
            for key, name, budgeted in [
                ("start_screen", "Start screen", True),
                ("study_screen", "Study screen", False),
                ("question", "Question, nothing happening", True),
                ("toast", "Answer toast, from the press until it is gone", False),
            ]:
                share = after[key]
                budget = f"≤ 2 × bare loop ({100 * limit:.1f} %)" if budgeted else ""
                result = verdict(share <= limit) if budgeted else ""
                lines.append(f"| {name} | {100 * share:.1f} % | {budget} | {result} |")
            rates = after.get("frames_per_second", {})
            if rates:
                shown = ", ".join(f"{hz} Hz: {fps:.1f}" for hz, fps in rates.items())
                ok = all(55 <= fps <= 61 for fps in rates.values())
                lines += [
                    "",
                    "| figure | measured | budget | |",
                    "|---|---|---|---|",
                    f"| Game frames a second, emulated displays | {shown} | 55 to 61 | {verdict(ok)} |",
                ]
    lines += ["", END]
    return "\n".join(lines)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    results, readme = Path(sys.argv[1]), Path(sys.argv[2])
    text = readme.read_text()
    start, end = text.find(BEGIN), text.find(END)
    if start < 0 or end < start:
        sys.exit(f"{readme} has no figures block ({BEGIN} ... {END})")
    readme.write_text(text[:start] + report(results) + text[end + len(END):])


if __name__ == "__main__":
    main()
