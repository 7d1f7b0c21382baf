// Two facades queried from two threads at once over the same directory,
// with more files than slots so that both load files all the time. Each
// facade's state is its own (file names are formatted per slot), so the
// answers are those of one thread alone; and so are those of a batch that
// the C interface answers on threads of its own. The thread sanitizer run
// checks that nothing is shared.
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "orbit_files.h"
#include "sarvane.h"
#include "sarvane_c.h"
#include "temp_dir.h"

namespace {

constexpr std::uint16_t W = 2048;

struct Answer {
    int done;
    double state[7];
};

// Requests that jump between the seven days of the week, so that windows
// are rebuilt and files replaced in every slot.
std::vector<Answer> run(const std::string& dir, int stride)
{
    Sarvane orbits(4);
    orbits.setOrbitPath(dir.c_str());
    std::vector<Answer> answers;
    for (int i = 0; i < 3000; ++i) {
        const int day = (i * stride) % 7;
        const Gps_Time t{day * 86400.0 + 8000.0 + (i % 50) * 1400.25, W};
        Answer a{};
        a.done = orbits.xsat7(5 + i % 2 * 2, t, a.state);
        answers.push_back(a);
    }
    return answers;
}

bool same(const std::vector<Answer>& a, const std::vector<Answer>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].done != b[i].done)
            return false;
        for (int k = 0; a[i].done && k < 7; ++k)
            if (a[i].state[k] != b[i].state[k])
                return false;
    }
    return true;
}

} // namespace

TEST(TwoThreads, FacadesOnTwoThreadsAnswerAsOnOne)
{
    TempDir dir;
    writeOrbitDays(dir.path(), 4, W, 0, 6, {5, 7});
    const std::vector<Answer> alone3 = run(dir.path(), 3), alone5 = run(dir.path(), 5);
    std::vector<Answer> together3, together5;
    std::thread a([&] { together3 = run(dir.path(), 3); });
    std::thread b([&] { together5 = run(dir.path(), 5); });
    a.join();
    b.join();
    EXPECT_TRUE(same(alone3, together3));
    EXPECT_TRUE(same(alone5, together5));
    int done = 0;
    for (const Answer& x : alone3)
        done += x.done;
    EXPECT_GT(done, 2000);
}

TEST(TwoThreads, ABatchOnThreeThreadsAnswersAsOnOne)
{
    TempDir dir;
    writeOrbitDays(dir.path(), 4, W, 0, 6, {5, 7});
    constexpr int n = 3 * 4096;
    std::vector<int> prn(n), week(n, W);
    std::vector<double> seconds(n);
    for (int i = 0; i < n; ++i) {
        prn[i] = 5 + i % 2 * 2;
        seconds[i] = ((i * 7919) % n) * (6 * 86400.0 / n) + 8000.0; // every day, in no order
    }
    std::vector<std::vector<double>> state(2, std::vector<double>(7 * n, 0.0));
    std::vector<std::vector<int>> status(2, std::vector<int>(n, -1));
    for (int threads : {1, 3}) {
        SarvaneHandle* h = sarvane_new(4);
        sarvane_set_orbit_path(h, dir.path().c_str());
        ASSERT_EQ(sarvane_set_threads(h, threads), 1);
        const int k = threads == 1 ? 0 : 1;
        EXPECT_GT(sarvane_xsat7_batch(h, n, prn.data(), week.data(), seconds.data(), state[k].data(),
                                      status[k].data()),
                  n / 2);
        sarvane_free(h);
    }
    EXPECT_EQ(status[0], status[1]);
    EXPECT_EQ(state[0], state[1]);
}
