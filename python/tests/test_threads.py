"""Orbits objects and threads: one object shared is serialised and answers
as alone; two objects on two threads answer as alone.
bench/python_threads_bench.py measures how far their threads overlap."""
import threading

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


def test_two_objects_on_two_threads_answer_as_alone(orbit_dirs):
    # A long batch on each of two objects, each on a thread of its own, and
    # meanwhile short queries on both from this thread: every answer is the
    # one of its object alone, whatever the threads' interleaving.
    objects = [sarvane.Orbits(orbit_dirs[4]), sarvane.Orbits(orbit_dirs[2], orbit_type=2)]
    long_queries = day_of_queries(400_000)
    short_query = (5, 2048, 561600.0)
    alone = [sarvane.Orbits(orbit_dirs[4]), sarvane.Orbits(orbit_dirs[2], orbit_type=2)]
    long_alone = [o.position(*long_queries) for o in alone]
    short_alone = [o.position(*short_query) for o in alone]
    long_answers = [None, None]

    def run(k):
        long_answers[k] = objects[k].position(*long_queries)

    threads = [threading.Thread(target=run, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    short_answers = [[o.position(*short_query) for o in objects] for _ in range(20)]
    for t in threads:
        t.join()
    for got, expected in zip(long_answers, long_alone):
        assert got is not None, "a thread did not answer"
        assert np.array_equal(got.ok, expected.ok) and expected.ok.mean() > 0.9
        assert same_bits(got.xyz, expected.xyz)
    for answers in short_answers:
        for got, expected in zip(answers, short_alone):
            assert got.ok == expected.ok and expected.ok
            assert same_bits(got.xyz, expected.xyz)
