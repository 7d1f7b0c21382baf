/*
 * Answers flat arrays of satellite queries through the library's batch calls and returns the
 * results as numpy arrays. Each query method of OrbitSource checks shapes and allocates its
 * outputs while it holds the GIL, then gives answerChecked a lambda that works on raw pointers
 * taken beforehand. answerChecked releases the GIL, takes the object's lock, converts the queries
 * into the shared scratch arrays and runs the lambda only if no fault was found. Faults met
 * without the GIL travel as strings and become ValueError after it is held again. Results that the
 * library did not give are overwritten with NaN before the arrays are returned.
 */
#include "batches.h"

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "geometric_range.h"
#include "query_rules.h"
#include "range_reduction.h"
#include "satellite_id.h"
#include "system_engines.h"
#include "system_record.h"
#include "topocentric.h"
#include "week_seconds.h"

namespace {

constexpr double notAvailable = std::numeric_limits<double>::quiet_NaN();

std::size_t lengthOf(const py::array& a) { return static_cast<std::size_t>(a.shape(0)); }

void requireLength(const py::array& a, std::size_t n, const char* name)
{
    // The dimension test comes first because a zero-dimensional array has no shape(0) for lengthOf
    // to read.
    if (a.ndim() == 0 || lengthOf(a) != n)
        throw py::value_error(std::string(name) + ": the query arrays differ in length");
}

// The common length of the flat query arrays.
std::size_t queryCount(const IntArray& prn, const IntArray& week, const DoubleArray& seconds)
{
    // prn sets the length that the other arrays are measured against, so it must have exactly one
    // dimension.
    if (prn.ndim() != 1)
        throw py::value_error("the query arrays must be flat");
    const std::size_t n = lengthOf(prn);
    requireLength(week, n, "week");
    requireLength(seconds, n, "seconds");
    return n;
}

// Copies the PRNs and weeks into the int arrays of the C calls. Returns an
// empty string, or the fault of the first query that is not a valid
// question: a PRN outside 1 to 64 (the library would take 65 for 1), a
// week outside 0 to 65535, seconds that are not finite.
std::string checkQueries(const std::int64_t* prn, const std::int64_t* week, const double* seconds,
                         std::size_t n, int* prn32, int* week32)
{
    // Stops at the first fault, which leaves the output arrays filled only up to that query; they
    // may be used only when the returned string is empty. Within one query the PRN is tested
    // before the week, and the week before the seconds.
    for (std::size_t i = 0; i < n; ++i) {
        if (prn[i] < 1 || prn[i] > 64)
            return "prn " + std::to_string(prn[i]) + " at index " + std::to_string(i) + " is outside 1 to 64";
        if (!isGpsWeek(week[i]))
            return "week " + std::to_string(week[i]) + " at index " + std::to_string(i) +
                   " is outside 0 to 65535";
        if (!std::isfinite(seconds[i]))
            return "seconds of the week at index " + std::to_string(i) + " are not finite";
        // The range tests were made on the 64-bit values, so these casts lose nothing. Narrowed
        // first, a PRN of 4294967297 would typically become 1 and pass.
        prn32[i] = static_cast<int>(prn[i]);
        week32[i] = static_cast<int>(week[i]);
    }
    return {};
}

// Runs `batch(first, count)` over the queries in calls of at most INT_MAX
// queries each, the most that the C interface takes at once.
template <typename Batch> void inChunks(std::size_t n, Batch batch)
{
    constexpr std::size_t most = INT_MAX;
    // With n = 5000000000 the calls start at 0, 2147483647 and 4294967294, and the last one takes
    // the remaining 705032706 queries. With n = 0 there is no call.
    for (std::size_t first = 0; first < n; first += most)
        batch(first, static_cast<int>(n - first < most ? n - first : most));
}

// ok from the status codes; on a refusal the C call leaves its outputs as
// they were (or writes a placeholder sine of elevation), and NaN says "not
// available" instead, in each of the `width` values per query.
void markUnavailable(const int* status, std::size_t n, bool* ok,
                     std::initializer_list<std::pair<double*, int>> outputs)
{
    for (std::size_t i = 0; i < n; ++i) {
        // Only a status of exactly 1 counts as an answer, so this does not suit
        // sarvane_state_batch, whose status is a set of bits.
        ok[i] = status[i] == 1;
        if (ok[i])
            continue;
        // For query 2 and a width of 3, the values at 6, 7 and 8 become NaN.
        for (const auto& [values, width] : outputs)
            for (int k = 0; k < width; ++k)
                values[i * width + k] = notAvailable;
    }
}

// count is the number of values, not of queries; dividing by width turns a value's place into its
// query's index. With width 3, a fault at value 7 is reported at index 2.
void checkFinite(const double* values, std::size_t count, int width, const char* what)
{
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            throw py::value_error(std::string(what) + " at index " + std::to_string(i / width) +
                                  " is not finite");
}

// Finite receivers at least the tools' least distance from the geocentre
// (a receiver in kilometres is refused, with the advice to give metres).
void checkReceivers(const double* receivers, std::size_t n)
{
    // Runs over all receivers first, so the radius test below sees finite coordinates only.
    checkFinite(receivers, 3 * n, 3, "receiver position");
    for (std::size_t i = 0; i < n; ++i) {
        const std::string fault = receiverRadiusFault(receivers + 3 * i);
        if (!fault.empty())
            throw py::value_error("receiver at index " + std::to_string(i) + ": " + fault);
    }
}

// The distance before the engine's reduction of PRN 1 to 37: the range
// plus the reduction, one rounding away from that distance.
void addBackReduction(const int* prn, const double* range, std::size_t n, double* distance)
{
    // A NaN range gives a NaN distance on either branch, so refused queries need no test here once
    // their range has been marked.
    for (std::size_t i = 0; i < n; ++i)
        distance[i] = reducedRange(prn[i]) ? range[i] + rangeReduction : range[i];
}

// A width of 0 gives a flat array (n,), any other an array (n, width). The elements are not
// initialised, so the caller must write each one before the array goes back to Python.
py::array_t<double> doubles(std::size_t n, std::size_t width = 0)
{
    if (width == 0)
        return py::array_t<double>(static_cast<py::ssize_t>(n));
    return py::array_t<double>({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(width)});
}

} // namespace

