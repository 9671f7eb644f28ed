#!/usr/bin/env bash
# Build the C libraries the browser build links against -- SDL2, FreeType,
# SDL2_ttf and SDL2_image -- for Emscripten, from Debian's source packages,
# and install them as static libraries into a prefix cached outside the
# checkout.  The prefix path is printed as the last line of stdout; all
# progress goes to stderr, and a cached run prints nothing else.
#
#   prefix=$(scripts/build_web_deps.sh)
#
# Cache root: $BYEORISOM_WEB_DEPS_CACHE, else $XDG_CACHE_HOME/byeorisom/web-deps,
# else ~/.cache/byeorisom/web-deps.  The prefix lives in <root>/<key>, where
# the key covers the four source package versions, the emcc version and this
# script's own contents, so changing any of them builds a fresh prefix.
#
# Why not Emscripten's ports (-sUSE_SDL=2 and friends): they download at build
# time, and only Debian's archive is reachable here.  For the same reason do
# not let CMake pick up <emscripten sysroot>/lib/cmake/SDL2, which is just a
# wrapper around -sUSE_SDL=2; point CMake at this prefix instead.
#
# EM_CACHE is left alone: Debian's emcc runs with a frozen cache
# (/usr/share/emscripten/cache, FROZEN_CACHE = True) that already holds the
# prebuilt system libraries, so nothing is ever built or written there.  An
# EM_CACHE pointing anywhere else starts empty and, still frozen, cannot be
# filled.
#
# Consuming the prefix:
#   * Compile with -I<prefix>/include/SDL2 -I<prefix>/include.  emcc puts its
#     own old SDL 1 headers on the system include path, so without an explicit
#     -I for SDL2 "SDL.h" resolves to the wrong library.
#   * With CMake, configure under emcmake with
#       -DCMAKE_PREFIX_PATH=<prefix> -DCMAKE_FIND_ROOT_PATH=<prefix>
#     (the Emscripten toolchain file re-roots every search into the sysroot,
#     so without CMAKE_FIND_ROOT_PATH nothing in the prefix is found).
#   * SDL2_image is built with its stb backend (PNG only, no libpng), yet its
#     installed CMake config still calls find_dependency(PNG) and links
#     PNG::PNG.  Declare an empty target before looking it up:
#       if(NOT TARGET PNG::PNG)
#         add_library(PNG::PNG INTERFACE IMPORTED)
#       endif()
#       find_package(SDL2 REQUIRED)
#       find_package(SDL2_ttf REQUIRED)
#       find_package(SDL2_image REQUIRED)
#       target_link_libraries(game PRIVATE SDL2_image::SDL2_image-static
#         SDL2_ttf::SDL2_ttf-static SDL2::SDL2-static)
#   * Node 18 and later define fetch(), which the loader emitted by this emcc
#     then uses for the .wasm file and fails on a plain path; run generated
#     .js files under node with --no-experimental-fetch.
set -euo pipefail

log() { printf 'build_web_deps: %s\n' "$*" >&2; }
die() { log "error: $*"; exit 1; }

SCRIPT_PATH=$(readlink -f "${BASH_SOURCE[0]}")
CACHE_ROOT=${BYEORISOM_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/byeorisom/web-deps}
SRC_PACKAGES=(libsdl2 freetype libsdl2-ttf libsdl2-image)
JOBS=${BYEORISOM_WEB_DEPS_JOBS:-$(nproc 2>/dev/null || echo 2)}

# emcc runs its JavaScript tools with node; Debian ships the modules they need
# (acorn, for the optimiser passes at -O1 and above) under /usr/share/nodejs.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        die "need root (or sudo) to run: $*"
    fi
}

# Wait for another apt/dpkg run (e.g. a provisioning step) instead of failing.
apt_get() {
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=1800 "$@"
}

APT_UPDATED=0
apt_update() {
    if [ "$APT_UPDATED" -eq 0 ]; then
        log "apt-get update"
        apt_get update -qq >&2
        APT_UPDATED=1
    fi
}

