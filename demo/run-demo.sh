#!/usr/bin/env bash
# Plays the built demo: starts vantor-devserver (server directory, content network, game server) on free
# loopback ports, plays demo.pkg with vantor-client in a fresh temporary data folder, stops the server and
# exits with the client's exit code. The client's own output is what is shown.
#
# Usage: demo/run-demo.sh BUILD_DIR [--max-seconds S]
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [--max-seconds S]" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
shift
max_seconds=60
if [ $# -ge 2 ] && [ "$1" = "--max-seconds" ]; then
  max_seconds="$2"
fi

client="$build/vantor-client"
devserver="$build/tools/devserver/vantor-devserver"
demo="$build/demo"
for file in "$client" "$devserver" "$demo/demo.pkg" "$demo/server/devserver.json"; do
  if [ ! -e "$file" ]; then
    echo "demo: $file is missing; build the targets vantor-client, vantor-devserver and demo_package" >&2
    exit 1
  fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/vantor-demo.XXXXXX")"
server_pid=""
cleanup() {
  exec 3>&- 2>/dev/null || true
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The server lives while this script holds the write end of its standard input: it stops when the script
# closes it, and also when the script dies.
mkfifo "$work/lifeline" "$work/addresses"
"$devserver" --config "$demo/server/devserver.json" <"$work/lifeline" >"$work/addresses" 2>"$work/server.log" &
server_pid=$!
exec 3>"$work/lifeline"
if ! IFS= read -r addresses <"$work/addresses"; then
  echo "demo: the devserver did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
echo "demo: devserver listening: $addresses"

# The client asks the directory URLs the server bound.
directory="$(printf '%s\n' "$addresses" | sed -n 's/.*"directory":\(\[[^]]*\]\).*/\1/p')"
if [ -z "$directory" ]; then
  echo "demo: the devserver named no directory URLs" >&2
  exit 1
fi
printf '{"sso_urls": %s}\n' "$directory" >"$work/settings.json"

echo "demo: playing $demo/demo.pkg (data folder $work/data)"
set +e
"$client" --package "$demo/demo.pkg" --data "$work/data" --settings "$work/settings.json" \
  --max-seconds "$max_seconds" 3>&-
code=$?
set -e

exec 3>&-
wait "$server_pid" 2>/dev/null || true
server_pid=""
if [ "$code" -ne 0 ]; then
  echo "demo: the devserver's log:"
  cat "$work/server.log"
fi
echo "demo: vantor-client exited with $code"
exit "$code"
