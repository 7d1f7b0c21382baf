// The C batch calls answer in time order: on the ten bundled days, a batch
// in no order gives, bit for bit, what the class gives asked one by one in
// time order, and, with every file present, in the order given.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <vector>

#include "real_orbit_fixture.h"
#include "sarvane.h"
#include "sarvane_c.h"
#include "tool_test_support.h"

namespace {

const double station[3] = {4075580.4, 931853.9, 4801568.2};

// A batch as the C calls take it, with every output of its own.
struct Batch {
    std::vector<int> prn, week;
    std::vector<double> seconds, pseudorange, receiver;

    std::size_t size() const { return prn.size(); }
    void add(int p, int w, double s)
    {
        prn.push_back(p);
        week.push_back(w);
        seconds.push_back(s);
        pseudorange.push_back(2.2e7 + 1000.0 * static_cast<double>(size()));
        receiver.insert(receiver.end(), station, station + 3);
        receiver[receiver.size() - 3] += static_cast<double>(size());
    }
};

// Random satellites and times well inside the ten days, where every file a
// window needs is present, with the times that need care mixed in: times
// that are not numbers, weeks out of range, a run of one time for many
// PRNs, PRNs not in the files or given with high bits set, and a time
// given as seconds of the week before.
Batch randomBatch(std::size_t n, std::uint64_t seed, int farPrns = 0)
{
    struct Query {
        int prn, week;
        double seconds;
    };
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> hours(4.0, 236.0);
    std::vector<Query> queries;
    for (std::size_t i = 0; i < n; ++i) {
        const double s = hours(random) * 3600;
        const int w = s >= 604800.0 ? 1 : 0;
        queries.push_back({1 + static_cast<int>(random() % 32), 2048 + w, s - w * 604800.0});
    }
    queries.push_back({5, 2048, std::nan("")});
    queries.push_back({3, 2048, std::nan("")});
    queries.push_back({5, 65536, 302400.0});
    queries.push_back({5, -1, 302400.0});
    for (int p : {17, 3, 40, 0, 3 + 256, 9, 3})
        queries.push_back({p, 2048, 388800.5});
    queries.push_back({12, 2048, 604800.0 + 3600.0});
    queries.push_back({12, 2049, 3600.0});
    // Weeks after the data, all at one time, for many PRNs: a large batch
    // sorts them as a group of their own, whose times all agree.
    for (int p = 1; p <= farPrns; ++p)
        queries.push_back({p, 2060, 5000.0});
    // Spread over the batch, so that the sort moves them.
    std::shuffle(queries.begin(), queries.end(), random);
    Batch b;
    for (const Query& q : queries)
        b.add(q.prn, q.week, q.seconds);
    return b;
}

// Results of one form: status, then up to 9 outputs (state, range, sine).
struct Results {
    std::vector<int> status;
    std::vector<double> out;
    explicit Results(std::size_t n) : status(n, -1), out(9 * n, -7.0) {}
};

constexpr int forms = 5; // xsat3, xsat7, xecf3, xecf7, the state with its parts' availability
constexpr int stateForm = 4;
constexpr int motion = SARVANE_STATE_POSITION | SARVANE_STATE_VELOCITY;

Results batchAnswers(int form, int orbitType, const Batch& b, int threads = 1)
{
    const int n = static_cast<int>(b.size());
    Results r(b.size());
    std::vector<double> state(7 * b.size(), -7.0), range(b.size(), -7.0), sine(b.size(), -7.0);
    SarvaneHandle* h = sarvane_new(orbitType);
    sarvane_set_orbit_path(h, tenDaysOf(orbitType).c_str());
    EXPECT_EQ(sarvane_set_threads(h, threads), 1);
    int answered = -1;
    switch (form) {
    case 0:
        answered = sarvane_xsat3_batch(h, n, b.prn.data(), b.week.data(), b.seconds.data(), state.data(),
                                       r.status.data());
        break;
    case 1:
        answered = sarvane_xsat7_batch(h, n, b.prn.data(), b.week.data(), b.seconds.data(), state.data(),
                                       r.status.data());
        break;
    case 2:
        answered =
            sarvane_xecf3_batch(h, n, b.prn.data(), b.week.data(), b.seconds.data(), b.pseudorange.data(),
                                b.receiver.data(), range.data(), sine.data(), state.data(), r.status.data());
        break;
    case 3:
        answered =
            sarvane_xecf7_batch(h, n, b.prn.data(), b.week.data(), b.seconds.data(), b.pseudorange.data(),
                                b.receiver.data(), range.data(), sine.data(), state.data(), r.status.data());
        break;
    default:
        answered = sarvane_state_batch(h, n, b.prn.data(), b.week.data(), b.seconds.data(), state.data(),
                                       nullptr, r.status.data());
    }
    sarvane_free(h);
    const int width = form % 2 == 0 && form != stateForm ? 3 : 7;
    for (std::size_t i = 0; i < b.size(); ++i) {
        std::copy_n(&state[width * i], width, &r.out[9 * i]);
        r.out[9 * i + 7] = range[i];
        r.out[9 * i + 8] = sine[i];
    }
    EXPECT_EQ(answered, form == stateForm ? std::count_if(r.status.begin(), r.status.end(),
                                                          [](int s) { return (s & motion) == motion; })
                                          : std::accumulate(r.status.begin(), r.status.end(), 0));
    return r;
}

// The class asked one query at a time, in the given order of indices.
Results oneByOne(int form, int orbitType, const Batch& b, const std::vector<std::size_t>& order)
{
    Results r(b.size());
    Sarvane orbits(orbitType);
    orbits.setOrbitPath(tenDaysOf(orbitType).c_str());
    for (std::size_t i : order) {
        double* out = &r.out[9 * i];
        if (b.week[i] < 0 || b.week[i] > 65535) {
            r.status[i] = 0;
            continue;
        }
        const Gps_Time t{b.seconds[i], static_cast<std::uint16_t>(b.week[i])};
        const double* receiver = &b.receiver[3 * i];
        switch (form) {
        case 0:
            r.status[i] = orbits.xsat3(b.prn[i], t, out);
            break;
        case 1:
            r.status[i] = orbits.xsat7(b.prn[i], t, out);
            break;
        case 2:
            r.status[i] = orbits.xecf3(b.pseudorange[i], receiver, b.prn[i], t, out[7], out[8], out);
            break;
        case 3:
            r.status[i] = orbits.xecf7(b.pseudorange[i], receiver, b.prn[i], t, out[7], out[8], out);
            break;
        default:
            // The ten days hold no flagged clock: every state has all its
            // parts or none.
            r.status[i] = orbits.xsat7(b.prn[i], t, out) != 0
                              ? SARVANE_STATE_POSITION | SARVANE_STATE_VELOCITY | SARVANE_STATE_CLOCK
                              : 0;
        }
    }
    return r;
}

// Time order as the batch calls define it, by a stable sort of its own.
std::vector<std::size_t> timeOrder(const Batch& b)
{
    std::vector<std::size_t> order(b.size());
    std::iota(order.begin(), order.end(), 0);
    const auto key = [&](std::size_t i) {
        const double t = b.week[i] * 604800.0 + b.seconds[i];
        return std::make_pair(std::isnan(t), std::isnan(t) ? 0.0 : t);
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
        return key(i) != key(j) ? key(i) < key(j) : b.prn[i] < b.prn[j];
    });
    return order;
}