ensure_tools() {
    "$(dirname "$SCRIPT_PATH")/install_deps.sh" web
}

# Print deb-src stanzas mirroring the enabled Debian "deb" entries.
deb_src_entries_deb822() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
        {
            types = ""; uris = ""; body = ""
            for (i = 1; i <= NF; i++) {
                line = $i
                if (line ~ /^[ \t]*#/) continue
                if (line ~ /^Types:/) { types = line; continue }
                if (line ~ /^URIs:/) uris = line
                body = body line "\n"
            }
            if (types ~ /[ \t]deb([ \t]|$)/ && types !~ /deb-src/ &&
                uris ~ /debian/ && body !~ /(^|\n)Enabled:[ \t]*no/)
                printf "Types: deb-src\n%s\n", body
        }' "$f"
    done
}

deb_src_entries_oneline() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -e "$f" ] || continue
        sed -n -E 's/^[[:space:]]*deb[[:space:]]+(.*debian.*)$/deb-src \1/p' "$f"
    done
}

have_source_index() {
    local found
    found=$(apt-cache showsrc --only-source libsdl2 2>/dev/null | sed -n '/^Package:/p')
    [ -n "$found" ]
}

ensure_deb_src() {
    have_source_index && return 0
    local entries
    if ! grep -Eqs '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list &&
       ! grep -Eqs '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources; then
        entries=$(deb_src_entries_deb822)
        if [ -n "$entries" ]; then
            log "adding deb-src entries (/etc/apt/sources.list.d/byeorisom-deb-src.sources)"
            printf '%s\n' "$entries" | as_root tee /etc/apt/sources.list.d/byeorisom-deb-src.sources >/dev/null
        fi
        entries=$(deb_src_entries_oneline)
        if [ -n "$entries" ]; then
            log "adding deb-src entries (/etc/apt/sources.list.d/byeorisom-deb-src.list)"
            printf '%s\n' "$entries" | as_root tee /etc/apt/sources.list.d/byeorisom-deb-src.list >/dev/null
        fi
    fi
    APT_UPDATED=0
    apt_update
    have_source_index || die "no Debian source index available (deb-src) for libsdl2"
}

# Fill VERSION[pkg] with the newest version of each source package on offer
# (what a plain "apt-get source pkg" would fetch); the fetch below asks for
# exactly these versions so the cache key always matches what gets built.
declare -A VERSION
resolve_versions() {
    local pkg ver
    while read -r pkg ver; do
        if [ -z "${VERSION[$pkg]:-}" ] || dpkg --compare-versions "$ver" gt "${VERSION[$pkg]}"; then
            VERSION[$pkg]=$ver
        fi
    done < <(apt-cache showsrc --only-source "${SRC_PACKAGES[@]}" 2>/dev/null |
        awk '/^Package:/ { p = $2 } /^Version:/ { print p, $2 }')
    for pkg in "${SRC_PACKAGES[@]}"; do
        [ -n "${VERSION[$pkg]:-}" ] || die "source package $pkg not found"
    done
}

# ---------------------------------------------------------------------------

ensure_tools
ensure_deb_src
mkdir -p "$CACHE_ROOT"

resolve_versions
EMCC_VERSION=$(emcc -dumpversion 2>/dev/null) || die "emcc does not run"
EMSCRIPTEN_DEB=$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || echo none)
SCRIPT_HASH=$(sha256sum "$SCRIPT_PATH" | cut -c1-16)
KEY_TEXT="emcc=$EMCC_VERSION emscripten-deb=$EMSCRIPTEN_DEB script=$SCRIPT_HASH"
for pkg in "${SRC_PACKAGES[@]}"; do
    KEY_TEXT+=" $pkg=${VERSION[$pkg]}"
done
KEY="emcc-$EMCC_VERSION-$(printf '%s' "$KEY_TEXT" | sha256sum | cut -c1-16)"
PREFIX="$CACHE_ROOT/$KEY"
STAMP="$PREFIX/.complete"

if [ -f "$STAMP" ]; then
    printf '%s\n' "$PREFIX"
    exit 0
