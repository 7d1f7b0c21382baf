"""A station network's satellite geometry on a dask.distributed cluster:
every GPS satellite seen from three stations every 30 s over the bundled
days, chunk by chunk on worker processes, each opening the orbits once.

    python3 dask_cluster.py [--workers 2] [--scheduler ADDRESS]

Without --scheduler a local cluster of worker processes is started; with
it, the workers of that cluster must see the same orbit directory (a
shared file system) and have the sarvane package installed.
"""
import argparse
import contextlib
import tempfile
from pathlib import Path

import dask.array as da
import distributed
import numpy as np

import sarvane
import sarvane.dask

DATA = Path(__file__).resolve().parents[2] / "tests" / "data"
DAYS = [DATA / f"WUM0MGXFIN_2019{doy}0000_01D_15M_ORB.SP3.gz" for doy in (101, 102, 103)]
STATIONS = np.array([
    (4075580.4, 931853.9, 4801568.2),  # Wettzell
    (-2353614.1, -4641385.4, 3676976.5),  # Goldstone
    (-3950237.0, 2522347.5, -4311561.8),  # Hobart
])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("--scheduler", help="the address of a running cluster's scheduler")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        sarvane.convert([str(d) for d in DAYS], work, orbit_type=4)
        orbits = sarvane.Orbits(work, orbit_type=4)

        # 2019-04-12 (week 2048, day 5), every 30 s, 32 satellites, 3 stations.
        sow = np.arange(5 * 86400.0, 6 * 86400.0, 30.0)
        station, t, prn = (a.reshape(-1) for a in np.meshgrid(np.arange(3), sow, np.arange(1, 33),
                                                                indexing="ij"))
        chunks = 50_000
        g = sarvane.dask.geometry(orbits, da.from_array(prn, chunks=chunks), 2048,
                                  da.from_array(t, chunks=chunks),
                                  receiver=da.from_array(STATIONS[station], chunks=(chunks, 3)),
                                  pseudorange=2.2e7)
        # A satellite is in view where its elevation is above 10 degrees.
        seen = g.ok & (g.sin_elevation > np.sin(np.radians(10.0)))
        per_station = [seen[station == s].sum() for s in range(3)]

        with contextlib.ExitStack() as stack:
            address = args.scheduler or stack.enter_context(distributed.LocalCluster(
                n_workers=args.workers, threads_per_worker=1, host="127.0.0.1", dashboard_address=None))
            client = stack.enter_context(distributed.Client(address))
            counts = client.compute(per_station, sync=True)
        print(f"{prn.size} queries in {len(g.ok.chunks[0])} chunks on the cluster's workers")
        for name, count in zip(("Wettzell", "Goldstone", "Hobart"), counts):
            print(f"{name}: {int(count) * 30 / 3600:.1f} satellite-hours above 10 degrees")


if __name__ == "__main__":
    main()