void checkQueryArrays(const IntArray& prn, const IntArray& week, const DoubleArray& seconds)
{
    const std::size_t n = queryCount(prn, week, seconds);
    // Local arrays, because there is no OrbitSource here whose scratch could be used; the
    // converted values are dropped and only the fault matters.
    std::vector<int> prn32(n), week32(n);
    const std::string fault =
        checkQueries(prn.data(), week.data(), seconds.data(), n, prn32.data(), week32.data());
    if (!fault.empty())
        throw py::value_error(fault);
}

OrbitSource::OrbitSource(const std::string& root, int orbitType, const std::string& system)
    : handle(nullptr), root(root), type(orbitType)
{
    // The numbers asked for are satellites of `system`: never those of a
    // directory that records another system.
    const GnssSystem* known = system.size() == 1 ? gnssSystemOf(system[0]) : nullptr;
    // An empty string or one of several characters ends here too, since known is looked up only
    // for a single character.
    if (known == nullptr)
        throw std::invalid_argument("not a satellite system letter: '" + system + "'");
    const SystemPlace place = placeOfSystem(root, known->letter);
    if (!place.refusal.empty())
        throw std::invalid_argument(unservedSystemRefusal(place.refusal, known->letter));
    dir = place.directory;
    // Tested before the handle exists, so this throw and those above have nothing to free.
    const std::string tooLong = directoryLengthFault(dir);
    if (!tooLong.empty())
        throw std::invalid_argument(tooLong);
    systemLetter = known->letter;
    handle = sarvane_new(orbitType);
    if (handle == nullptr)
        throw std::bad_alloc();
    // A constructor that throws does not get its destructor run, so the handle must be freed by
    // hand on this path.
    if (sarvane_set_orbit_path(handle, dir.c_str()) != 1) {
        sarvane_free(handle);
        throw std::bad_alloc();
    }
}

// Takes no lock, so no call may still be running on the object when it is destroyed.
OrbitSource::~OrbitSource() { sarvane_free(handle); }

std::string OrbitSource::prepare(const std::int64_t* prn, const std::int64_t* week, const double* seconds,
                                 std::size_t n)
{
    // The arrays only grow here. capacity is set last: if an allocation throws, it still states a
    // size that all three arrays have.
    if (scratch.capacity < n) {
        scratch.prn.reset(new int[n]);
        scratch.week.reset(new int[n]);
        scratch.status.reset(new int[n]);
        scratch.capacity = n;
    }
    return checkQueries(prn, week, seconds, n, scratch.prn.get(), scratch.week.get());
}

void OrbitSource::release(std::size_t n)
{
    // Assigning a fresh Scratch frees the arrays and sets both capacities to 0 together, so the
    // next batch allocates again. At the limit of 4194304 queries the three int arrays keep 48
    // MiB, and the states, if allocated for as many, another 224 MiB.
    if (n > keptQueries)
        scratch = Scratch();
}

