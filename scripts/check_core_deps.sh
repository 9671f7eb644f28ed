#!/usr/bin/env bash
# Fails when any unit of the SDL-free core (byeorisom_core, its web flavour and the facts
# writer) reaches an
# SDL header, directly or through another header. Reads the build's compile_commands.json
# and asks the compiler for each unit's full list of headers.
#   scripts/check_core_deps.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}

exec python3 - "$build" <<'PY'
import json, re, shlex, subprocess, sys

build = sys.argv[1]
with open(f"{build}/compile_commands.json") as f:
    entries = json.load(f)
core = [e for e in entries
        if re.search(r"CMakeFiles/(byeorisom_core(_web)?|make_web_facts)\.dir/", e.get("output", "") + e.get("command", ""))]
if not core:
    sys.exit(f"no core units found in {build}/compile_commands.json")
sdl = re.compile(r"(^|/)SDL2?/|(^|/)SDL[^/\s]*\.h\b")
bad = 0
for entry in core:
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept, skip = [], False
    for arg in args:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg != "-c":
            kept.append(arg)
    run = subprocess.run(kept + ["-M", "-MF", "/dev/stdout"], cwd=entry["directory"],
                         capture_output=True, text=True)
    if run.returncode != 0:
        print(f"{entry['file']}: cannot list its headers:\n{run.stderr}", file=sys.stderr)
        bad += 1
        continue
    headers = run.stdout.replace("\\\n", " ").split()
    reached = sorted({h for h in headers if sdl.search(h)})
    if reached:
        print(f"{entry['file']} reaches SDL: {' '.join(reached)}", file=sys.stderr)
        bad += 1
if bad:
    sys.exit(f"{bad} core unit(s) reach SDL")
print(f"core: {len(core)} units, none reaches SDL")
PY
