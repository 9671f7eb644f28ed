#!/usr/bin/env bash
# Rebuilds the font that is compiled into the game, so Korean text always
# renders, even on a machine (or browser) that has no Korean font at all.
#
#   scripts/make_builtin_font.sh
#
# Output (all committed; the build embeds an .otf, see cmake/EmbedFile.cmake):
#   game/assets/fonts/builtin/NotoSansCJKkr-Bold-subset.otf
#   game/assets/fonts/builtin/NotoSansCJKkr-Bold-web-subset.otf (the browser build's)
#   game/assets/fonts/builtin/LICENSE-OFL.txt
#
# The subset is cut from Debian's Noto Sans CJK KR Bold and holds:
#   - printable ASCII and the middle dot (U+00B7)
#   - the 2,350 everyday Hangul syllables (the KS X 1001 set)
#   - the Hangul compatibility jamo (ㄱ..ㅣ), for first-consonant hints
#   - every non-ASCII character found in the game's own sources, plus a fixed
#     list of words the game cannot do without, in case the sources move.
# Re-run it whenever new Korean text lands in the game: a syllable outside the
# everyday set shows up as an empty box until the font is rebuilt.
#
# The subset drops hinting, vertical metrics and OpenType layout features:
# the game draws large text through SDL_ttf without a shaping engine, and the
# browser build pays for every byte.
set -euo pipefail

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out_dir="${repo_root}/game/assets/fonts/builtin"
out_font="${out_dir}/NotoSansCJKkr-Bold-subset.otf"
out_license="${out_dir}/LICENSE-OFL.txt"

src_collection="/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
debian_copyright="/usr/share/doc/fonts-noto-cjk/copyright"
family="Noto Sans CJK KR"

# Words the game must always be able to show; kept here so the font stays
# usable even if the scan below misses a file.
always_text="벼리솜 약을 언제 어떻게 드시는지 기억해 보세요. 혈압약 당뇨약 소화제 관절약 수면제 비타민 위장약 눈 영양제 아침 낮 저녁 밤 식전 식후 자기 전 현재 플랫폼 게임 안내 전망기억 복약 천천히 떠올려 관련 진단 치료 의사 약사"

"$(dirname "${BASH_SOURCE[0]}")/install_deps.sh" font

# pyftsubset runs on Debian's python; a python3 earlier on PATH (pyenv, venv)
# may not have fontTools, so use whichever interpreter can import it.
python=""
for candidate in /usr/bin/python3 python3; do
    if "${candidate}" -c 'import fontTools' >/dev/null 2>&1; then
        python="${candidate}"
        break
    fi
done
if [[ -z "${python}" ]]; then
    echo "error: no python3 with fontTools found" >&2
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT

# The .ttc holds one face per region (JP, KR, SC, TC, HK, and Mono variants);
# the order is not something to rely on, so look the Korean one up by name.
font_number="$("${python}" - "${src_collection}" "${family}" <<'EOF'
import sys
from fontTools.ttLib import TTCollection
path, family = sys.argv[1], sys.argv[2]
for i, font in enumerate(TTCollection(path, lazy=True).fonts):
    if font["name"].getDebugName(1) == family:
        print(i)
        break
else:
    sys.exit(f"no face named {family!r} in {path}")
EOF
)"
echo "Using face ${font_number} (${family}) of ${src_collection}" >&2

# Build the code point list. "required" must all be in the font or the script
# fails; characters that only come from the source scan are reported if the
# font lacks them (emoji, say) but do not stop the build.
"${python}" - "${repo_root}" "${always_text}" "${work}" <<'EOF'
import os, sys
root, always_text, work = sys.argv[1], sys.argv[2], sys.argv[3]

required = set(range(0x20, 0x7F))           # printable ASCII
required.add(0xB7)                           # middle dot
for b1 in range(0xB0, 0xC9):                 # the 2,350 common syllables
    for b2 in range(0xA1, 0xFF):
        required.add(ord(bytes([b1, b2]).decode("euc-kr")))