template <typename Answer> void OrbitSource::answerChecked(const IntArray& prn, const IntArray& week,
                                                           const DoubleArray& seconds, std::size_t n,
                                                           Answer answer, int threads)
{
    // Taken while the GIL is still held; the caller's references keep the arrays alive during the
    // batch.
    const std::int64_t* prns = prn.data();
    const std::int64_t* weeks = week.data();
    const double* t = seconds.data();
    std::string fault;
    {
        // The GIL is released before the lock is awaited, and on leaving the block the lock is
        // given up before the GIL is taken back. In the other order, a thread waiting for the lock
        // with the GIL held could deadlock with the one that holds the lock and wants the GIL.
        py::gil_scoped_release unlocked;
        std::lock_guard<std::mutex> turn(lock);
        fault = prepare(prns, weeks, t, n);
        // The thread count is a setting of the shared handle, so it is made under the lock and
        // anew for each batch; a count from an earlier call does not carry over. A fault in the
        // queries is reported ahead of a bad count.
        if (fault.empty() && sarvane_set_threads(handle, threads) != 1)
            fault = "threads must be 1 to " + std::to_string(SARVANE_MAX_THREADS);
        if (fault.empty())
            answer(t);
        // Runs after a fault too, since prepare may already have grown the arrays.
        release(n);
    }
    if (!fault.empty())
        throw py::value_error(fault);
}

py::tuple OrbitSource::position(const IntArray& prn, const IntArray& week, const DoubleArray& seconds,
                                int threads)
{
    const std::size_t n = queryCount(prn, week, seconds);
    auto xyz = doubles(n, 3);
    py::array_t<bool> ok(static_cast<py::ssize_t>(n));
    double* pos = xyz.mutable_data();
    bool* answered = ok.mutable_data();
    answerChecked(
        prn, week, seconds, n,
        [&](const double* t) {
            // Fetched inside the lambda because prepare, which runs just before it, may have
            // replaced the scratch arrays.
            int* status = scratch.status.get();
            inChunks(n, [&](std::size_t i, int count) {
                sarvane_xsat3_batch(handle, count, &scratch.prn[i], &scratch.week[i], t + i, pos + 3 * i,
                                    status + i);
            });
            markUnavailable(status, n, answered, {{pos, 3}});
        },
        threads);
    return py::make_tuple(xyz, ok);
}

py::tuple OrbitSource::state(const IntArray& prn, const IntArray& week, const DoubleArray& seconds, int threads)
{
    const std::size_t n = queryCount(prn, week, seconds);
    auto xyz = doubles(n, 3), velocity = doubles(n, 3), clock = doubles(n), relativity = doubles(n);
    py::array_t<bool> ok(static_cast<py::ssize_t>(n)), clockOk(static_cast<py::ssize_t>(n));
    double* p = xyz.mutable_data();
    double* v = velocity.mutable_data();
    double* c = clock.mutable_data();
    double* r = relativity.mutable_data();
    bool* answered = ok.mutable_data();
    bool* clockGiven = clockOk.mutable_data();
    answerChecked(
        prn, week, seconds, n,
        [&](const double* t) {
            // The states have a capacity of their own, so that only state queries pay for them:
            // seven doubles each, with position at 0 to 2, velocity at 3 to 5 and the clock at 6.
            if (scratch.stateCapacity < n) {
                scratch.states.reset(new double[7 * n]);
                scratch.stateCapacity = n;
            }
            int* status = scratch.status.get();
            double* states = scratch.states.get();
            inChunks(n, [&](std::size_t i, int count) {
                sarvane_state_batch(handle, count, &scratch.prn[i], &scratch.week[i], t + i, states + 7 * i,
                                    r + i, status + i);
            });
            // ok: position and velocity given; the clock and the relativistic
            // term each NaN where not given.
            for (std::size_t i = 0; i < n; ++i) {
                const double* s = states + 7 * i;
                const int given = status[i];
                // Position and velocity count only together; if either bit is missing, both are
                // returned as NaN and the clock and relativity are withheld as well. With all bits
                // but the clock's, ok is True, clockOk False, and only the clock is NaN.
                const bool motion =
                    (given & SARVANE_STATE_POSITION) != 0 && (given & SARVANE_STATE_VELOCITY) != 0;
                answered[i] = motion;
                clockGiven[i] = motion && (given & SARVANE_STATE_CLOCK) != 0;
                for (int k = 0; k < 3; ++k) {
                    p[3 * i + k] = motion ? s[k] : notAvailable;
                    v[3 * i + k] = motion ? s[3 + k] : notAvailable;
                }
                c[i] = clockGiven[i] ? s[6] : notAvailable;
                // The library has written the relativity straight into the output, so a given
                // value is left alone and only a missing one is overwritten.
                if (!motion || (given & SARVANE_STATE_RELATIVITY) == 0)
                    r[i] = notAvailable;
            }
        },
        threads);
    return py::make_tuple(xyz, velocity, clock, relativity, ok, clockOk);
}

