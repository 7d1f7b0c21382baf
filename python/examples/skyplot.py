"""The GPS satellites seen from a real station over a day: a polar plot of
azimuth and elevation, one track per satellite, from the bundled orbits.

    python3 skyplot.py [--station wettzell] [--out skyplot.png]
"""
import argparse
import tempfile
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import sarvane  # noqa: E402

DATA = Path(__file__).resolve().parents[2] / "tests" / "data"
# Three days, so that the middle one, 2019-04-12, is served to its ends.
DAYS = [DATA / f"WUM0MGXFIN_2019{doy}0000_01D_15M_ORB.SP3.gz" for doy in (101, 102, 103)]
# Earth-fixed positions (m) of real stations.
STATIONS = {
    "wettzell": (4075580.4, 931853.9, 4801568.2),
    "goldstone": (-2353614.1, -4641385.4, 3676976.5),
    "hobart": (-3950237.0, 2522347.5, -4311561.8),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--station", choices=sorted(STATIONS), default="wettzell")
    parser.add_argument("--out", default="skyplot.png")
    args = parser.parse_args()
    receiver = np.array(STATIONS[args.station])

    # Every 5 minutes of the day, every satellite: the times down, the
    # satellites across.
    times = np.datetime64("2019-04-12T00:00", "ns") + np.arange(0, 86400, 300) * np.timedelta64(1, "s")
    prn = np.arange(1, 33)
    with tempfile.TemporaryDirectory() as work:
        sarvane.convert(DAYS, work, orbit_type=4)
        orbits = sarvane.Orbits(work)
        # Without a measured pseudorange, the geometric range at reception
        # stands in, as in sarvane-query --visible.
        seen = orbits.geometry(prn, time=times[:, None], receiver=receiver)
        azimuth, elevation = seen.azimuth, seen.elevation

    fig = plt.figure(figsize=(7, 7), dpi=100)
    ax = fig.add_subplot(projection="polar")
    ax.set_theta_zero_location("N")
    ax.set_theta_direction(-1)
    for k, p in enumerate(prn):
        up = seen.ok[:, k] & (elevation[:, k] >= 0.0)
        if not up.any():
            continue
        # Break the track where the satellite sets.
        track = np.where(up, 90.0 - elevation[:, k], np.nan)
        ax.plot(np.radians(azimuth[:, k]), track, linewidth=1)
        last = np.flatnonzero(up)[-1]
        ax.annotate(f"G{p:02d}", (np.radians(azimuth[last, k]), track[last]), fontsize=7)
    ax.set_rlim(0, 90)
    ax.set_rlabel_position(112.5)
    ax.set_yticks([0, 30, 60, 90])
    ax.set_yticklabels(["90°", "60°", "30°", "0°"])
    ax.set_title(f"GPS satellites above {args.station.capitalize()}, 2019-04-12 (GPS time)")
    fig.tight_layout()
    fig.savefig(args.out)
    print(f"{args.station}: {int((seen.ok & (elevation >= 0)).any(axis=0).sum())} satellites rose; wrote {args.out}")


if __name__ == "__main__":
    main()