fi

exec {lock_fd}>"$CACHE_ROOT/.lock"
if ! flock -n "$lock_fd"; then
    log "waiting for another build in $CACHE_ROOT"
    flock "$lock_fd"
fi
if [ -f "$STAMP" ]; then  # another run finished it while we waited
    printf '%s\n' "$PREFIX"
    exit 0
fi

log "building into $PREFIX"
log "  $KEY_TEXT"
WORK="$CACHE_ROOT/work-$KEY"
rm -rf "$PREFIX" "$WORK"
mkdir -p "$PREFIX" "$WORK/src" "$WORK/build"
START=$SECONDS

FETCH=()
for pkg in "${SRC_PACKAGES[@]}"; do
    FETCH+=("$pkg=${VERSION[$pkg]}")
done
# As root, apt's download sandbox user cannot write into our folder; skip it.
APT_SANDBOX=()
[ "$(id -u)" -ne 0 ] || APT_SANDBOX=(-o APT::Sandbox::User=root)
log "fetching sources: ${FETCH[*]}"
(cd "$WORK/src" && apt-get source -qq "${APT_SANDBOX[@]}" "${FETCH[@]}") >&2

# dpkg-source unpacks into <package>-<upstream version>.
src_dir() {
    local ver=${VERSION[$1]}
    ver=${ver#*:}
    local d="$WORK/src/$1-${ver%-*}"
    [ -d "$d" ] || die "unpacked source for $1 not found at $d"
    printf '%s\n' "$d"
}

SDL_INC_FLAGS="-I$PREFIX/include/SDL2 -I$PREFIX/include"

cmake_build() {
    local name=$1 src=$2
    shift 2
    local build="$WORK/build/$name" t0=$SECONDS
    log "configuring $name"
    emcmake cmake -S "$src" -B "$build" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" \
        -DCMAKE_PREFIX_PATH="$PREFIX" \
        -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
        -DBUILD_SHARED_LIBS=OFF \
        "$@" >"$WORK/build/$name.configure.log" 2>&1 ||
        { tail -n 40 "$WORK/build/$name.configure.log" >&2; die "configuring $name failed"; }
    log "building $name"
    cmake --build "$build" -j"$JOBS" >"$WORK/build/$name.build.log" 2>&1 ||
        { tail -n 40 "$WORK/build/$name.build.log" >&2; die "building $name failed"; }
    cmake --install "$build" >"$WORK/build/$name.install.log" 2>&1 ||
        { tail -n 40 "$WORK/build/$name.install.log" >&2; die "installing $name failed"; }
    log "  $name done in $((SECONDS - t0))s"
}

cmake_build sdl2 "$(src_dir libsdl2)" \
    -DSDL_SHARED=OFF \
    -DSDL_STATIC=ON \
    -DSDL_TEST=OFF \
    -DSDL_TESTS=OFF

cmake_build freetype "$(src_dir freetype)" \
    -DFT_DISABLE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON

cmake_build sdl2_ttf "$(src_dir libsdl2-ttf)" \
    -DCMAKE_C_FLAGS="$SDL_INC_FLAGS" \
    -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_INSTALL=ON

cmake_build sdl2_image "$(src_dir libsdl2-image)" \
    -DCMAKE_C_FLAGS="$SDL_INC_FLAGS" \
    -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_TESTS=OFF \
    -DSDL2IMAGE_INSTALL=ON \
    -DSDL2IMAGE_PNG=ON \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF \
    -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
    -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
    -DSDL2IMAGE_XV=OFF

for lib in libSDL2.a libfreetype.a libSDL2_ttf.a libSDL2_image.a; do
    [ -f "$PREFIX/lib/$lib" ] || die "$lib missing from $PREFIX/lib after install"
done

printf '%s\n' "$KEY_TEXT" >"$PREFIX/.complete.tmp"
mv "$PREFIX/.complete.tmp" "$STAMP"
rm -rf "$WORK"
log "done in $((SECONDS - START))s"
printf '%s\n' "$PREFIX"
