#!/usr/bin/env python3
"""Fills bench/README.md.in with the benchmark results in DIR (on stdout).

    write_table.py DIR REPETITIONS CPU_NOTE

REPETITIONS is the number of interleaved repetitions of every timed
benchmark, CPU_NOTE says where the whole start ran ("on CPU 3").
"""

import glob
import json
import os
import platform
import statistics
import string
import sys
import time

out, repetitions_run, cpu_note = sys.argv[1:4]
here = os.path.dirname(os.path.abspath(__file__))


def load(name):
    return json.load(open(os.path.join(out, name)))


def repetitions(results, figure="MB/s"):
    """name -> one figure per repetition, MB/s or ns, in the order the
    benchmarks were registered (they ran interleaved)"""
    runs = {}
    order = {}
    for b in results["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        if figure == "MB/s":
            value = b["bytes_per_second"] / 1e6
        else:
            value = b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[b["time_unit"]]
        runs.setdefault(b["name"], []).append(value)
        order[b["name"]] = (b["family_index"], b["per_family_instance_index"])
    return {name: runs[name] for name in sorted(runs, key=lambda name: order[name])}


def median(values):
    return statistics.median(values)


def cell(values, digits=0):
    """the median, and half the range against it"""
    m = median(values)
    spread = (max(values) - min(values)) / 2 / m * 100 if m else 0
    return "%.*f ±%.0f%%" % (digits, m, spread)


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |",
             "|" + "---|" * 1 + "---:|" * (len(header) - 1)]
    lines += ["| " + " | ".join(r) + " |" for r in rows]
    return "\n".join(lines)


PEERS = ["pugixml", "rapidxml", "tinyxml2", "expat", "libxml2"]
startup = repetitions(load("startup.json"))
startup_ns = repetitions(load("startup.json"), "ns")
shapes = []
for name in startup:
    shape, size, _ = name.split("/")
    if shape != "typical" and (shape, size) not in shapes:
        shapes.append((shape, size))

startup_rows = []
for shape, size in shapes:
    runs = {r: startup["%s/%s/%s" % (shape, size, r)] for r in ["vireon"] + PEERS + ["output_alone", "memchr"]}
    fastest = max(median(runs[p]) for p in PEERS)
    startup_rows.append([shape, size] + [cell(runs[r]) for r in ["vireon"] + PEERS]
                        + ["%.2f" % (median(runs["vireon"]) / fastest),
                           "%.0f" % median(runs["output_alone"]), "%.0f" % median(runs["memchr"])])
startup_table = table(["shape", "size", "vireon"] + PEERS + ["ratio", "output alone", "memchr"], startup_rows)
startup_table = startup_table.replace("|---|---:|", "|---|---|", 1)

# "SHAPE/SIZE ROW INSTRUCTIONS BYTES JOBS" per line
instructions = {}
for line in open(os.path.join(out, "instructions.txt")):
    name, row, count, size, jobs = line.split()
    instructions.setdefault(name, {})[row] = (int(count) / int(jobs), int(size))
IPB_ROWS = ["vireon", "pugixml", "rapidxml"]
instructions_table = table(["shape"] + IPB_ROWS, [
    [name.split("/")[0]] + ["%.1f" % (rows[r][0] / rows[r][1]) for r in IPB_ROWS]
    for name, rows in instructions.items() if name.endswith("/64KB")])

counted = instructions.get("typical/400B", {})
typical_table = table([""] + ["vireon"] + PEERS, [
    ["ns per job"] + [cell(startup_ns["typical/400B/" + r]) for r in ["vireon"] + PEERS],
    ["instructions per job"] + [("%.0f" % counted[r][0]) if r in counted else "" for r in ["vireon"] + PEERS]])

# the whole start: one list of figures per way, and the breakdown per way
start = load("start.json")
ways = {v["name"]: v for v in start["variants"]}
start_rows = []
for name, v in ways.items():
    q = statistics.quantiles(v["ns"], n=4)
    start_rows.append([name, "%.0f µs" % (median(v["ns"]) / 1e3), "%.0f µs" % ((q[2] - q[0]) / 1e3),
                       "%.0f" % median(v["faults"])])
start_table = table(["way", "median", "IQR", "page faults"], start_rows)


def us(name):
    return median(ways[name]["ns"]) / 1e3


def paired_us(name, base):
    """the median over the rounds of a way's start less the base way's in the same round"""
    return median([a - b for a, b in zip(ways[name]["ns"], ways[base]["ns"])]) / 1e3


