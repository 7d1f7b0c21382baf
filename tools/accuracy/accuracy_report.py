#!/usr/bin/env python3
"""Tables and plot of the interpolation errors that sarvane-accuracy wrote.

accuracy_report.py [--plot PNG] CSV...: for each product (each CSV, one
sarvane-accuracy run), prints the RMS and largest 3-D position error, for
the compact and the wide encoding, and clock error, by system (BeiDou by
orbit class, Galileo's eccentric E14 and E18 apart) away from the hours
where two days' solutions meet and within them, then per satellite; says
where the library refused (near data edges) and warns of satellites that
the thinned samples miss by decimetres or more. With --plot, draws the
errors of the longest product against time.
"""
import argparse
import csv
import math
import sys

JUNCTION_HOURS = 2.0
# A satellite whose wide-file RMS away from midnight is this large (m) is
# warned of: the samples are too far apart for its orbit.
WARN_RMS_M = 0.1
# A clock error this large (ns) is a step of the product's clock between
# two kept epochs, which no line through them follows: listed apart, left
# out of the clock figures.
CLOCK_STEP_NS = 1000.0
# A window takes this many kept epochs on either side of the request.
WINDOW_SIDE = 8
ENCODINGS = ("compact", "wide")
SYSTEM_ORDER = "GREJC"
SYSTEM_NAMES = {"G": "GPS", "R": "GLONASS", "E": "Galileo", "C": "BeiDou", "J": "QZSS"}
GROUP_ORDER = ("G", "R", "E", "E14/E18", "C MEO", "C IGSO", "C GEO", "J")
GROUP_TITLES = {
    "G": "GPS", "R": "GLONASS", "E": "Galileo but E14, E18", "E14/E18": "Galileo E14, E18 (eccentric)",
    "C MEO": "BeiDou MEO", "C IGSO": "BeiDou IGSO", "C GEO": "BeiDou GEO", "J": "QZSS",
}


def load(path):
    rows = []
    with open(path, newline="") as f:
        for r in csv.DictReader(f):
            for k in r:
                if k not in ("product", "encoding", "system", "group"):
                    r[k] = float(r[k])
            r["prn"] = int(r["prn"])
            r["answered"] = r["answered"] == 1
            r["name"] = f"{r['system']}{r['prn']:02d}"
            r["midnight"] = r["hours_from_midnight"] < JUNCTION_HOURS
            rows.append(r)
    return rows


def stats(values):
    if not values:
        return None
    return math.sqrt(sum(v * v for v in values) / len(values)), max(abs(v) for v in values)


def cell(s, scale, digits):
    return "- | -" if s is None else f"{s[0] * scale:.{digits}f} | {s[1] * scale:.{digits}f}"


def satellite_key(name):
    return SYSTEM_ORDER.index(name[0]), int(name[1:])


def figures(subset):
    """answered/asked, the position cells of each encoding, compared/asked and the clock cells."""
    asked = [r for r in subset if r["encoding"] == ENCODINGS[0]]
    answered = sum(1 for r in asked if r["answered"])
    cells = [f"{answered}/{len(asked)}"]
    for e in ENCODINGS:
        cells.append(cell(stats([r["error3d"] for r in subset if r["encoding"] == e and r["answered"]]), 100, 2))
    # Both encodings store the clock in the same 1e-10 s units: the wide one stands for both.
    clocks = [r["clock_ns"] for r in clock_rows(subset)]
    cells.append(f"{len(clocks)}")
    cells.append(cell(stats(clocks), 1, 3))
    return cells


def clock_rows(rows):
    """The rows whose clock was compared and is no step (the wide encoding's)."""
    return [r for r in rows if r["encoding"] == "wide" and r["answered"] and not math.isnan(r["clock_ns"])
            and abs(r["clock_ns"]) < CLOCK_STEP_NS]


def clock_steps(rows):
    steps = [r for r in rows if r["encoding"] == "wide" and r["answered"] and abs(r["clock_ns"]) >= CLOCK_STEP_NS]
    for r in steps:
        day, sod = divmod(int(r["sow"]), 86400)
        print(f"\nClock step: {r['name']} at week {r['week']:.0f} day {day} {sod // 3600:02d}:{sod % 3600 // 60:02d}:"
              " the product's"
              f" clock jumps between the kept epochs either side; the line misses it by {r['clock_ns'] / 1000:.1f}"
              " us (left out of the clock figures).")


HEAD = ("| {first} | answered | compact RMS cm | compact max cm | wide RMS cm | wide max cm | "
        "clocks compared | clock RMS ns | clock max ns |\n|---|---|---|---|---|---|---|---|---|")


def group_table(rows, title):
    print(f"\n### {title}\n")
    print(HEAD.format(first="system"))
    for g in GROUP_ORDER:
        subset = [r for r in rows if r["group"] == g]
        if subset:
            names = sorted({r["name"] for r in subset}, key=satellite_key)
            print(f"| {GROUP_TITLES[g]} ({len(names)}) | " + " | ".join(figures(subset)) + " |")
    # The eccentric orbits stay out of the whole, which they would dominate.
    print("| **all but E14, E18** | " + " | ".join(figures([r for r in rows if r["group"] != "E14/E18"])) + " |")


def satellite_table(rows, title):
    print(f"\n### {title}\n")
    print(HEAD.format(first="satellite"))
    for name in sorted({r["name"] for r in rows}, key=satellite_key):
        print(f"| {name} | " + " | ".join(figures([r for r in rows if r["name"] == name])) + " |")


