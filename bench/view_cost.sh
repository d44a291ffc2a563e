#!/usr/bin/env bash
# What working out the isolated view costs before bubblewrap starts:
# ombrel-run --check --isolate, and --check --isolate --qt-view, of the
# example component and of the four Qt programs of bench/qt, with
# hyperfine on three CPUs (taskset). EARLIER_OMBREL_RUN names an earlier
# build's directory (holding bin/ombrel-run and bench/qt) to time beside
# this one's. Prints a Markdown table; needs hyperfine and Qt's Widgets
# and Quick (bash .ci/install-deps --bench --qt).
#
#   bench/view_cost.sh [RUNS]
set -euo pipefail

runs=${1:-60}
source "$(dirname "$0")/hyperfine_build.sh"
cmake --build "$build" -j 8 > /dev/null
[[ -e $build/bench/qt/bench_qt_quick.lib.so ]] || { echo "view_cost.sh: bench/qt was not built (Qt Widgets and Quick missing?)" >&2; exit 1; }

pinned=()
command -v taskset > /dev/null && pinned=(taskset -c "${VIEW_COST_CPUS:-9-11}")
builds=("$build") names=("this build")
if [[ -n ${EARLIER_OMBREL_RUN:-} ]]; then
	builds=("$EARLIER_OMBREL_RUN" "$build") names=("earlier" "this build")
fi

# NAME OPTIONS CONFIG COMPONENT, the last two under each build's directory
cases=("hello|--isolate|$root/examples/hello/config.xml|lib/vireon/examples/hello.lib.so")
for p in core paint quick widgets; do
	cases+=("$p|--isolate|bench/qt/$p.xml|bench/qt/bench_qt_$p.lib.so"
	        "$p|--isolate --qt-view|bench/qt/$p.xml|bench/qt/bench_qt_$p.lib.so")
done

{
	printf '| case |'; printf ' %s: median (mean ± σ) ms |' "${names[@]}"; printf '\n|:---|'
	printf -- '---:|%.0s' "${names[@]}"; printf '\n'
} > "$out/view_cost.md"
for c in "${cases[@]}"; do
	IFS='|' read -r name options config component <<< "$c"
	commands=()
	for b in "${builds[@]}"; do
		at_config=$config
		[[ $config == /* ]] || at_config=$b/$config
		commands+=("$b/bin/ombrel-run --check $options --config $at_config $b/$component")
	done
	"${pinned[@]}" hyperfine -N -i --warmup 5 --runs "$runs" --export-json "$out/view_cost.json" \
		"${commands[@]}" > /dev/null
	python3 - "$name $options" "$out/view_cost.json" >> "$out/view_cost.md" <<'PY'
import json, sys
results = json.load(open(sys.argv[2]))['results']
cell = lambda r: f"{r['median'] * 1e3:.1f} ({r['mean'] * 1e3:.1f} ± {r['stddev'] * 1e3:.1f})"
print(f"| {sys.argv[1]} | " + " | ".join(cell(r) for r in results) + " |")
PY
done
cat "$out/view_cost.md"