void expectSame(const Results& got, const Results& want, const char* what)
{
    std::size_t answered = 0;
    for (std::size_t i = 0; i < got.status.size(); ++i) {
        ASSERT_EQ(got.status[i], want.status[i]) << what << ", query " << i;
        ASSERT_EQ(std::memcmp(&got.out[9 * i], &want.out[9 * i], 9 * sizeof(double)), 0)
            << what << ", query " << i;
        answered += got.status[i];
    }
    EXPECT_GT(answered, got.status.size() * 8 / 10) << what;
}

class BatchOrder : public ::testing::TestWithParam<int> {};
class LargeBatchOrder : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(BatchOrder, AnswersAreThoseOfTheQueriesAskedOneByOneInTimeOrder)
{
    const int type = GetParam();
    const Batch b = randomBatch(1500, 1700 + type);
    std::vector<std::size_t> given(b.size());
    std::iota(given.begin(), given.end(), 0);
    const std::vector<std::size_t> sorted = timeOrder(b);
    ASSERT_NE(sorted, given);
    for (int form = 0; form < forms; ++form) {
        SCOPED_TRACE("form " + std::to_string(form));
        const Results got = batchAnswers(form, type, b);
        expectSame(got, oneByOne(form, type, b, sorted), "time order");
        // With every file present only the half-day files' answers may
        // depend on the order.
        if (type != 3)
            expectSame(got, oneByOne(form, type, b, given), "given order");
    }
}

