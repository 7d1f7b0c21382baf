// Answering a batch in time order: every query is answered once, by its
// time order, in contiguous parts when there are several engines, and each
// answer reaches the caller's place of its query.
#include "batch_answer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// An engine that records the queries it answers, in the order it answers
// them, and the thread it answers them on.
struct RecordingEngine {
    std::vector<int> answered;
    std::thread::id thread;
};

// A batch whose answer is the query's index, and which counts the queries
// of odd index only, so that the count shows Batch::counted is used.
struct IndexBatch {
    using Query = int;
    struct Answer {
        int value;
    };
    const int* prn;
    const int* week;
    const double* seconds;
    int* result;
    int* code;

    void fetch(int) const {}
    Query query(int i, Answer& a) const
    {
        a.value = -1;
        return i;
    }
    int answer(RecordingEngine& engine, const Query& q, Answer& a) const
    {
        if (engine.answered.empty())
            engine.thread = std::this_thread::get_id();
        engine.answered.push_back(q);
        a.value = 1000 + q;
        return q % 2 == 1 ? 7 : 3;
    }
    static int counted(int code) { return code == 7 ? 1 : 0; }
    void deliver(int i, int done, const Answer& a) const
    {
        result[i] = a.value;
        code[i] = done;
    }
};

struct Batch {
    std::vector<int> prn, week;
    std::vector<double> seconds;
    std::vector<int> result, code;

    explicit Batch(int n) : prn(n, 5), week(n, 2048), seconds(n), result(n, 0), code(n, 0) {}
    IndexBatch arrays()
    {
        return IndexBatch{prn.data(), week.data(), seconds.data(), result.data(), code.data()};
    }
    int size() const { return static_cast<int>(prn.size()); }
};

// Answers `batch` with up to `threads` threads, given at most `available`
// engines; returns the count and the engines' records.
int answer(Batch& batch, int threads, std::vector<RecordingEngine>& engines, int available)
{
    engines.assign(static_cast<std::size_t>(available), RecordingEngine{});
    return answerInTimeOrder(batch.size(), batch.arrays(), threads, [&](int wanted) {
        std::vector<RecordingEngine*> parts;
        for (int p = 0; p < wanted && p < available; ++p)
            parts.push_back(&engines[static_cast<std::size_t>(p)]);
        return parts;
    });
}

void expectDelivered(const Batch& batch)
{
    for (int i = 0; i < batch.size(); ++i) {
        ASSERT_EQ(batch.result[i], 1000 + i) << i;
        ASSERT_EQ(batch.code[i], i % 2 == 1 ? 7 : 3) << i;
    }
}

TEST(BatchAnswer, UnsortedBatchIsAnsweredInTimeOrderAcrossBlocks)
{
    // Descending times over more than two blocks, a time that is not a
    // number first (answered last), and a run of equal times (kept in the
    // order given).
    const int n = 2 * queryBlock + 37;
    Batch batch(n);
    for (int i = 0; i < n; ++i)
        batch.seconds[i] = 1000.0 - i;
    batch.seconds[0] = std::numeric_limits<double>::quiet_NaN();
    for (int i = 10; i < 20; ++i)
        batch.seconds[i] = 500.0;
    std::vector<RecordingEngine> engines;
    EXPECT_EQ(answer(batch, 1, engines, 1), n / 2);

    std::vector<int> byTime(static_cast<std::size_t>(n));
    std::iota(byTime.begin(), byTime.end(), 0);
    std::stable_sort(byTime.begin(), byTime.end(), [&](int a, int b) {
        const double ta = batch.seconds[a], tb = batch.seconds[b];
        return std::isnan(ta) || std::isnan(tb) ? !std::isnan(ta) && std::isnan(tb) : ta < tb;
    });
    ASSERT_EQ(byTime.back(), 0);
    const auto run = std::find(byTime.begin(), byTime.end(), 10);
    ASSERT_TRUE(std::equal(run, run + 10, std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}.begin()));
    EXPECT_EQ(engines[0].answered, byTime);
    expectDelivered(batch);
}

TEST(BatchAnswer, SortedBatchIsAnsweredAsGiven)
{
    Batch batch(queryBlock + 1);
    std::iota(batch.seconds.begin(), batch.seconds.end(), 0.0);
    std::vector<RecordingEngine> engines;
    answer(batch, 8, engines, 8);
    std::vector<int> given(static_cast<std::size_t>(batch.size()));
    std::iota(given.begin(), given.end(), 0);
    EXPECT_EQ(engines[0].answered, given) << "one part: too few queries for a second thread";
    expectDelivered(batch);
}

TEST(BatchAnswer, PartsAreContiguousRunsOfTheTimeOrder)
{
    // Three parts wanted of a batch in reverse time order; each engine
    // answers its own contiguous run, the first on the calling thread, the
    // others on threads of their own.
    const int n = 3 * minPartQueries + 5;
    Batch batch(n);
    for (int i = 0; i < n; ++i)
        batch.seconds[i] = static_cast<double>(n - i);
    std::vector<RecordingEngine> engines;
    EXPECT_EQ(answer(batch, 3, engines, 3), n / 2);
    int next = n - 1;
    for (int p = 0; p < 3; ++p) {
        const auto& got = engines[static_cast<std::size_t>(p)].answered;
        ASSERT_EQ(static_cast<int>(got.size()), static_cast<int>(static_cast<std::int64_t>(n) * (p + 1) / 3) -
                                                    static_cast<int>(static_cast<std::int64_t>(n) * p / 3));
        for (int index : got)
            ASSERT_EQ(index, next--);
    }
    EXPECT_EQ(engines[0].thread, std::this_thread::get_id());
    EXPECT_NE(engines[1].thread, std::this_thread::get_id());
    EXPECT_NE(engines[2].thread, engines[1].thread);
    expectDelivered(batch);
}

TEST(BatchAnswer, FewerEnginesThanThreadsShareTheBatch)
{
    const int n = 4 * minPartQueries;
    Batch batch(n);
    std::iota(batch.seconds.begin(), batch.seconds.end(), 0.0);
    std::vector<RecordingEngine> engines;
    EXPECT_EQ(answer(batch, 4, engines, 2), n / 2);
    EXPECT_EQ(engines[0].answered.size(), static_cast<std::size_t>(n / 2));
    EXPECT_EQ(engines[1].answered.size(), static_cast<std::size_t>(n / 2));
    expectDelivered(batch);
}

TEST(BatchAnswer, PartsWanted)
{
    struct Case {
        int threads, n, parts;
    } cases[] = {{1, 1000000, 1},
                 {8, 1, 1},
                 {8, 0, 1},
                 {8, minPartQueries - 1, 1},
                 {8, 2 * minPartQueries, 2},
                 {4, 100 * minPartQueries, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(partsWanted(c.threads, c.n), c.parts) << c.threads << " threads, " << c.n << " queries";
}

} // namespace
