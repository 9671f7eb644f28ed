#!/usr/bin/env bash
# Runs a test program as an ordinary user: as itself when it is not root, and under root
# (as in CI, where root writes into read-only folders all the same) as a throwaway user of
# its own, from a copy in a folder that user owns. A case that skips fails here.
set -euo pipefail

program=${1:?usage: as_another_user.sh TEST_PROGRAM [ARGUMENTS...]}
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/program"
if [ "$(id -u)" = 0 ]; then
  # A user id no account holds, so nothing of anyone else's is reachable as it.
  uid=
  for candidate in $(seq 61000 61999); do
    if ! getent passwd "$candidate" >/dev/null && ! getent group "$candidate" >/dev/null; then
      uid=$candidate
      break
    fi
  done
  [ -n "$uid" ] || { echo "no free user id between 61000 and 61999" >&2; exit 1; }
  chown -R "$uid:$uid" "$work"
  run=(setpriv --reuid="$uid" --regid="$uid" --clear-groups --)
else
  run=()
fi
"${run[@]}" env HOME="$work" TMPDIR="$work" "$work/program" "$@" | tee "$work/out.txt"
status=${PIPESTATUS[0]}
[ "$status" = 0 ] || exit "$status"
if grep -q '^\[  SKIPPED \]' "$work/out.txt"; then
  echo "a case skipped: it must run as an ordinary user" >&2
  exit 1
fi
