// The memory the C batch calls ask for: none for a batch whose times never
// decrease, one block of 32 bytes a query for any other, and a batch whose
// block is refused is answered in the order given. The test replaces the
// non-throwing operator new of the whole process, so it has an executable
// of its own; on the half-day files of the ten bundled days, where the
// order of the queries shows in the answers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <random>
#include <vector>

#include "real_orbit_fixture.h"
#include "sarvane.h"
#include "sarvane_c.h"
#include "tool_test_support.h"

namespace {
bool watching = false;
bool refusing = false;
std::vector<std::size_t> asked; // sizes asked for while watching
} // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (watching) {
        watching = false; // the vector's own growth is not counted
        asked.push_back(size);
        watching = true;
        if (refusing)
            return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

constexpr int halfDayType = 3;

struct Batch {
    std::vector<int> prn, week;
    std::vector<double> seconds, pseudorange, receiver;
    void add(int p, int w, double s)
    {
        prn.push_back(p);
        week.push_back(w);
        seconds.push_back(s);
        pseudorange.push_back(2.2e7);
        receiver.insert(receiver.end(), {4075580.4, 931853.9, 4801568.2});
    }
    int size() const { return static_cast<int>(prn.size()); }
};

// Random satellites at random times of week 2048's seven days; sorted by
// time when `sorted`.
Batch randomBatch(int n, bool sorted)
{
    std::mt19937_64 random(31);
    std::vector<double> times(n);
    for (double& t : times)
        t = std::uniform_real_distribution<double>(4 * 3600.0, 7 * 86400.0 - 4 * 3600.0)(random);
    if (sorted)
        std::sort(times.begin(), times.end());
    Batch b;
    for (double t : times)
        b.add(1 + static_cast<int>(random() % 32), 2048, t);
    return b;
}

// What every batch call wrote: statuses and 9 outputs a query.
struct Answers {
    std::vector<int> status;
    std::vector<double> out;
    bool operator==(const Answers& o) const
    {
        return status == o.status && std::memcmp(out.data(), o.out.data(), out.size() * sizeof(double)) == 0;
    }
};

// Batch form f (xsat3, xsat7, xecf3, xecf7) on a new handle, its calls
// watched for allocations.
Answers askBatch(int f, const Batch& b)
{
    const int n = b.size();
    Answers a{std::vector<int>(n, -1), std::vector<double>(9 * n, -7.0)};
    std::vector<double> state(7 * n, -7.0), range(n, -7.0), sine(n, -7.0);
    SarvaneHandle* h = sarvane_new(halfDayType);
    sarvane_set_orbit_path(h, tenDaysOf(halfDayType).c_str());
    watching = true;
    if (f == 0)
        sarvane_xsat3_batch(h, n, b.prn.data(), b.week.data(), b.seconds.data(), state.data(), a.status.data());
    else if (f == 1)
        sarvane_xsat7_batch(h, n, b.prn.data(), b.week.data(), b.seconds.data(), state.data(), a.status.data());
    else if (f == 2)
        sarvane_xecf3_batch(h, n, b.prn.data(), b.week.data(), b.seconds.data(), b.pseudorange.data(),
                            b.receiver.data(), range.data(), sine.data(), state.data(), a.status.data());
    else
        sarvane_xecf7_batch(h, n, b.prn.data(), b.week.data(), b.seconds.data(), b.pseudorange.data(),
                            b.receiver.data(), range.data(), sine.data(), state.data(), a.status.data());
    watching = false;
    sarvane_free(h);
    const int width = f % 2 == 0 ? 3 : 7;
    for (int i = 0; i < n; ++i) {
        std::copy_n(&state[width * i], width, &a.out[9 * i]);
        a.out[9 * i + 7] = range[i];
        a.out[9 * i + 8] = sine[i];
    }
    return a;
}

