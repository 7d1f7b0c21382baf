"""How far the interpolated orbit of one satellite is from SP3 epochs that
it never saw: three bundled days are converted with every other epoch
dropped (30-minute spacing), and the positions interpolated at the dropped
epochs of the middle day are compared with the published ones.

    python3 interpolation_error.py [--prn 5] [--out interpolation_error.png]
"""
import argparse
import gzip
import tempfile
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import sarvane  # noqa: E402

DATA = Path(__file__).resolve().parents[2] / "tests" / "data"
# 2019-04-11 to 2019-04-13: week 2048, days 4 to 6; the middle day is plotted.
DAYS = [DATA / f"WUM0MGXFIN_2019{doy}0000_01D_15M_ORB.SP3.gz" for doy in (101, 102, 103)]


def every_other_epoch(sp3_gz, out):
    """Writes the SP3 file with its odd epochs dropped and its header's
    epoch count and interval to match."""
    lines = gzip.open(sp3_gz, "rt").read().split("\n")
    kept, epoch = [], -1
    for line in lines:
        if line.startswith("* "):
            epoch += 1
        if epoch >= 0 and epoch % 2 == 1 and not line.startswith("EOF"):
            continue
        kept.append(line)
    epochs = sum(line.startswith("* ") for line in kept)
    interval = float(kept[1][24:38])
    kept[0] = kept[0][:32] + f"{epochs:7d}" + kept[0][39:]
    kept[1] = kept[1][:24] + f"{2 * interval:14.8f}" + kept[1][38:]
    out.write_text("\n".join(kept))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--prn", type=int, default=5)
    parser.add_argument("--out", default="interpolation_error.png")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        sarvane.convert(DAYS, work / "full", orbit_type=4)
        thinned = []
        for day in DAYS:
            thinned.append(work / day.name.replace(".gz", ""))
            every_other_epoch(day, thinned[-1])
        sarvane.convert(thinned, work / "thinned", orbit_type=4)

        # The published positions of the middle day: its EF18 samples.
        header, samples = sarvane.read_ef18(work / "full" / "ecf20485.ore")
        mine = samples[(samples["prn"] == args.prn) & (samples["pos_flag"] == 0) & (samples["epoch"] % 2 == 1)]
        sow = header["week_seconds"] + mine["epoch"] * header["epoch_interval"]
        published = np.column_stack([mine["x"], mine["y"], mine["z"]])
        answer = sarvane.Orbits(work / "thinned").position(args.prn, header["gps_week"], sow)

    error = np.linalg.norm(answer.xyz - published, axis=1) * 100.0  # cm
    hours = (sow - header["week_seconds"]) / 3600.0
    fig, ax = plt.subplots(figsize=(8, 4), dpi=100)
    ax.plot(hours[answer.ok], error[answer.ok], "o-", markersize=3)
    ax.set_xlabel(f"hours of 2019-04-12 (GPS week {header['gps_week']}, day 5)")
    ax.set_ylabel("position error (cm)")
    ax.set_title(f"G{args.prn:02d}: interpolated from 30-minute epochs against the held-out 15-minute ones")
    ax.grid(True, alpha=0.4)
    fig.tight_layout()
    fig.savefig(args.out)
    print(f"G{args.prn:02d}: {answer.ok.sum()} held-out epochs, error median {np.median(error[answer.ok]):.2f} cm, "
          f"largest {error[answer.ok].max():.2f} cm; wrote {args.out}")


if __name__ == "__main__":
    main()
