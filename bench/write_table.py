#!/usr/bin/env python3
"""Turns the benchmark results in DIR into bench/README.md (on stdout)."""

import json
import os
import platform
import subprocess
import sys
import time

out = sys.argv[1]
startup = json.load(open(os.path.join(out, "startup.json")))
hostile = json.load(open(os.path.join(out, "hostile.json")))
start = json.load(open(os.path.join(out, "start.json")))

PEERS = ["pugixml", "rapidxml", "tinyxml2", "expat", "libxml2"]
ROWS = ["vireon"] + PEERS + ["output_alone", "memchr"]


def mb_per_s(bench):
    return bench["bytes_per_second"] / 1e6


table = {}
typical = {}
for b in startup["benchmarks"]:
    shape, size, row = b["name"].split("/")
    if shape == "typical":
        typical[row] = b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[b["time_unit"]]
    else:
        table.setdefault((shape, size), {})[row] = mb_per_s(b)

# "SHAPE/SIZE ROW INSTRUCTIONS BYTES JOBS" per line
instructions = {}
for line in open(os.path.join(out, "instructions.txt")):
    name, row, count, size, jobs = line.split()
    instructions.setdefault(name, {})[row] = (int(count) / int(jobs), int(size))


def cpu_model():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


print("# Benchmarks\n")
print("Written by `bench/run.sh` on %s: %s, %d cores, Linux %s. These machines are"
      " shared and noisy: compare the ratios within one run, not the absolute figures.\n"
      % (time.strftime("%Y-%m-%d"), cpu_model(), os.cpu_count(), platform.release()))

print("## The start-up job\n")
print("A configuration text in a const buffer becomes `argc`, `argv` and `envp` in one"
      " block of fresh `malloc` copies, as `populate_args_and_env` makes them. Every"
      " parser's vectors were checked against vireon's before the run. MB/s (10^6 bytes"
      " per second) of configuration text; *ratio* is vireon against the fastest peer"
      " (above 1: vireon is faster). *output alone* is only the allocations and copies"
      " of the final strings, *memchr* one pass over the text.\n")
print("| shape | size | vireon | " + " | ".join(PEERS) + " | ratio | output alone | memchr |")
print("|---|---|" + "---:|" * (len(PEERS) + 4))
for (shape, size), rows in table.items():
    fastest = max(rows[p] for p in PEERS)
    cells = ["%.0f" % rows[r] for r in ["vireon"] + PEERS]
    print("| %s | %s | %s | %.2f | %.0f | %.0f |" % (
        shape, size, " | ".join(cells), rows["vireon"] / fastest,
        rows["output_alone"], rows["memchr"]))

IPB_ROWS = ["vireon", "pugixml", "rapidxml"]
print("\n## Instructions per byte\n")
print("The same job counted by callgrind, which is exact and free of noise: instructions"
      " per byte of configuration text on the 64 KB inputs, the job run 5 times after one"
      " run that is not counted, the release of the vectors not counted.\n")
print("| shape | " + " | ".join(IPB_ROWS) + " |")
print("|---|" + "---:|" * len(IPB_ROWS))
for name, rows in instructions.items():
    if name.endswith("/64KB"):
        print("| %s | %s |" % (name.split("/")[0], " | ".join("%.1f" % (rows[r][0] / rows[r][1]) for r in IPB_ROWS)))

print("\n## The typical configuration\n")
print("About 400 bytes, 12 nodes and a comment: three arguments, four environment"
      " entries, a comment and two nodes of other kinds, as most components have."
      " Time per start-up job, and instructions per job counted by callgrind.\n")
print("| | " + " | ".join(["vireon"] + PEERS) + " |")
print("|---|" + "---:|" * (len(PEERS) + 1))
print("| ns per job | " + " | ".join("%.0f" % typical[r] for r in ["vireon"] + PEERS) + " |")
counted = instructions.get("typical/400B", {})
print("| instructions per job | " + " | ".join(
    ("%.0f" % counted[r][0]) if r in counted else "" for r in ["vireon"] + PEERS) + " |")

print("\n## The whole start\n")
print("The example component started through `ombrel-run` with a 1 KB configuration,"
      " against the same program built as a plain executable and started directly with"
      " the same arguments (hyperfine, 300 runs).\n")
print("The third row is the same program linked with the C++ runtime (libstdc++), which"
      " the launcher, the host platform and vireon.lib.so load and every Qt application"
      " loads too: against it the difference is what the start through vireon costs of"
      " its own.\n")
print("| command | mean | σ |")
print("|---|---:|---:|")
means = {}
for r in start["results"]:
    means[r["command"]] = r["mean"]
    print("| %s | %.2f ms | %.2f ms |" % (r["command"], r["mean"] * 1e3, r["stddev"] * 1e3))
through = means.get("through ombrel-run")
for name in ("plain executable", "plain executable with the C++ runtime"):
    if through and name in means:
        print("\nThrough ombrel-run: %.2f times the time of the %s." % (through / means[name], name))

print("\n## Hostile inputs\n")
print("The builder's whole job per byte for each family of hostile input (MB/s); a flat"
      " row means linear time.\n")
sizes = []
families = {}
for b in hostile["benchmarks"]:
    _, family, size = b["name"].split("/")
    if size not in sizes:
        sizes.append(size)
    families.setdefault(family, {})[size] = mb_per_s(b)
print("| family | " + " | ".join(s + " MB" for s in sizes) + " |")
print("|---|" + "---:|" * len(sizes))
for family, row in families.items():
    print("| %s | %s |" % (family, " | ".join("%.0f" % row[s] for s in sizes)))
