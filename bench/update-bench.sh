#!/usr/bin/env bash
# A whole update of 200 bundles (1 MiB each decoded, 200 MiB in all) from the loopback devserver: the
# demo package played by the release vantor-client against a content network that also serves the 200
# bundles, all required. Reports the client's wall time and peak memory beside the sum of the decode times
# of the same 200 LZMA files alone (the client's decoder, one file after another).
#   bench/update-bench.sh      (UPDATE_BENCH_DIR chooses the scratch folder, default /tmp/update-bench;
#                               UPDATE_BENCH_FPS the client's frame rate, default its own 30)
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in perl cmake /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "update-bench: $tool is required" >&2; exit 1; }
done

cmake --preset release >/dev/null
cmake --build --preset release --target vantor-client vantor-devserver bundletool codecbench demo_package
build="$(pwd)/build/release"
bundletool=$build/tools/bundletool/bundletool
codecbench=$build/tools/codecbench/codecbench
demo=$build/demo

data=${UPDATE_BENCH_DIR:-/tmp/update-bench}
rm -rf "$data/client" "$data/decoded" "$data"/lifeline "$data"/addresses "$data"/answer "$data/client.log" "$data/time"
mkdir -p "$data/src" "$data/bundles" "$data/content/Patches" "$data/decoded"
cp "$demo"/server/content/* "$data/content/" 2>/dev/null || true
cp "$demo"/server/content/Patches/* "$data/content/Patches/"

# 200 bundles of bundle-like content: word text with runs of random bytes, each its own; made once.
if [ ! -s "$data/content/b200" ]; then
echo "update-bench: making 200 bundles"
perl -e '
  my $dir = $ARGV[0];
  open(my $rnd, "<:raw", "/dev/urandom") or die;
  for my $i (1 .. 200) {
    srand($i);
    my @words = map { join "", map { chr(97 + int rand 26) } 1 .. (2 + int rand 9) } 1 .. 2000;
    my $out = "";
    while (length($out) < 1024 * 1024) {
      if (rand() < 0.9) { $out .= join(" ", map { $words[int rand @words] } 1 .. 100) . ".\n"; }
      else { read($rnd, my $b, 256 + int rand 1024); $out .= $b; }
    }
    mkdir "$dir/b$i"; open(my $f, ">:raw", "$dir/b$i/data.bytes") or die; print $f substr($out, 0, 1024 * 1024); close $f;
  }' "$data/src"
for i in $(seq 1 200); do
  "$bundletool" pack --prefix "Assets/HotRes/b$i/" "$data/src/b$i" "$data/bundles/b$i" >/dev/null
  "$bundletool" lzma "$data/bundles/b$i" "$data/content/b$i" >/dev/null
done
fi

# "manifest2": the demo's bundles and the 200; the remote manifest: the demo's lines, then the 200.
manifest_args=()
for name in login global_p text shaders lua lualocale_10; do
  manifest_args+=(--bundle "$demo/bundles/$name" --packed "$name=$demo/server/content/$name")
done
for i in $(seq 1 200); do manifest_args+=(--bundle "$data/bundles/b$i" --packed "b$i=$data/content/b$i"); done
"$bundletool" manifest "$data/manifest2" "${manifest_args[@]}" >/dev/null
"$bundletool" lzma "$data/manifest2" "$data/content/manifest2" >/dev/null

"$bundletool" unlzma "$demo/server/remote_manifest.lzma" "$data/remote_demo" >/dev/null
upper_md5() { md5sum "$1" | cut -d' ' -f1 | tr a-f A-F; }
{
  sed 's/P:.*$//' "$data/remote_demo"
  for i in $(seq 1 200); do
    kb=$(( ($(stat -c %s "$data/content/b$i") + 1023) / 1024 ))
    printf 'b%s,,0,%s,%s,%s=' "$i" "$kb" "$(upper_md5 "$data/content/b$i")" "$(upper_md5 "$data/bundles/b$i")"
  done
  grep -o 'P:.*$' "$data/remote_demo" || true
} >"$data/remote_manifest"
"$bundletool" lzma "$data/remote_manifest" "$data/remote_manifest.lzma" >/dev/null

perl -MJSON::PP -e '
  local $/; open(my $f, "<", $ARGV[0]) or die; my $c = JSON::PP->new->decode(<$f>);
  $c->{directory}{urls} = 1;
  $c->{content}{root} = $ARGV[1];
  $c->{content}{urls} = 1;
  open(my $o, ">", $ARGV[2]) or die; print $o JSON::PP->new->encode($c);' \
  "$demo/server/devserver.json" "$data/content" "$data/devserver.json"

# The decoder alone over the same files.
start=$(date +%s%N)
for i in $(seq 1 200); do "$codecbench" unlzma "$data/content/b$i" "$data/decoded/b$i" >/dev/null; done
decode_ms=$(( ($(date +%s%N) - start) / 1000000 ))

# The whole client run, the server on loopback.
mkfifo "$data/lifeline" "$data/addresses"
"$build/tools/devserver/vantor-devserver" --config "$data/devserver.json" <"$data/lifeline" >"$data/addresses" 2>"$data/server.log" &
server=$!
exec 3>"$data/lifeline"
IFS= read -r addresses <"$data/addresses"
directory="$(printf '%s\n' "$addresses" | sed -n 's/.*"directory":\(\[[^]]*\]\).*/\1/p')"
printf '{"sso_urls": %s}\n' "$directory" >"$data/settings.json"
# 200 MiB is far past the size prompt's threshold: the client runs on a terminal (script) and the prompt
# is answered "Download" as soon as it shows.
mkfifo "$data/answer"
script -qfec "/usr/bin/time -f '%e %M' -o '$data/time' '$build/vantor-client' --package '$demo/demo.pkg' \
  --data '$data/client' --settings '$data/settings.json' --max-seconds 600 --fps ${UPDATE_BENCH_FPS:-30}" "$data/client.log" \
  <"$data/answer" >/dev/null 3>&- &
client=$!
exec 4>"$data/answer"
until grep -q "Go on?" "$data/client.log" 2>/dev/null || ! kill -0 "$client" 2>/dev/null; do sleep 0.02; done
echo 2 >&4
set +e
wait "$client"
code=$?
set -e
exec 4>&-
exec 3>&-
wait "$server" || true
if [ "$code" -ne 0 ]; then
  echo "update-bench: vantor-client exited with $code; its log is $data/client.log" >&2
  exit 1
fi
for i in 1 100 200; do cmp -s "$data/client/b$i" "$data/bundles/b$i" || { echo "update-bench: b$i differs" >&2; exit 1; }; done
read -r wall peak <"$data/time"
echo "update-bench: 200 bundles, 200 MiB decoded"
echo "  full update (whole client run): ${wall} s wall, peak memory $((peak / 1024)) MiB"
echo "  decoding the same files alone:  ${decode_ms} ms (one codecbench process per file)"
