"""Orbits objects and threads: one object shared is serialised and answers
as alone; two objects answer at the same time."""
import threading
import time

import numpy as np

import sarvane
from conftest import same_bits


def day_of_queries(n):
    """n queries spread over the ten days in a jumping order, so that the
    windows and files of an object change all the time."""
    i = np.arange(n)
    instant = (i * 7919 % 864000).astype(np.float64) + 0.25
    week = np.where(instant < 604800, 2048, 2049)
    return 1 + i % 32, week, np.where(week == 2048, instant, instant - 604800)


def test_a_shared_object_answers_each_thread_as_alone(orbit_dirs):
    orbits = sarvane.Orbits(orbit_dirs[4])
    queries = [day_of_queries(4000 + 37 * k) for k in range(6)]
    alone = [sarvane.Orbits(orbit_dirs[4]).state(*q) for q in queries]
    results = [None] * len(queries)

    def run(k):
        for _ in range(3):
            results[k] = orbits.state(*queries[k])

    threads = [threading.Thread(target=run, args=(k,)) for k in range(len(queries))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for got, expected in zip(results, alone):
        assert np.array_equal(got.ok, expected.ok)
        assert same_bits(got.xyz, expected.xyz) and same_bits(got.clock, expected.clock)


def timed(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


def long_batch(orbits, seconds):
    """Queries that take orbits.position at least `seconds` (a batch is
    answered in time order, so its cost grows with its length rather than
    with its disorder), and the time they take."""
    n = 250_000
    while True:
        queries = day_of_queries(n)
        took = min(timed(lambda: orbits.position(*queries)) for _ in range(2))
        if took >= seconds or n >= 16_000_000:
            return queries, took
        n *= 2


def test_two_objects_answer_in_parallel_and_one_object_in_turn(orbit_dirs):
    # A long batch runs on a thread; meanwhile a short query on another
    # object answers at once (the loop holds neither the interpreter lock
    # nor a lock shared between objects), and a short query on the same
    # object waits for the long batch.
    busy = sarvane.Orbits(orbit_dirs[4])
    other = sarvane.Orbits(orbit_dirs[2], orbit_type=2)
    (prn, week, sow), alone = long_batch(busy, 0.3)
    assert alone > 0.2, "the long batch must take long enough to watch"

    def short_beside_long(target):
        worker = threading.Thread(target=busy.position, args=(prn, week, sow))
        worker.start()
        time.sleep(alone / 10)
        short = timed(lambda: target.position(5, 2048, 561600.0))
        worker.join()
        return short

    # The best of three tries each, on a machine that may be busy: a query
    # that waits takes most of the long batch, one that does not a few
    # milliseconds at most.
    beside_other = min(short_beside_long(other) for _ in range(3))
    beside_same = min(short_beside_long(busy) for _ in range(3))
    assert beside_other < alone / 20 < beside_same, (beside_other, alone, beside_same)


def test_two_threads_on_two_objects_keep_two_processors_busy(orbit_dirs):
    objects = [sarvane.Orbits(orbit_dirs[4]) for _ in range(2)]
    (prn, week, sow), _ = long_batch(objects[0], 0.3)

    def both():
        threads = [threading.Thread(target=o.position, args=(prn, week, sow)) for o in objects]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

    # In parallel the two batches take about twice the wall-clock time in
    # processor time; serialised (a shared lock, the interpreter lock held)
    # about as much. Processor time over wall-clock time does not drift
    # with the speed of a shared, virtual machine, as wall-clock times
    # alone do; the best of five tries.
    def busy_processors():
        cpu, wall = time.process_time(), time.perf_counter()
        both()
        return (time.process_time() - cpu) / (time.perf_counter() - wall)

    ratios = []
    for _ in range(5):
        ratios.append(busy_processors())
        if ratios[-1] > 1.5:
            break
    assert max(ratios) > 1.5, ratios