py::tuple OrbitSource::geometry(const IntArray& prn, const IntArray& week, const DoubleArray& seconds,
                                const DoubleArray& receiver, const std::optional<DoubleArray>& pseudorange,
                                int threads)
{
    const std::size_t n = queryCount(prn, week, seconds);
    // The number of dimensions is tested first because shape(1) exists only from two dimensions
    // on.
    if (receiver.ndim() != 2 || lengthOf(receiver) != n || receiver.shape(1) != 3)
        throw py::value_error("receiver: one position (x, y, z) per query expected");
    if (pseudorange)
        requireLength(*pseudorange, n, "pseudorange");
    checkReceivers(receiver.data(), n);
    if (pseudorange)
        checkFinite(pseudorange->data(), n, 1, "pseudorange");
    auto used = doubles(n), range = doubles(n), distance = doubles(n), sine = doubles(n), xyz = doubles(n, 3);
    py::array_t<bool> ok(static_cast<py::ssize_t>(n));
    double* pr = used.mutable_data();
    double* r = range.mutable_data();
    double* d = distance.mutable_data();
    double* s = sine.mutable_data();
    double* pos = xyz.mutable_data();
    bool* answered = ok.mutable_data();
    const double* rx = receiver.data();
    // The batch works on this copy, which is also the pseudorange returned.
    if (pseudorange)
        std::copy(pseudorange->data(), pseudorange->data() + n, pr);
    answerChecked(
        prn, week, seconds, n,
        [&](const double* t) {
            int* status = scratch.status.get();
            if (pseudorange) {
                inChunks(n, [&](std::size_t i, int count) {
                    sarvane_xecf3_batch(handle, count, &scratch.prn[i], &scratch.week[i], t + i, pr + i,
                                        rx + 3 * i, r + i, s + i, pos + 3 * i, status + i);
                });
            } else {
                // Room for one chunk is enough, since every chunk reuses the buffer from its
                // start.
                std::vector<double> atReception(3 * std::min<std::size_t>(n, INT_MAX));
                inChunks(n, [&](std::size_t i, int count) {
                    geometricRangeGeometry(handle, count, &scratch.prn[i], &scratch.week[i], t + i, rx + 3 * i,
                                           atReception.data(), pr + i, r + i, s + i, pos + 3 * i, status + i);
                });
                // Only this status clears the pseudorange. It is not among the outputs marked
                // below, so a query refused for another reason still returns the value in pr.
                for (std::size_t i = 0; i < n; ++i)
                    if (status[i] == geometricRangeNone)
                        pr[i] = notAvailable;
            }
            markUnavailable(status, n, answered, {{r, 1}, {s, 1}, {pos, 3}});
            // Must follow markUnavailable, so that the NaN of a refused range carries over into
            // the distance.
            addBackReduction(scratch.prn.get(), r, n, d);
        },
        threads);
    return py::make_tuple(used, range, distance, sine, xyz, ok);
}

py::tuple OrbitSource::reasons(const std::string& query, const IntArray& prn, const IntArray& week,
                               const DoubleArray& seconds, const py::array_t<bool, py::array::c_style>& ok,
                               const DoubleArray& pseudorange)
{
    QueryKind kind;
    if (query == "position")
        kind = QueryKind::position;
    else if (query == "state")
        kind = QueryKind::state;
    else if (query == "geometry")
        kind = QueryKind::geometry;
    else
        throw py::value_error("query must be \"position\", \"state\" or \"geometry\"");
    const std::size_t n = queryCount(prn, week, seconds);
    requireLength(ok, n, "ok");
    if (kind == QueryKind::geometry)
        requireLength(pseudorange, n, "pseudorange");
    // Plain C++ values, because the lambda runs without the GIL and may not build Python strings.
    // Entries of answered queries stay as constructed.
    std::vector<ReasonFinder::Found> found(n);
    const bool* answered = ok.data();
    const double* pr = kind == QueryKind::geometry ? pseudorange.data() : nullptr;
    // One finder serves the whole batch, on the default single thread. All queries are checked,
    // even those with ok True, but only the others are put to the finder.
    answerChecked(prn, week, seconds, n, [&](const double* t) {
        ReasonFinder finder(root, type, systemLetter);
        for (std::size_t i = 0; i < n; ++i)
            if (!answered[i])
                found[i] =
                    finder.reason(kind, scratch.prn[i], scratch.week[i], t[i], pr != nullptr ? pr[i] : 0.0);
    });
    py::list codes, notes;
    for (const ReasonFinder::Found& f : found) {
        codes.append(f.code);
        notes.append(f.note);
    }
    const py::object array = py::module_::import("numpy").attr("array");
    // numpy cuts strings longer than the 16 characters given for codes, so a code must fit in
    // them; for the notes it takes the width of the longest. Naming the types also keeps the
    // arrays of text when there are no queries.
    return py::make_tuple(array(codes, "U16"), array(notes, "U"));
}
