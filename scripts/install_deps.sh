#!/usr/bin/env bash
# Installs from Debian's archive what one use of the project needs and is not there yet;
# quiet when everything is. Playing needs only `play`: no test tool lands on a player's
# machine.
#   scripts/install_deps.sh GROUP...
#     play          build tools and the game's libraries (./run.sh)
#     test          play, plus the unit, window and format checks' tools (./test.sh)
#     web           the browser build's compiler and source-package tools (scripts/build_web.sh)
#     browser-test  Chromium, Node.js and the browser tests' npm packages (tests/browser/run.sh)
#     lint          Node.js and the page's linter and formatter (scripts/lint_web.sh, format_web.sh)
#     fuzz          play, plus clang and its fuzzer runtime (scripts/run_fuzz.sh)
#     bench         play, plus Google Benchmark, hyperfine, valgrind, wrk, nginx and fio (bench/)
#     font          the tools that make the built-in font subset (scripts/make_builtin_font.sh)
#     server        the records server's libraries, and PostgreSQL for its tests (./test.sh)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

play=(build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
      libfontconfig-dev fonts-noto-cjk esbuild)
test=(libgtest-dev googletest xvfb xauth xdotool x11-utils imagemagick clang-format python3)
web=(emscripten dpkg-dev cmake make ninja-build python3 brotli gzip esbuild)
browser_test=(chromium nginx)
fuzz=(clang libclang-rt-14-dev)
bench=(libbenchmark-dev hyperfine valgrind python3 wrk nginx fio brotli)
font=(fonttools fonts-noto-cjk)
server=(libcpp-httplib-dev nlohmann-json3-dev libsodium-dev libsqlite3-dev libpq-dev libutf8proc-dev
        libpwquality-dev cracklib-runtime postgresql)

[ $# -gt 0 ] || { sed -n '5,14p' "$0" >&2; exit 2; }

wanted=()
need_npm=0
need_lint=0
need_lighthouse=0
for group in "$@"; do
  case "$group" in
    play) wanted+=("${play[@]}") ;;
    test) wanted+=("${play[@]}" "${test[@]}") ;;
    web) wanted+=("${web[@]}") ;;
    browser-test) wanted+=("${browser_test[@]}"); need_npm=1 ;;
    lint) need_lint=1 ;;
    fuzz) wanted+=("${play[@]}" "${fuzz[@]}") ;;
    bench) wanted+=("${play[@]}" "${bench[@]}"); need_npm=1; need_lighthouse=1 ;;
    font) wanted+=("${font[@]}") ;;
    server) wanted+=("${play[@]}" "${server[@]}") ;;
    *) echo "install_deps.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    case " ${missing[*]} " in *" $package "*) ;; *) missing+=("$package") ;; esac
  fi
done
# Node.js may come from elsewhere than Debian; any node with npm will do.
if { [ "$need_npm" = 1 ] || [ "$need_lint" = 1 ]; } && ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  sudo=
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "Installing: ${missing[*]}" >&2
  # Waits for another apt run (a provisioning step) instead of failing.
  apt=($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1800)
  "${apt[@]}" update -qq >&2
  "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# The browser tests' own packages, pinned by their lock file.
if [ "$need_npm" = 1 ] && [ ! -d "$root/tests/browser/node_modules/playwright-core" ]; then
  (cd "$root/tests/browser" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
# The page's linter and formatter, pinned by their lock file.
if [ "$need_lint" = 1 ] && { [ ! -d "$root/tools/web_lint/node_modules/eslint" ] ||
  [ ! -d "$root/tools/web_lint/node_modules/prettier" ]; }; then
  (cd "$root/tools/web_lint" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
# Lighthouse for the serving benchmark, pinned by its lock file (it brings no browser).
if [ "$need_lighthouse" = 1 ] && [ ! -d "$root/bench/lighthouse/node_modules/lighthouse" ]; then
  (cd "$root/bench/lighthouse" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
