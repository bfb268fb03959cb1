#!/usr/bin/env python3
"""The best repetition of each benchmark case, from orrelune_bench's JSON.

A shared or virtual machine slows some repetitions down at random; the fastest
one is the closest to what the code costs on a core of its own. Usage:

    taskset -c 1 build/bench/orrelune_bench --benchmark_repetitions=10 \\
        --benchmark_min_time=0.2 --benchmark_format=json | python3 bench/best_of.py
"""
import json
import sys


def main():
    report = json.load(sys.stdin)
    best = {}
    for run in report["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        name = run["run_name"]
        if name not in best or run["realtime_factor"] > best[name]["realtime_factor"]:
            best[name] = run
    for name, run in best.items():
        line = f"{name:50} {run['realtime_factor']:8.0f}x"
        if "ns_per_voice_tick" in run:
            line += f"  {run['ns_per_voice_tick']:6.2f} ns per voice-tick"
        print(line)


if __name__ == "__main__":
    main()
