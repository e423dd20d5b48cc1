#!/usr/bin/env bash
# Whole-process speed of the bundle codecs against their command-line peers (xz, bspatch, md5sum),
# each pair in one hyperfine run. Test data is generated once into a scratch folder and reused.
#   bench/codec-compare.sh      (CODEC_BENCH_DIR chooses the scratch folder, default /tmp/codec-bench)
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in xz bsdiff bspatch md5sum hyperfine perl cmake; do
  command -v "$tool" >/dev/null || { echo "codec-compare: $tool is required" >&2; exit 1; }
done

cmake --preset release >/dev/null
cmake --build --preset release --target codecbench
bench=build/release/tools/codecbench/codecbench

data=${CODEC_BENCH_DIR:-/tmp/codec-bench}
mkdir -p "$data"
cd "$data"

# 64 MiB of realistic bundle-like content: runs of word text mixed with runs of random bytes.
gen_old() {
  perl -e '
    srand(20240601);
    my @words = map { join "", map { chr(97 + int rand 26) } 1 .. (2 + int rand 9) } 1 .. 4000;
    my $target = 64 * 1024 * 1024; my $out = "";
    open(my $rnd, "<:raw", "/dev/urandom") or die;
    while (length($out) < $target) {
      if (rand() < 0.9) {
        my $n = 20 + int rand 400; my @t;
        push @t, $words[int(rand(@words) * rand())] for 1 .. $n;
        $out .= join(" ", @t) . ".\n";
      } else {
        read($rnd, my $b, 64 + int rand 1984); $out .= $b;
      }
    }
    binmode STDOUT; print substr($out, 0, $target);' > "$1"
}

# The new version: scattered byte edits, small insertions and deletions, about one every 48 KiB.
gen_new() {
  perl -e '
    srand(777);
    local $/; open(my $in, "<:raw", $ARGV[0]) or die; my $old = <$in>;
    my $out = ""; my $pos = 0; my $len = length $old;
    while ($pos < $len) {
      my $step = 1024 + int rand(96 * 1024);
      $step = $len - $pos if $pos + $step > $len;
      my $piece = substr($old, $pos, $step); $pos += $step;
      my $kind = rand();
      if ($kind < 0.6) { substr($piece, int rand length $piece, 1) = chr(int rand 256) for 1 .. (1 + int rand 8); }
      elsif ($kind < 0.8) { $piece .= join "", map { chr(int rand 256) } 1 .. (1 + int rand 64); }
      else { $pos += 1 + int rand 64; }
      $out .= $piece;
    }
    $out .= substr($out, 0, 64 * 1024 * 1024 - length $out) while length $out < 64 * 1024 * 1024;
    binmode STDOUT; print substr($out, 0, 64 * 1024 * 1024);' "$1" > "$2"
}

[ -s old.bin ] || gen_old old.bin
[ -s new.bin ] || gen_new old.bin new.bin
[ -s old.lzma ] || xz --format=lzma -6 -k -c old.bin > old.lzma
if [ ! -s new.patch ]; then
  echo "codec-compare: making the bsdiff patch (minutes, about 1.5 GiB of memory)"
  bsdiff old.bin new.bin new.patch
fi
[ -s big.bin ] || { for _ in 1 2 3 4; do cat old.bin; done > big.bin; }
cd - >/dev/null
bench=$(realpath "$bench")

# The outputs must agree before the times mean anything.
xz -d --format=lzma -c "$data/old.lzma" > "$data/peer.out"
"$bench" unlzma "$data/old.lzma" "$data/ours.out"
cmp "$data/peer.out" "$data/ours.out"
bspatch "$data/old.bin" "$data/peer.out" "$data/new.patch"
"$bench" bspatch "$data/old.bin" "$data/ours.out" "$data/new.patch"
cmp "$data/peer.out" "$data/ours.out"
cmp "$data/new.bin" "$data/ours.out"
peer_md5=$(md5sum "$data/big.bin" | cut -d" " -f1)
ours_md5=$("$bench" md5 "$data/big.bin" | cut -d" " -f1)
[ "${peer_md5^^}" = "$ours_md5" ] || { echo "codec-compare: MD5 differs" >&2; exit 1; }

# The peers never flush to disk, so ours runs with --no-sync for the like-for-like pair; the durable default
# (data synced before the rename) runs as a third command.
hyperfine --warmup 2 --runs 10 --export-markdown "$data/lzma.md" \
  -n "xz -d" "xz -d --format=lzma -c $data/old.lzma > $data/peer.out" \
  -n "codecbench unlzma" "$bench --no-sync unlzma $data/old.lzma $data/ours.out" \
  -n "codecbench unlzma (durable)" "$bench unlzma $data/old.lzma $data/ours.out"
hyperfine --warmup 2 --runs 10 --export-markdown "$data/bspatch.md" \
  -n "bspatch" "bspatch $data/old.bin $data/peer.out $data/new.patch" \
  -n "codecbench bspatch" "$bench --no-sync bspatch $data/old.bin $data/ours.out $data/new.patch" \
  -n "codecbench bspatch (durable)" "$bench bspatch $data/old.bin $data/ours.out $data/new.patch"
hyperfine --warmup 2 --runs 10 --export-markdown "$data/md5.md" \
  -n "md5sum" "md5sum $data/big.bin" \
  -n "codecbench md5" "$bench md5 $data/big.bin"

rm -f "$data/peer.out" "$data/ours.out"
echo "codec-compare: test data kept in $data for later runs (delete it when done)"
