# Sourced by the benchmarks that time whole commands with hyperfine: it
# must be there; the Release build of the benchmarks is configured in
# build-bench. Sets root, build and out (where the results go).
name=$(basename "$0")
command -v hyperfine > /dev/null || { echo "$name: needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
out=$build/results
mkdir -p "$out"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVIREON_BENCH=ON -DVIREON_TESTS=OFF > /dev/null