required |= set(range(0x3131, 0x318F))       # compatibility jamo ㄱ..ㆎ
required |= {ord(c) for c in always_text if c != "\n"}

scanned = {}
exts = (".cpp", ".hpp", ".h", ".html", ".js", ".json")
for top in ("game", "shared", "web"):
    base = os.path.join(root, top)
    for dirpath, dirnames, filenames in os.walk(base):
        dirnames[:] = sorted(d for d in dirnames
                             if not d.startswith((".", "build")) and d != "node_modules")
        for name in sorted(filenames):
            if not name.endswith(exts):
                continue
            path = os.path.join(dirpath, name)
            try:
                text = open(path, encoding="utf-8").read()
            except UnicodeDecodeError:
                print(f"warning: {os.path.relpath(path, root)} is not UTF-8, skipped",
                      file=sys.stderr)
                continue
            for c in text:
                cp = ord(c)
                # Skip ASCII (covered) and invisible marks such as a BOM.
                if cp > 0x7F and c.isprintable():
                    scanned.setdefault(cp, os.path.relpath(path, root))

with open(os.path.join(work, "required.txt"), "w") as f:
    f.writelines(f"U+{cp:04X}\n" for cp in sorted(required))
with open(os.path.join(work, "all.txt"), "w") as f:
    f.writelines(f"U+{cp:04X}\n" for cp in sorted(required | set(scanned)))
with open(os.path.join(work, "scanned.txt"), "w") as f:
    f.writelines(f"U+{cp:04X} {path}\n" for cp, path in sorted(scanned.items()))

extra = set(scanned) - required
print(f"{len(required)} required code points, {len(scanned)} non-ASCII in sources "
      f"({len(extra)} beyond the required set)", file=sys.stderr)
EOF

common_args=(
    "${src_collection}"
    --font-number="${font_number}"
    --unicodes-file="${work}/all.txt"
    --layout-features=''
    --no-hinting
    --notdef-outline                   # missing characters show as a box, not as nothing
    "--drop-tables+=vhea,vmtx,VORG"    # no vertical text in the game
    "--name-IDs=0,1,2,3,4,5,6,7,13,14" # keep copyright and licence notices
    --no-recalc-timestamp              # same input -> same bytes
)

# Flattening CFF subroutines makes the file bigger but compresses better; the
# browser build ships it compressed, so keep whichever is smaller gzipped.
pyftsubset "${common_args[@]}" --output-file="${work}/plain.otf"
pyftsubset "${common_args[@]}" --desubroutinize --output-file="${work}/flat.otf"
gz_size() { gzip -9 -n -c "$1" | wc -c; }
plain_gz="$(gz_size "${work}/plain.otf")"
flat_gz="$(gz_size "${work}/flat.otf")"
if ((flat_gz < plain_gz)); then chosen="${work}/flat.otf"; else chosen="${work}/plain.otf"; fi

# Check the result before replacing the committed font.
"${python}" - "${chosen}" "${work}" "${family}" <<'EOF'
import sys
from fontTools.ttLib import TTFont
path, work, family = sys.argv[1], sys.argv[2], sys.argv[3]
font = TTFont(path)
cmap = font.getBestCmap()
if font["name"].getDebugName(1) != family:
    sys.exit(f"error: subset family is {font['name'].getDebugName(1)!r}")
def read(name):
    return [line.split() for line in open(f"{work}/{name}") if line.strip()]
missing = [int(f[0][2:], 16) for f in read("required.txt") if int(f[0][2:], 16) not in cmap]
if missing:
    sys.exit("error: font lacks required characters: "
             + " ".join(f"U+{cp:04X}({chr(cp)})" for cp in missing))
for cp_text, where in read("scanned.txt"):
    cp = int(cp_text[2:], 16)
    if cp not in cmap:
        print(f"warning: U+{cp:04X} {chr(cp)!r} used in {where} is not in the font "
              "and will show as a box", file=sys.stderr)
print(f"{len(cmap)} characters in the subset", file=sys.stderr)
EOF

