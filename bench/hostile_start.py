#!/usr/bin/env python3
"""Whole starts with hostile configurations of 1 MB against a plain one.

    bench/hostile_start.py COMPONENT ROUNDS LAUNCHER...

Writes a plain configuration of 1 MB (an <arg> and an <env> a line) and
one of each hostile family (unclosed comments, a comment holding a quote,
one key set again and again, unclosed children that end the walk early),
then starts COMPONENT through each LAUNCHER with each of them, every
launcher and family once a round in an order shuffled per round, so that
the machine's drifts fall on all alike. Prints, per launcher, the median
start of each family, its time per byte, and its ratio to the plain
configuration's: the figure a family must keep at most 1.25.
"""

import os
import random
import statistics
import sys
import tempfile
import time

MB = 1 << 20

FAMILIES = {
    "plain": lambda i: f'  <env key="KEY_{i}" value="value {i}"/>\n' if i % 2
                       else f'  <arg value="--option-{i}"/>\n',
    "unclosed_comments": lambda i: f'  <!-- <arg value="{i}"/>\n',
    "comment_with_quote": lambda i: f'  <!-- it is "quoted -->\n  <arg value="--option-{i}"/>\n',
    "duplicate_keys": lambda i: f'  <env key="KEY" value="value {i}"/>\n' if i % 2
                                else f'  <arg value="--option-{i}"/>\n',
    "unclosed_children": lambda i: f'  <arg value="--option-{i}"/>\n' if i % 2 else '  <a></b>\n',
}


def configuration(piece):
    parts, size, i = ["<config>\n"], len("<config>\n"), 0
    while size < MB:
        parts.append(piece(i))
        size += len(parts[-1])
        i += 1
    return "".join(parts) + "</config>\n"


def start_ns(launcher, config, component, null):
    begin = time.perf_counter_ns()
    pid = os.posix_spawn(launcher, [launcher, "--config", config, component], {},
                         file_actions=[(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)])
    os.waitpid(pid, 0)
    return time.perf_counter_ns() - begin


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    component, rounds, launchers = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    with tempfile.TemporaryDirectory() as dir:
        files = {}
        for name, piece in FAMILIES.items():
            files[name] = os.path.join(dir, name + ".xml")
            with open(files[name], "w") as f:
                f.write(configuration(piece))
        null = os.open(os.devnull, os.O_WRONLY)
        times = {(l, f): [] for l in launchers for f in FAMILIES}
        for _ in range(rounds):
            order = list(times)
            random.shuffle(order)
            for launcher, family in order:
                times[(launcher, family)].append(start_ns(launcher, files[family], component, null))
        for launcher in launchers:
            plain = statistics.median(times[(launcher, "plain")])
            print(launcher)
            for family in FAMILIES:
                median = statistics.median(times[(launcher, family)])
                size = os.path.getsize(files[family])
                print(f"  {family:20s} {median / 1e6:8.2f} ms {median / size:7.2f} ns/B  "
                      f"ratio {median / plain:5.2f}")


main()
