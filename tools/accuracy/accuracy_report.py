#!/usr/bin/env python3
"""Tables and plot of the interpolation errors that sarvane-accuracy wrote.

accuracy_report.py CSV [PNG]: prints, per band of the data (the middle, the
hours around midnight where two days' solutions meet, and the hours next to
a satellite's data edge), the RMS and largest 3-D position error per
satellite and overall, for the compact and the wide encoding, and the same
for the clock; with PNG, draws the errors against time.
"""
import csv
import math
import sys

EDGE_HOURS = 6.0
JUNCTION_HOURS = 2.0
BANDS = ("middle", "midnight", "edge")
BAND_TITLES = {
    "middle": "Middle of the data",
    "midnight": f"Within {JUNCTION_HOURS:g} h of midnight, where two days' solutions meet",
    "edge": f"Last {EDGE_HOURS:g} h before (or first after) a data edge of the satellite",
}
ENCODINGS = ("compact", "wide")


def band(row):
    if min(row["hours_before_edge"], row["hours_after_edge"]) < EDGE_HOURS:
        return "edge"
    if row["hours_from_midnight"] < JUNCTION_HOURS:
        return "midnight"
    return "middle"


def load(path):
    rows = []
    with open(path, newline="") as f:
        for r in csv.DictReader(f):
            for k in r:
                if k != "encoding":
                    r[k] = float(r[k])
            r["prn"] = int(r["prn"])
            r["band"] = band(r)
            rows.append(r)
    return rows


def stats(values):
    if not values:
        return None
    return math.sqrt(sum(v * v for v in values) / len(values)), max(abs(v) for v in values)


def cell(s, scale, digits):
    return " - | - " if s is None else f"{s[0] * scale:.{digits}f} | {s[1] * scale:.{digits}f}"


def table(rows, key, scale, unit, digits, title):
    prns = sorted({r["prn"] for r in rows})
    head = " | ".join(f"{e} RMS {unit} | {e} max {unit}" for e in ENCODINGS)
    print(f"\n### {title}\n")
    print(f"| satellite | {'answered' if key == 'error3d' else 'compared'} | {head} |")
    print("|---|---|" + "---|" * (2 * len(ENCODINGS)))

    def line(name, subset):
        asked = [r for r in subset if r["encoding"] == ENCODINGS[0]]
        answered = sum(1 for r in asked if r["answered"] and not math.isnan(r[key]))
        cells = []
        for e in ENCODINGS:
            vals = [r[key] for r in subset if r["encoding"] == e and r["answered"] and not math.isnan(r[key])]
            cells.append(cell(stats(vals), scale, digits))
        return f"| {name} | {answered}/{len(asked)} | " + " | ".join(cells) + " |"

    if key == "error3d":
        for p in prns:
            print(line(f"G{p:02d}", [r for r in rows if r["prn"] == p]))
    print(line("**all**", rows))


def plot(rows, path):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        sys.exit("accuracy_report.py: drawing the plot needs matplotlib (Debian: python3-matplotlib)")
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(8, 5.5), sharex=True, dpi=80)
    colours = {"compact": "tab:orange", "wide": "tab:blue"}
    for e in ENCODINGS:
        sel = [r for r in rows if r["encoding"] == e and r["answered"]]
        top.scatter([r["hours"] / 24 for r in sel], [max(r["error3d"], 1e-5) for r in sel], s=1,
                    color=colours[e], label=f"{e}", alpha=0.5, linewidths=0, rasterized=True)
    # The clock has the same 1e-10 s units in both encodings: one set of points.
    sel = [r for r in rows if r["encoding"] == "wide" and r["answered"] and not math.isnan(r["clock_ns"])]
    bottom.scatter([r["hours"] / 24 for r in sel], [max(abs(r["clock_ns"]), 1e-4) for r in sel], s=1,
                   color="tab:green", label="clock, both encodings", alpha=0.5, linewidths=0, rasterized=True)
    bottom.legend(loc="upper right", markerscale=8)
    top.set_yscale("log")
    top.set_ylabel("3-D position error (m)")
    top.legend(loc="upper right", markerscale=8)
    top.set_title("Interpolated at the dropped epochs of 30-minute data: error against the SP3 value")
    bottom.set_yscale("log")
    bottom.set_ylabel("|clock error| (ns)")
    bottom.set_xlabel("days from the first epoch")
    for ax in (top, bottom):
        ax.grid(True, which="major", alpha=0.3)
    fig.tight_layout()
    fig.savefig(path, dpi=80)
    try:  # a palette of 32 colours keeps the file small (Pillow comes with matplotlib)
        from PIL import Image
        Image.open(path).convert("RGB").quantize(colors=32).save(path, optimize=True)
    except ImportError:
        pass


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: accuracy_report.py CSV [PNG]")
    rows = load(sys.argv[1])
    for b in BANDS:
        sub = [r for r in rows if r["band"] == b]
        table(sub, "error3d", 100, "cm", 2, f"{BAND_TITLES[b]}: 3-D position error")
    for b in BANDS:
        sub = [r for r in rows if r["band"] == b]
        table(sub, "clock_ns", 1, "ns", 3, f"{BAND_TITLES[b]}: clock error")
    if len(sys.argv) == 3:
        plot(rows, sys.argv[2])


if __name__ == "__main__":
    main()