# OFL 1.1 asks that the copyright notice and the licence travel with every copy.
# The notices come from the font itself and from Debian's copyright file,
# the licence text from that file's "License: SIL-1.1" paragraph, de-indented.
"${python}" - "${src_collection}" "${font_number}" "${debian_copyright}" "${work}/LICENSE-OFL.txt" <<'EOF'
import sys
from fontTools.ttLib import TTFont
collection, number, copyright_path, out = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
name = TTFont(collection, fontNumber=number, lazy=True)["name"]
notice = name.getDebugName(0).replace("\u00a9", "Copyright").strip().rstrip(".")
lines = open(copyright_path, encoding="utf-8").read().splitlines()

def continuation(start):
    """The indented lines after lines[start], as plain text."""
    body = []
    for text in lines[start + 1:]:
        if not text.startswith(" "):
            break
        body.append("" if text.strip() == "." else text[1:])
    while body and not body[-1]:
        body.pop()
    return body

# The "Files: *" stanza's Copyright field covers the fonts themselves.
debian_holders = []
for i, line in enumerate(lines):
    if line.strip() == "Files: *" and i + 1 < len(lines) and lines[i + 1].startswith("Copyright:"):
        debian_holders.append(lines[i + 1].split(":", 1)[1].strip())
        debian_holders += [t.strip() for t in continuation(i + 1) if t.strip()]

body = next((continuation(i) for i, line in enumerate(lines)
             if line.strip() == "License: SIL-1.1" and continuation(i)), [])
if "SIL OPEN FONT LICENSE Version 1.1" not in "\n".join(body):
    sys.exit(f"error: no SIL OFL 1.1 text found in {copyright_path}")
version = name.getDebugName(5).split(";")[0].removeprefix("Version ")

with open(out, "w", encoding="utf-8") as f:
    f.write(f"{notice}, with Reserved Font Name 'Source'.\n")
    for holder in debian_holders:
        f.write(f"Copyright {holder}.\n")
    f.write(f"{name.getDebugName(7)}\n\n")
    f.write(f"NotoSansCJKkr-Bold-subset.otf and NotoSansCJKkr-Bold-web-subset.otf are Modified\n"
            f"Versions of {name.getDebugName(4)} {version}: subsets of its characters,\n"
            "made by scripts/make_builtin_font.sh.\n\n")
    f.write("This Font Software is licensed under the SIL Open Font License, Version 1.1.\n"
            "This license is copied below, and is also available with a FAQ at:\n"
            f"{name.getDebugName(14)}\n\n\n")
    f.write("\n".join(body) + "\n")
EOF

mkdir -p "${out_dir}"
cp "${chosen}" "${out_font}"
cp "${work}/LICENSE-OFL.txt" "${out_license}"

raw="$(stat -c %s "${out_font}")"
gz="$(gz_size "${out_font}")"
echo "Wrote ${out_font#"${repo_root}"/}: ${raw} bytes, ${gz} gzipped" \
     "(subroutines $([[ ${chosen} == */flat.otf ]] && echo flattened || echo kept);" \
     "kept: ${plain_gz} gz, flattened: ${flat_gz} gz)"
echo "Wrote ${out_license#"${repo_root}"/}"

# The browser build draws no text on its canvas (the page shows every word, in the
# browser's own fonts), yet its font layer still opens a font: it embeds one of the
# printable ASCII and the middle dot only, a small part of the size.
web_font="${out_dir}/NotoSansCJKkr-Bold-web-subset.otf"
"${python}" - "${work}/web.txt" <<'EOF'
import sys
points = set(range(0x20, 0x7F)) | {0xB7}
with open(sys.argv[1], "w") as f:
    f.writelines(f"U+{cp:04X}\n" for cp in sorted(points))
EOF
web_args=("${common_args[@]}")
for i in "${!web_args[@]}"; do
    [[ ${web_args[$i]} == --unicodes-file=* ]] && web_args[$i]="--unicodes-file=${work}/web.txt"
done
pyftsubset "${web_args[@]}" --output-file="${web_font}"
echo "Wrote ${web_font#"${repo_root}"/}: $(stat -c %s "${web_font}") bytes," \
     "$(gz_size "${web_font}") gzipped"
