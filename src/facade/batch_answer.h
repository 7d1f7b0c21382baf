// Answering a batch of the C interface's queries in time order, a block at
// a time, on one thread or on several.
#ifndef SARVANE_BATCH_ANSWER_H
#define SARVANE_BATCH_ANSWER_H

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "batch_order.h"

// Hints that the memory at p is read, or written, soon; nothing where the
// compiler gives no such hint.
inline void prefetchRead(const void* p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p, 0);
#else
    (void)p;
#endif
}
inline void prefetchWrite(const void* p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p, 1);
#else
    (void)p;
#endif
}

// A Batch holds the arrays of a batch call and says how each of its queries
// is asked and answered:
// - `prn`, `week`, `seconds`: the arrays the time order is sorted by;
// - `Query`, `Answer`: what a query asks, and what it answers, by value;
// - query(i, a): gathers what query i asks, and primes its answer a with
//   what a refusal leaves of the caller's outputs;
// - answer(engine, q, a): answers q into a, giving the result code;
// - deliver(i, code, a): writes the result code and what the query wrote
//   into the caller's outputs;
// - counted(code): 1 where a result code counts as answered, else 0;
// - fetch(i): asks for the memory of query i ahead of query and deliver.

// Queries answered at a time: gathered into a block that stays in the
// first-level cache, answered, then delivered. Long enough for the loads of
// the gather and the stores of the delivery to overlap.
constexpr int queryBlock = 128;

// Answers the queries at places from to to (not included) of the batch's
// time order with one engine, a block at a time, so that the answers read
// their queries and write their results in order even where the batch's
// order scatters them: in the caller's arrays those reads and writes would
// each wait for memory, in a gather and a delivery of their own they
// overlap. `sorted` false: the time order is the order given. Returns how
// many were answered, as Batch::counted counts them.
template <typename Engine, typename Batch>
int answerPart(Engine& engine, const Batch& batch, const BatchTimeOrder& order, bool sorted, int from, int to)
{
    struct Entry {
        int index;
        int done;
        typename Batch::Query query;
        typename Batch::Answer answer;
    };
    Entry block[queryBlock];
    int answered = 0;
    for (int first = from; first < to; first += queryBlock) {
        const int count = std::min(queryBlock, to - first);
        for (int k = 0; k < count; ++k) {
            Entry& e = block[k];
            e.index = sorted ? order.index(first + k) : first + k;
            e.query = batch.query(e.index, e.answer);
        }
        // While this block is answered, the next block's memory is asked
        // for: its queries, and the results it writes.
        const int ahead = sorted ? std::min(queryBlock, to - first - count) : 0;
        for (int k = 0; k < count; ++k) {
            if (k < ahead)
                batch.fetch(order.index(first + count + k));
            block[k].done = batch.answer(engine, block[k].query, block[k].answer);
            answered += Batch::counted(block[k].done);
        }
        for (int k = 0; k < count; ++k)
            batch.deliver(block[k].index, block[k].done, block[k].answer);
    }
    return answered;
}

// The fewest queries worth a thread of their own: starting one costs about
// as much as answering a thousand.
constexpr int minPartQueries = 4096;

// How many parts a batch of n queries is cut into with up to `threads`
// threads: at least one, and none of fewer than minPartQueries queries but
// the only one.
inline int partsWanted(int threads, int n) { return std::max(1, std::min(threads, n / minPartQueries)); }

// Answers the n queries of a batch in time order, so that the windows and
// file slots meet the times in the order they serve best; a batch already
// in that order, or whose order cannot be allocated, is answered as given.
// engines(wanted) gives the engines for up to `wanted` parts, the caller's
// own first (Engine* values, at least one). With more than one, the time
// order is cut into contiguous parts, each answered by an engine of its own
// on a thread of its own, the first on the calling thread; a part whose
// thread cannot be started is answered there too. Returns how many were
// answered.
template <typename Batch, typename Engines>
int answerInTimeOrder(int n, const Batch& batch, int threads, Engines engines)
{
    BatchTimeOrder order;
    const bool sorted = order.sort(n, batch.prn, batch.week, batch.seconds);
    const auto parts = engines(partsWanted(threads, n));
    const int count = static_cast<int>(parts.size());
    if (count == 1)
        return answerPart(*parts[0], batch, order, sorted, 0, n);

    // Part p: places n p / count to n (p + 1) / count of the time order.
    const auto bound = [&](int p) { return static_cast<int>(static_cast<std::int64_t>(n) * p / count); };
    std::vector<int> answered(count, 0);
    std::vector<std::thread> workers;
    std::vector<int> unstarted;
    for (int p = 1; p < count; ++p) {
        try {
            workers.emplace_back(
                [&, p] { answered[p] = answerPart(*parts[p], batch, order, sorted, bound(p), bound(p + 1)); });
        } catch (...) {
            unstarted.push_back(p);
        }
    }
    answered[0] = answerPart(*parts[0], batch, order, sorted, 0, bound(1));
    for (int p : unstarted)
        answered[p] = answerPart(*parts[p], batch, order, sorted, bound(p), bound(p + 1));
    for (std::thread& worker : workers)
        worker.join();
    int total = 0;
    for (int a : answered)
        total += a;
    return total;
}

#endif