// The same queries one at a time through the single forms, in the order
// given.
Answers askOneByOne(int f, const Batch& b)
{
    const int n = b.size();
    Answers a{std::vector<int>(n, -1), std::vector<double>(9 * n, -7.0)};
    SarvaneHandle* h = sarvane_new(halfDayType);
    sarvane_set_orbit_path(h, tenDaysOf(halfDayType).c_str());
    for (int i = 0; i < n; ++i) {
        double* out = &a.out[9 * i];
        const double* receiver = &b.receiver[3 * i];
        if (f == 0)
            a.status[i] = sarvane_xsat3(h, b.prn[i], b.week[i], b.seconds[i], out);
        else if (f == 1)
            a.status[i] = sarvane_xsat7(h, b.prn[i], b.week[i], b.seconds[i], out);
        else if (f == 2)
            a.status[i] = sarvane_xecf3(h, b.prn[i], b.week[i], b.seconds[i], b.pseudorange[i], receiver,
                                        &out[7], &out[8], out);
        else
            a.status[i] = sarvane_xecf7(h, b.prn[i], b.week[i], b.seconds[i], b.pseudorange[i], receiver,
                                        &out[7], &out[8], out);
    }
    sarvane_free(h);
    return a;
}

constexpr int forms = 4;

} // namespace

TEST(BatchMemory, ABatchWhoseTimesNeverDecreaseAsksForNoneAndIsAnsweredAsGiven)
{
    const Batch sorted = randomBatch(2000, true);
    // A receiver's epochs: one time for many PRNs, not in PRN order, then
    // the next second; times that are not numbers last.
    const Batch receiver = [] {
        Batch b;
        for (int second = 0; second < 60; ++second)
            for (int prn : {30, 2, 17, 5, 5, 12, 1})
                b.add(prn, 2048, 302400.0 + second);
        b.add(3, 2048, std::nan(""));
        b.add(1, 2048, std::nan(""));
        return b;
    }();
    for (const Batch* b : {&sorted, &receiver})
        for (int f = 0; f < forms; ++f) {
            asked.clear();
            const Answers got = askBatch(f, *b);
            EXPECT_TRUE(asked.empty()) << "form " << f;
            EXPECT_TRUE(got == askOneByOne(f, *b)) << "form " << f;
        }
}

TEST(BatchMemory, AnyOtherBatchAsksOnceForThirtyTwoBytesAQuery)
{
    const Batch b = randomBatch(3000, false);
    for (int f = 0; f < forms; ++f) {
        asked.clear();
        askBatch(f, b);
        EXPECT_EQ(asked, std::vector<std::size_t>{32 * 3000}) << "form " << f;
    }
}

TEST(BatchMemory, ABatchWhoseBlockIsRefusedIsAnsweredInTheOrderGiven)
{
    const Batch b = randomBatch(3000, false);
    for (int f = 0; f < forms; ++f) {
        const Answers inTimeOrder = askBatch(f, b);
        refusing = true;
        const Answers refused = askBatch(f, b);
        refusing = false;
        const Answers asGiven = askOneByOne(f, b);
        EXPECT_TRUE(refused == asGiven) << "form " << f;
        // The half-day files answer some of these queries differently in
        // time order, so the check above tells the two orders apart.
        EXPECT_FALSE(inTimeOrder == asGiven) << "form " << f;
    }
}

// Each thread beyond the first answers with an engine of its own, asked for
// once and kept for the handle's later batches until its settings change.
TEST(BatchMemory, EachThreadBeyondTheFirstAsksOnceForAnEngineOfItsOwn)
{
    const Batch b = randomBatch(3 * 4096, false);
    const int n = b.size();
    std::vector<double> pos(3 * std::size_t(n));
    std::vector<int> status(n);
    SarvaneHandle* h = sarvane_new(halfDayType);
    sarvane_set_orbit_path(h, tenDaysOf(halfDayType).c_str());
    ASSERT_EQ(sarvane_set_threads(h, 3), 1);
    const auto enginesAsked = [&] {
        asked.clear();
        watching = true;
        sarvane_xsat3_batch(h, n, b.prn.data(), b.week.data(), b.seconds.data(), pos.data(), status.data());
        watching = false;
        return std::count(asked.begin(), asked.end(), sizeof(Sarvane));
    };
    EXPECT_EQ(enginesAsked(), 2);
    EXPECT_EQ(enginesAsked(), 0);
    sarvane_set_orbit_type(h, halfDayType);
    EXPECT_EQ(enginesAsked(), 2);
    sarvane_set_threads(h, 2);
    EXPECT_EQ(enginesAsked(), 0);
    sarvane_free(h);
}
