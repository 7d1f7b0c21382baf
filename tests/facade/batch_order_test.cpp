// The time order of a batch, against a stable sort of its own by the rule
// of the C interface: the instant, then the PRN, then the batch index, and
// a time that is not a number after all others.
#include "batch_order.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace {

struct Queries {
    std::vector<int> prn, week;
    std::vector<double> seconds;
    void add(int p, int w, double s)
    {
        prn.push_back(p);
        week.push_back(w);
        seconds.push_back(s);
    }
    int size() const { return static_cast<int>(prn.size()); }
};

std::vector<int> expectedOrder(const Queries& q)
{
    std::vector<int> order(q.prn.size());
    std::iota(order.begin(), order.end(), 0);
    const auto key = [&](int i) {
        const double t = q.week[i] * 604800.0 + q.seconds[i];
        return std::make_pair(std::isnan(t), std::isnan(t) ? 0.0 : t);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](int i, int j) { return key(i) != key(j) ? key(i) < key(j) : q.prn[i] < q.prn[j]; });
    return order;
}

std::vector<int> sortedOrder(const Queries& q)
{
    BatchTimeOrder order;
    EXPECT_TRUE(order.sort(q.size(), q.prn.data(), q.week.data(), q.seconds.data()));
    std::vector<int> got(q.prn.size());
    for (int k = 0; k < q.size(); ++k)
        got[k] = order.index(k);
    return got;
}

// Random times over days, with the keys that need care mixed in: times that
// are not numbers, the two zeros, infinities, negative seconds, PRNs of
// any sign, and runs of equal queries.
Queries mixed(int n, unsigned seed, bool special)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> seconds(0.0, 10 * 86400.0);
    Queries q;
    for (int i = 0; i < n; ++i)
        q.add(1 + static_cast<int>(random() % 32), 2048, seconds(random));
    if (special) {
        const double nan = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        for (int i = 0; i < 5; ++i) {
            q.add(7, 2048, nan);
            q.add(3, 0, 0.0);
            q.add(3, 0, -0.0);
            q.add(-5, 2048, 1000.5);
            q.add(std::numeric_limits<int>::max(), 2048, 1000.5);
            q.add(std::numeric_limits<int>::min(), 2048, 1000.5);
            q.add(9, 2048, -inf);
            q.add(9, 65535, inf);
            q.add(4, 2049, -604800.0 + 1000.5);
            q.add(12, 2047, 604800.0 + 3600.0);
        }
        // Far from the others, at one time: a group of their own.
        for (int p = 40; p > 0; --p)
            q.add(p, 2060, 5000.0);
    }
    std::vector<int> shuffle(q.prn.size());
    std::iota(shuffle.begin(), shuffle.end(), 0);
    std::shuffle(shuffle.begin(), shuffle.end(), random);
    Queries out;
    for (int i : shuffle)
        out.add(q.prn[i], q.week[i], q.seconds[i]);
    return out;
}

struct OrderCase {
    const char* name;
    int n;
    bool special;
};

class TimeOrder : public ::testing::TestWithParam<OrderCase> {};

} // namespace

TEST_P(TimeOrder, IsTheStableOrderByTimeThenPrn)
{
    const Queries q = mixed(GetParam().n, 11, GetParam().special);
    EXPECT_EQ(sortedOrder(q), expectedOrder(q));
}

// Small batches sort in passes over the whole batch, large ones in groups
// by their top digit first.
INSTANTIATE_TEST_SUITE_P(Batches, TimeOrder,
                         ::testing::Values(OrderCase{"Small", 300, false}, OrderCase{"SmallMixed", 300, true},
                                           OrderCase{"Large", 50000, false},
                                           OrderCase{"LargeMixed", 50000, true},
                                           OrderCase{"OnlyTheKeysThatNeedCare", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimeOrder, TimesThatNeverDecreaseAreLeftInTheOrderGiven)
{
    Queries q;
    for (int i = 0; i < 10; ++i)
        q.add(10 - i, 2048, 100.0 * (i / 2));
    q.add(1, 2048, std::nan(""));
    BatchTimeOrder order;
    EXPECT_FALSE(order.sort(q.size(), q.prn.data(), q.week.data(), q.seconds.data()));
}