ratios = []
for suffix, what in (("", "with the configuration"), (", no configuration", "without a configuration")):
    plain, bare, run = us("plain" + suffix), us("bare launcher" + suffix), us("ombrel-run" + suffix)
    paired_bare = paired_us("bare launcher" + suffix, "plain" + suffix)
    paired_run = paired_us("ombrel-run" + suffix, "plain" + suffix)
    ratios.append("%s: ombrel-run costs %+.0f µs over the plain program, the bare launcher %+.0f µs;"
                  " overhead ratio (ombrel-run − plain) ÷ (bare − plain) = **%.2f**. Paired within"
                  " the rounds: %+.0f µs and %+.0f µs, ratio **%.2f**."
                  % (what.capitalize(), run - plain, bare - plain, (run - plain) / (bare - plain),
                     paired_run, paired_bare, paired_run / paired_bare))
start_ratios = "\n\n".join(ratios)

# the Qt programs: each way against the plain program, paired within the rounds
def paired_ratio(way, plain):
    return median([a / b for a, b in zip(way["ns"], plain["ns"])])


def paired_difference_ms(way, other):
    return median([a - b for a, b in zip(way["ns"], other["ns"])]) / 1e6


qt_rows = []
qt_earlier = False
qt_isolated = False
for path in sorted(glob.glob(os.path.join(out, "start-qt-*.json"))):
    program = json.load(open(path))
    qt_ways = {v["name"]: v for v in program["variants"]}
    plain = qt_ways["plain"]
    bare, run = paired_ratio(qt_ways["bare launcher"], plain), paired_ratio(qt_ways["ombrel-run"], plain)
    row = [os.path.basename(path)[len("start-"):-len(".json")], "%d" % program["rounds"],
           "%.2f ms" % (median(plain["ns"]) / 1e6), "%.3f" % bare, "%.3f" % run, "%+.3f" % (run - bare)]
    if "earlier ombrel-run" in qt_ways:
        qt_earlier = True
        row.append("%.3f" % paired_ratio(qt_ways["earlier ombrel-run"], plain))
    if "ombrel-run --isolate" in qt_ways:
        qt_isolated = True
        row.append("%+.1f ms" % paired_difference_ms(qt_ways["ombrel-run --isolate"], qt_ways["ombrel-run"]))
    qt_rows.append(row)
qt_header = ["program", "rounds", "plain", "bare launcher", "ombrel-run", "ombrel-run − bare"]
if qt_earlier:
    qt_header.append("earlier ombrel-run")
if qt_isolated:
    qt_header.append("--isolate --qt-view over ombrel-run")
qt_table = table(qt_header, qt_rows) if qt_rows else "(no Qt programs: Qt's Widgets and Quick were not found)"

# "WAY<TAB>KIND<TAB>VALUE" per line: instructions, page-faults, failed (SYSCALL:COUNT ...)
breakdown = {}
tool = "none"
path = os.path.join(out, "start-breakdown.txt")
if os.path.exists(path):
    for line in open(path):
        way, kind, value = line.rstrip("\n").split("\t")
        if kind == "tool":
            tool = value
        else:
            breakdown.setdefault(way, {})[kind] = value
instructions_tool = {
    "perf": "instructions (user space, loader included) and page faults by `perf stat`, mean of 20 starts",
    "callgrind": "instructions (loader included) by callgrind, one start",
    "none": "neither perf nor valgrind was found, no instructions counted"}[tool]


def thousands(value):
    return "%.1f k" % (float(value) / 1e3) if value else ""


start_breakdown = table(["way", "instructions", "page faults", "failed system calls"], [
    [way, thousands(b.get("instructions")), b.get("page-faults", ""), b.get("failed", "")]
    for way, b in breakdown.items()])

hostile = repetitions(load("hostile.json"))
sizes, families = [], {}
for name, runs in hostile.items():
    _, family, size = name.split("/")
    if size not in sizes:
        sizes.append(size)
    families.setdefault(family, {})[size] = runs
hostile_table = table(["family"] + [s + " MB" for s in sizes], [
    [family] + [cell(row[s]) for s in sizes] for family, row in families.items()])


def machine():
    model = platform.processor() or "unknown"
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    return "%s, %d cores, Linux %s" % (model, os.cpu_count(), platform.release())


template = string.Template(open(os.path.join(here, "README.md.in")).read())
sys.stdout.write(template.substitute(
    date=time.strftime("%Y-%m-%d"), machine=machine(),
    repetitions=repetitions_run,
    startup_table=startup_table, instructions_table=instructions_table, typical_table=typical_table,
    rounds=start["rounds"], cpu=cpu_note,
    start_table=start_table, start_ratios=start_ratios, instructions_tool=instructions_tool,
    start_breakdown=start_breakdown, qt_table=qt_table, hostile_table=hostile_table))
