#!/usr/bin/env python3
"""dravlin serve under load: emulators (four by default) paced at 19200 baud, as many clients
selling at once through one service. Prints each receipt's time against the wire time of its
own bytes (both ways at 10 bits a byte), p50 and p99, and the same unpaced.

Usage: bench/serve_load.py [build folder, default build] [--receipts N (default 100 each)]
                           [--registers N (default 4)]"""

import os
import statistics
import sys
import tempfile

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
args = sys.argv[1:]
receipts = 100
if "--receipts" in args:
    at = args.index("--receipts")
    receipts = int(args[at + 1])
    del args[at:at + 2]
registers = 4
if "--registers" in args:
    at = args.index("--registers")
    registers = int(args[at + 1])
    del args[at:at + 2]
build = os.path.abspath(args[0] if args else os.path.join(root, "build"))
os.environ["DRAVLIN_PATH"] = os.path.join(build, "cli", "dravlin")
os.environ["DRAVLIN_SIM_PATH"] = os.path.join(build, "simulator", "dravlin-sim")
os.environ.setdefault("SERVE_TEST_WORK", tempfile.mkdtemp(prefix="serve-bench-"))
os.environ["XDG_CONFIG_HOME"] = os.environ["SERVE_TEST_WORK"]
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(root, "tests", "serve"))

from servetest import run_load  # noqa: E402

BAUD = 19200


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def report(title, results, paced):
    done = sum(1 for r in results if r[1] == "done")
    times = [r[2] * 1000 for r in results]
    wires = [r[3] * 10 * 1000 / BAUD for r in results]
    print("%s: %d receipts, %d done" % (title, len(results), done))
    print("  receipt time  p50 %7.1f ms   p99 %7.1f ms   mean %7.1f ms" %
          (percentile(times, 0.5), percentile(times, 0.99), statistics.mean(times)))
    if paced:
        ratios = [t / w for t, w in zip(times, wires)]
        print("  wire time     p50 %7.1f ms   p99 %7.1f ms   (bytes both ways at %d baud)" %
              (percentile(wires, 0.5), percentile(wires, 0.99), BAUD))
        print("  time / wire   p50 %7.2f      p99 %7.2f" %
              (percentile(ratios, 0.5), percentile(ratios, 0.99)))


paced, _ = run_load(registers, receipts, ("--baud", str(BAUD)), name="bench-paced")
report("%d registers at %d baud, %d clients" % (registers, BAUD, registers), paced, True)
unpaced, _ = run_load(registers, receipts, (), name="bench-unpaced")
report("%d registers unpaced, %d clients" % (registers, registers), unpaced, False)
