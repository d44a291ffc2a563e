#!/usr/bin/env bash
# The whole start of the example component through ombrel-run, plain and
# with --isolate (and --isolate --no-network), with hyperfine: what the
# isolated root costs at every start. Prints a Markdown table; needs
# bubblewrap and hyperfine (apt-get install hyperfine).
#
#   bench/isolate_start.sh [RUNS]
set -euo pipefail

runs=${1:-200}
source "$(dirname "$0")/hyperfine_build.sh"
cmake --build "$build" -j "$(nproc)" --target hello ombrel-run > /dev/null

launcher=$build/bin/ombrel-run
component=$build/lib/vireon/examples/hello.lib.so
config=$root/examples/hello/config.xml

hyperfine -N --warmup 20 --runs "$runs" --export-markdown "$out/isolate_start.md" \
	-n "ombrel-run" "$launcher --config $config $component" \
	-n "ombrel-run --isolate" "$launcher --isolate --config $config $component" \
	-n "ombrel-run --isolate --no-network" "$launcher --isolate --no-network --config $config $component" \
	> /dev/null
cat "$out/isolate_start.md"
