"""The satellites of every system seen from a real station over a day: a
polar plot of azimuth and elevation, one track per satellite, coloured by
system, from the bundled orbits.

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
# The first bundled day, 2019-04-07, holds every system (the others hold GPS
# alone). Served alone, a day is answered from 02:00 to 22:00: the
# interpolation needs two hours of data on either side.
DAY = DATA / "WUM0MGXFIN_20190970000_01D_15M_ORB.SP3.gz"
START, HOURS = np.datetime64("2019-04-07T02:00", "ns"), 20
# Colours of the systems, by letter.
COLOURS = {"G": "tab:blue", "R": "tab:red", "E": "tab:green", "C": "tab:orange", "J": "tab:purple"}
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

    # Every 5 minutes, every satellite of every system the day holds: the
    # times down, the satellites across.
    times = START + np.arange(0, HOURS * 3600, 300) * np.timedelta64(1, "s")
    with tempfile.TemporaryDirectory() as work:
        summary = sarvane.convert(DAY, work, orbit_type=4)
        satellites = np.array([sat for system in summary["systems"] for sat in system["satellites"]])
        orbits = sarvane.Orbits(work)
        # Without a measured pseudorange, the geometric range at reception
        # stands in, as in sarvane-query --visible.
        seen = orbits.geometry(satellites, time=times[:, None], receiver=receiver)
        azimuth, elevation = seen.azimuth, seen.elevation

    fig = plt.figure(figsize=(7, 7), dpi=100)
    ax = fig.add_subplot(projection="polar")
    ax.set_theta_zero_location("N")
    ax.set_theta_direction(-1)
    rose = {}
    for k, satellite in enumerate(satellites):
        up = seen.ok[:, k] & (elevation[:, k] >= 0.0)
        if not up.any():
            continue
        system = satellite[0]
        # Break the track where the satellite sets; one legend entry per system.
        track = np.where(up, 90.0 - elevation[:, k], np.nan)
        ax.plot(np.radians(azimuth[:, k]), track, linewidth=1, color=COLOURS.get(system, "tab:gray"),
                label=None if system in rose else sarvane.SYSTEMS[system])
        rose[system] = rose.get(system, 0) + 1
        last = np.flatnonzero(up)[-1]
        ax.annotate(satellite, (np.radians(azimuth[last, k]), track[last]), fontsize=6)
    ax.set_rlim(0, 90)
    ax.set_rlabel_position(112.5)
    ax.set_yticks([0, 30, 60, 90])
    ax.set_yticklabels(["90°", "60°", "30°", "0°"])
    ax.set_title(f"Satellites above {args.station.capitalize()}, 2019-04-07 02:00 to 22:00 (GPS time)")
    ax.legend(loc="lower left", bbox_to_anchor=(-0.08, -0.08), fontsize=8)
    fig.tight_layout()
    fig.savefig(args.out)
    counts = ", ".join(f"{sarvane.SYSTEMS[system]} {n}" for system, n in rose.items())
    print(f"{args.station}: {sum(rose.values())} satellites rose ({counts}); wrote {args.out}")


if __name__ == "__main__":
    main()
