"""Orbits objects on Python threads, on the ten bundled days converted to
daily wide files: a batch holds neither the interpreter lock nor a lock
shared between objects, so two objects answer at the same time and one
object answers its threads in turn. Prints, beside their goals:

- ThreadsTwoObjects: processor time over wall-clock time while two threads
  answer a long batch each on an object of their own (about 2 in parallel,
  about 1 if anything serialised them; goal above 1.5), the best of five;
- ShortBesideOther and ShortBesideSame: a short query from another thread
  while a long batch runs, on another object (answers at once) and on the
  same object (waits for the batch), the best of three each, against the
  long batch alone (goal: other below 1/20 of it, same above).

Run it on at least two processors, not pinned to one.

    python_threads_bench.py BUILD_DIR
"""
import glob
import os
import sys
import tempfile
import threading
import time

import numpy as np


def day_of_queries(n):
    """n queries spread over the ten days in a jumping order."""
    i = np.arange(n)
    instant = (i * 7919 % 864000).astype(np.float64) + 0.25
    week = np.where(instant < 604800, 2048, 2049)
    return 1 + i % 32, week, np.where(week == 2048, instant, instant - 604800)


def timed(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


def long_batch(orbits, seconds):
    """Queries that take orbits.position at least `seconds`, and their time
    (the best of two)."""
    n = 250_000
    while True:
        queries = day_of_queries(n)
        took = min(timed(lambda: orbits.position(*queries)) for _ in range(2))
        if took >= seconds or n >= 16_000_000:
            return queries, took
        n *= 2


def row(name, what, figure, goal, met):
    print(f"{name:<20} {what:<52} {figure:>9}  {goal:<22} {'met' if met else 'MISSED'}")


def main(build):
    sys.path.insert(0, os.path.join(build, "python"))
    import sarvane
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data")
    days = sorted(glob.glob(os.path.join(data, "WUM0MGXFIN_*_01D_15M_ORB.SP3.gz")))
    with tempfile.TemporaryDirectory() as orbits_dir:
        sarvane.convert(days, orbits_dir, orbit_type=4)
        busy, other = sarvane.Orbits(orbits_dir, 4), sarvane.Orbits(orbits_dir, 4)
        queries, alone = long_batch(busy, 0.3)

        def short_beside_long(target):
            worker = threading.Thread(target=busy.position, args=queries)
            worker.start()
            time.sleep(alone / 10)
            short = timed(lambda: target.position(5, 2048, 561600.0))
            worker.join()
            return short

        beside_other = min(short_beside_long(other) for _ in range(3))
        beside_same = min(short_beside_long(busy) for _ in range(3))

        def both():
            threads = [threading.Thread(target=o.position, args=queries) for o in (busy, other)]
            for t in threads:
                t.start()
            for t in threads:
                t.join()

        def busy_processors():
            cpu, wall = time.process_time(), time.perf_counter()
            both()
            return (time.process_time() - cpu) / (time.perf_counter() - wall)

        processors = max(busy_processors() for _ in range(5))

    print(f"Python threads, {queries[0].size} queries a long batch, {alone * 1e3:.0f} ms alone "
          f"({os.cpu_count()} processors)")
    row("ThreadsTwoObjects", "processor over wall-clock time, two objects", f"{processors:.2f}", "> 1.5",
        processors > 1.5)
    row("ShortBesideOther", "short query on another object beside a long batch", f"{beside_other * 1e3:.2f} ms",
        f"< {alone / 20 * 1e3:.1f} ms (1/20 batch)", beside_other < alone / 20)
    row("ShortBesideSame", "short query on the same object beside a long batch", f"{beside_same * 1e3:.2f} ms",
        f"> {alone / 20 * 1e3:.1f} ms (1/20 batch)", beside_same > alone / 20)


if __name__ == "__main__":
    main(sys.argv[1])