def product_title(rows):
    kept = rows[0]["kept_interval_s"] / 60
    hours = max(r["hours"] for r in rows) - min(r["hours"] for r in rows)
    return f"{rows[0]['product']}: kept epochs {kept:g} min apart, dropped epochs over {hours:.1f} h"


def refusals(rows):
    asked = [r for r in rows if r["encoding"] == ENCODINGS[0]]
    refused = [r for r in asked if not r["answered"]]
    kept_h = rows[0]["kept_interval_s"] / 3600
    line = f"\nAnswered {len(asked) - len(refused)} of {len(asked)} dropped epochs asked."
    if refused:
        reach = max(min(r["hours_after_edge"], r["hours_before_edge"]) for r in refused)
        line += (f" The {len(refused)} refused lie within {reach:.2f} h of a data edge of their satellite"
                 f" (a window needs {WINDOW_SIDE} kept epochs, {WINDOW_SIDE * kept_h:g} h, on either side;"
                 " the library does not extrapolate).")
    print(line)


def warnings(rows):
    """The satellites whose wide-file error away from midnight reaches WARN_RMS_M: one line each."""
    kept = rows[0]["kept_interval_s"] / 60
    lines = []
    for name in sorted({r["name"] for r in rows}, key=satellite_key):
        s = stats([r["error3d"] for r in rows if r["name"] == name and r["encoding"] == "wide"
                   and r["answered"] and not r["midnight"]])
        if s is not None and s[0] >= WARN_RMS_M:
            group = next(r["group"] for r in rows if r["name"] == name)
            why = " (eccentric orbit)" if group == "E14/E18" else ""
            lines.append(f"**Warning**: {name}{why} at {kept:g}-minute samples: {s[0]:.2f} m RMS, {s[1]:.2f} m"
                         " at worst; it needs samples closer together.")
    if lines:
        print()
        print("\n".join(lines))


def report(rows):
    print(f"\n## {product_title(rows)}")
    away = [r for r in rows if not r["midnight"]]
    near = [r for r in rows if r["midnight"]]
    refusals(rows)
    warnings(rows)
    clock_steps(rows)
    group_table(away, "By system, away from midnight")
    if near:
        group_table(near, f"By system, within {JUNCTION_HOURS:g} h of midnight, where two days' solutions meet")
    satellite_table(away, "Per satellite, away from midnight")


def plot(rows, path):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        sys.exit("accuracy_report.py: drawing the plot needs matplotlib (Debian: python3-matplotlib)")
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(8, 6), sharex=True, dpi=80)
    # One line per group: the RMS over its satellites at each dropped epoch.
    lines = (("G", "GPS", "tab:blue"), ("R", "GLONASS", "tab:red"), ("E", "Galileo but E14, E18", "tab:green"),
             ("E14/E18", "Galileo E14, E18", "black"), ("C", "BeiDou", "tab:orange"), ("J", "QZSS", "tab:purple"))
    wide = [r for r in rows if r["encoding"] == "wide" and r["answered"]]
    clocks = clock_rows(rows)

    def rms_by_epoch(sel, key):
        by = {}
        for r in sel:
            by.setdefault(r["hours"], []).append(r[key])
        t = sorted(by)
        return [h / 24 for h in t], [max(stats(by[h])[0], 1e-5) for h in t]

    for key, label, colour in lines:
        def member(r):
            return r["group"] == key if key == "E14/E18" else r["system"] == key and r["group"] != "E14/E18"
        top.plot(*rms_by_epoch([r for r in wide if member(r)], "error3d"), color=colour, lw=0.6, label=label)
        if key != "E14/E18":
            sel = [r for r in clocks if r["system"] == key]
            bottom.plot(*rms_by_epoch(sel, "clock_ns"), color=colour, lw=0.6, label=SYSTEM_NAMES[key])
    kept = rows[0]["kept_interval_s"] / 60
    top.set_yscale("log")
    top.set_ylabel("3-D position error, RMS (m)")
    top.legend(loc="upper right", fontsize=7, ncol=3)
    top.set_title(f"{rows[0]['product']}, wide files, at the dropped epochs of {kept:g}-minute data")
    bottom.set_yscale("log")
    bottom.set_ylabel("clock error, RMS (ns)")
    bottom.set_xlabel("days from the first epoch")
    bottom.legend(loc="upper right", fontsize=7, ncol=5)
    for ax in (top, bottom):
        ax.grid(True, which="major", alpha=0.3)
    fig.tight_layout()
    fig.savefig(path, dpi=80)
    try:  # a palette of 64 colours keeps the file small (Pillow comes with matplotlib)
        from PIL import Image
        Image.open(path).convert("RGB").quantize(colors=64).save(path, optimize=True)
    except ImportError:
        pass


def main():
    parser = argparse.ArgumentParser(description="Tables and plot of sarvane-accuracy's CSV files.")
    parser.add_argument("--plot", metavar="PNG", help="draw the errors of the longest product against time")
    parser.add_argument("csv", nargs="+", help="a CSV of sarvane-accuracy, one product each")
    args = parser.parse_args()
    products = [load(path) for path in args.csv]
    for rows in products:
        report(rows)
    if args.plot:
        plot(max(products, key=lambda rows: max(r["hours"] for r in rows)), args.plot)


if __name__ == "__main__":
    main()