// A batch large enough to be sorted in groups by its top digit first, and
// answered in many blocks.
TEST_P(LargeBatchOrder, AnswersAreThoseOfTheQueriesAskedOneByOneInTimeOrder)
{
    const int type = GetParam();
    const Batch b = randomBatch(30000, 2700 + type, 40);
    const std::vector<std::size_t> sorted = timeOrder(b);
    for (int form = 0; form < forms; ++form) {
        SCOPED_TRACE("form " + std::to_string(form));
        expectSame(batchAnswers(form, type, b), oneByOne(form, type, b, sorted), "time order");
    }
}

// With three threads the batch is cut into three parts of its time order,
// each answered by an engine of its own: for every orbit type the answers
// of each part alone, asked in time order of a fresh engine; and so, but
// for the half-day files, those of one thread.
TEST_P(BatchOrder, ThreadsAnswerContiguousPartsOfTheTimeOrder)
{
    const int type = GetParam();
    const Batch b = randomBatch(3 * 4096 + 700, 3700 + type);
    const std::vector<std::size_t> sorted = timeOrder(b);
    for (int form = 0; form < forms; ++form) {
        SCOPED_TRACE("form " + std::to_string(form));
        const Results got = batchAnswers(form, type, b, 3);
        Results parts(b.size());
        for (std::size_t p = 0; p < 3; ++p) {
            const std::vector<std::size_t> part(sorted.begin() + b.size() * p / 3,
                                                sorted.begin() + b.size() * (p + 1) / 3);
            const Results alone = oneByOne(form, type, b, part);
            for (std::size_t i : part) {
                parts.status[i] = alone.status[i];
                std::copy_n(&alone.out[9 * i], 9, &parts.out[9 * i]);
            }
        }
        expectSame(got, parts, "parts alone");
        if (type != 3)
            expectSame(got, batchAnswers(form, type, b), "one thread");
    }
}

TEST(BatchThreads, TheSettingTakesOneToTheMostThreads)
{
    SarvaneHandle* h = sarvane_new(4);
    EXPECT_EQ(sarvane_set_threads(nullptr, 2), 0);
    EXPECT_EQ(sarvane_set_threads(h, 0), 0);
    EXPECT_EQ(sarvane_set_threads(h, SARVANE_MAX_THREADS + 1), 0);
    EXPECT_EQ(sarvane_set_threads(h, 1), 1);
    EXPECT_EQ(sarvane_set_threads(h, SARVANE_MAX_THREADS), 1);
    sarvane_free(h);
}

INSTANTIATE_TEST_SUITE_P(OrbitTypes, BatchOrder, ::testing::Values(0, 1, 2, 3, 4));
// The half-day and the daily wide files stand for the others.
INSTANTIATE_TEST_SUITE_P(OrbitTypes, LargeBatchOrder, ::testing::Values(3, 4));
