#!/bin/sh
# URL parsing speed of our parser (bench_url) against Node's built-in URL, on
# the inputs of tests/data/urltestdata.json (each parsed with its base and
# serialised), measured one after the other in the same run.
#
# Build with optimisation, then run:
#   cmake -S . -B build-url-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_APP=OFF
#   cmake --build build-url-release --target bench_url
#   tests/bench/url-bench.sh build-url-release [seconds]
set -eu

if [ $# -lt 1 ]; then
  echo "usage: $0 <build-dir> [seconds]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$1
seconds=${2:-2}
data=$here/../data/urltestdata.json

ours=$("$build/bin/bench_url" "$data" "$seconds" | sed -n 's/^urls_per_second //p')
theirs=$(node "$here/url-bench.mjs" "$data" "$seconds" | sed -n 's/^urls_per_second //p')

echo "vorn::core::Url  $ours URLs/s"
echo "Node URL         $theirs URLs/s"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio (ours / Node) %.2f\n", a / b }'
