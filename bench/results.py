#!/usr/bin/env python3
"""Turns Google Benchmark JSON files into one table of ratios against the line, and one JSON file.

Usage: results.py OUT.json FILE.json...

A figure from the paced line (line_bench) carries its own ratio: wall time over the time its bytes
need on the wire. Any other figure is set against one sale line's exchange on the wire at 19200
baud, both ways: 47 bytes of request and 8 of reply, 10 bits a byte. The spread is the coefficient
of variation over the repetitions (0 with a single run).
"""
import json
import os
import re
import sys

SALE_LINE_WIRE_US = (47 + 8) * 10 * 1e6 / 19200
UNIT_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
# The counters worth a column of their own in the table, when a row has them.
SHOWN = ("drain_share", "drain_ms_per_exch", "rest_ms_per_exch", "enq", "pause_s",
         "exch_per_s", "us_per_roundtrip", "shown_over_closed", "grown_MB")


def rows_of(path):
    with open(path, encoding="utf-8") as stream:
        report = json.load(stream)
    program = os.path.splitext(os.path.basename(path))[0]
    runs = {}
    for entry in report.get("benchmarks", []):
        kind = entry.get("aggregate_name") if entry.get("run_type") == "aggregate" else "single"
        # A fit to O(N) is named after the family, so is kept apart from the family's last run.
        name = entry["name"] if kind in ("BigO", "RMS") else entry.get("run_name", entry["name"])
        name = re.sub(r"_(BigO|RMS)$", "", name) + (" O(N) fit" if kind in ("BigO", "RMS") else "")
        name = re.sub(r"/(iterations:\d+|manual_time)", "", name)
        runs.setdefault(name, {})[kind] = entry
    for name, kinds in runs.items():
        if "BigO" in kinds:
            big_o = kinds["BigO"]
            rms = kinds.get("RMS", {})
            yield {"program": program, "name": name,
                   "per_item_us": big_o.get("real_coefficient", 0.0) * UNIT_US.get(
                       big_o.get("time_unit", "ns"), 1.0),
                   "rms_pct": 100.0 * rms.get("rms", 0.0)}
            continue
        middle = kinds.get("median", kinds.get("single"))
        if middle is None:
            continue
        if middle.get("error_occurred"):
            yield {"program": program, "name": name, "error": middle.get("error_message", "")}
            continue
        cv = kinds.get("cv", {})
        row = {"program": program, "name": name,
               "runs": int(middle.get("repetitions", 1)),
               "time_us": middle["real_time"] * UNIT_US[middle["time_unit"]],
               "spread_pct": 100.0 * cv.get("real_time", 0.0)}
        if middle.get("items_per_second"):
            row["per_item_us"] = 1e6 / middle["items_per_second"]
        counters = {key: value for key, value in middle.items()
                    if isinstance(value, (int, float)) and key not in (
                        "real_time", "cpu_time", "iterations", "repetitions",
                        "repetition_index", "threads", "family_index",
                        "per_family_instance_index", "items_per_second", "bytes_per_second")}
        row["counters"] = counters
        if "ratio" in counters:
            row["ratio"] = counters["ratio"]
            row["ratio_spread_pct"] = 100.0 * cv.get("ratio", 0.0)
        elif program != "line_bench":
            row["ratio"] = row.get("per_item_us", row["time_us"]) / SALE_LINE_WIRE_US
        yield row


def show(row):
    name = f"{row['program']}: {row['name']}"
    if "error" in row:
        return f"  {name:58} failed: {row['error']}"
    if "rms_pct" in row:
        return f"  {name:58} {row['per_item_us']:12.4f} us a product, RMS {row['rms_pct']:.1f}%"
    cost = row.get("per_item_us", row["time_us"])
    what = "item" if "per_item_us" in row else "call"
    unit = "us"
    if cost >= 1e6:
        cost, unit = cost / 1e6, "s "
    spread = row.get("ratio_spread_pct", row["spread_pct"])
    ratio = f"ratio {row['ratio']:<9.4g}" if "ratio" in row else "(no wire)      "
    text = f"  {name:58} {cost:10.2f} {unit} a {what:4} {ratio} ±{spread:4.1f}%"
    extra = [f"{key}={row['counters'][key]:.4g}" for key in SHOWN if key in row["counters"]]
    return text + ("\n      " + " ".join(extra) if extra else "")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    rows = []
    for path in sys.argv[2:]:
        rows.extend(rows_of(path))
    print(f"Ratio: line_bench wall time / wire time of its own bytes; every other figure its cost"
          f" / one sale line's exchange at 19200 baud ({SALE_LINE_WIRE_US:.0f} us).")
    for row in rows:
        print(show(row))
    with open(sys.argv[1], "w", encoding="utf-8") as stream:
        json.dump({"sale_line_wire_us": SALE_LINE_WIRE_US, "rows": rows}, stream, indent=1)
    print(f"Written: {sys.argv[1]}")


if __name__ == "__main__":
    main()
