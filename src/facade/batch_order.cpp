#include "batch_order.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "week_seconds.h"

namespace {

// The instant of a batch query in seconds from week 0, the key of a batch's
// time order, formed in double so that no week overflows.
double requestTime(const int* week, const double* seconds, int i)
{
    return week[i] * secondsPerWeek + seconds[i];
}

// Whether time a comes before time b, with a time that is not a number
// after every other.
bool earlier(double a, double b) { return std::isnan(b) ? !std::isnan(a) : a < b; }

bool timesNeverDecrease(int n, const int* week, const double* seconds)
{
    double previous = requestTime(week, seconds, 0);
    for (int i = 1; i < n; ++i) {
        const double t = requestTime(week, seconds, i);
        if (earlier(t, previous))
            return false;
        previous = t;
    }
    return true;
}

// The bits of a time turned into an unsigned integer that orders as
// `earlier` does: the two zeros alike, and every NaN after all else.
std::uint64_t timeKey(double t)
{
    if (std::isnan(t))
        return ~std::uint64_t{0};
    if (t == 0)
        t = 0.0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &t, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | std::uint64_t{1} << 63;
}

// The sort's digits: 8 bits. Wider digits take fewer passes, but each pass
// then writes to so many places at once that it misses the address cache.
constexpr int digitBits = 8;
constexpr unsigned digitValues = 1u << digitBits;
// Digits of the PRN's 32 bits and of the time's 64, the most a sort takes.
constexpr int mostDigits = (32 + digitBits - 1) / digitBits + (64 + digitBits - 1) / digitBits;

// One pass of the sort: the digit at `shift` of the PRN or of the time.
struct SortDigit {
    bool ofPrn;
    int shift;
    unsigned of(const TimeOrdered& q) const
    {
        return static_cast<unsigned>((ofPrn ? std::uint64_t{q.prn} : q.time) >> shift) & (digitValues - 1);
    }
};

// The number of bits of x: 0 for 0.
int bitWidth(std::uint64_t x)
{
    int bits = 0;
    for (; x != 0; x >>= 1)
        ++bits;
    return bits;
}

// Turns a table of digitValues counts into the place where each digit's
// entries start.
void countsToStarts(std::uint32_t* count)
{
    std::uint32_t sum = 0;
    for (unsigned v = 0; v < digitValues; ++v) {
        const std::uint32_t c = count[v];
        count[v] = sum;
        sum += c;
    }
}

// The stable radix sort of n entries of `from` by `digits` (least
// significant first) into `from` or `to`, whichever it returns; `count`
// holds a table of digitValues per digit. Digits that all entries share
// are passed over.
TimeOrdered* radixSort(TimeOrdered* from, TimeOrdered* to, int n, const SortDigit* digits, int passes,
                       std::uint32_t* count)
{
    std::fill(count, count + passes * digitValues, 0u);
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < passes; ++d)
            ++count[d * digitValues + digits[d].of(from[i])];
    for (int d = 0; d < passes; ++d) {
        std::uint32_t* next = count + d * digitValues;
        if (next[digits[d].of(from[0])] == static_cast<std::uint32_t>(n))
            continue;
        countsToStarts(next);
        for (int i = 0; i < n; ++i)
            to[next[digits[d].of(from[i])]++] = from[i];
        std::swap(from, to);
    }
    return from;
}

// Batches from which on the sort splits by its top digit first: about 16
// entries a group, where the groups' counts no longer outweigh them.
constexpr int splitBatch = 16 * digitValues;

// Sorts the n entries of `a` (in batch order, keys relative to their
// least) into time order: by the PRN's prnBits, then the time's timeBits,
// stably; `spare` holds n entries more, `count` mostDigits + 1 tables of
// digitValues. Returns whichever of the two holds the order.
//
// The most significant digit first splits the entries into groups of
// their own, each then sorted by the other digits while it stays in the
// cache, where passes of a radix sort over the whole batch would each
// scatter it over memory.
TimeOrdered* sortByTime(TimeOrdered* a, TimeOrdered* spare, int n, int prnBits, int timeBits,
                        std::uint32_t* count)
{
    SortDigit digits[mostDigits];
    int passes = 0;
    for (int shift = 0; shift < prnBits; shift += digitBits)
        digits[passes++] = SortDigit{true, shift};
    for (int shift = 0; shift < timeBits; shift += digitBits)
        digits[passes++] = SortDigit{false, shift};
    if (passes < 2 || n < splitBatch)
        return radixSort(a, spare, n, digits, passes, count);

    const SortDigit top = digits[--passes];
    std::uint32_t* start = count + mostDigits * digitValues;
    std::fill(start, start + digitValues, 0u);
    for (int i = 0; i < n; ++i)
        ++start[top.of(a[i])];
    countsToStarts(start);
    for (int i = 0; i < n; ++i)
        spare[start[top.of(a[i])]++] = a[i];
    // start[v] is now the end of group v, and the start of group v + 1.
    std::uint32_t first = 0;
    for (unsigned v = 0; v < digitValues; ++v) {
        const std::uint32_t end = start[v];
        const int size = static_cast<int>(end - first);
        if (size > 1 && radixSort(spare + first, a + first, size, digits, passes, count) != spare + first)
            std::copy(a + first, a + end, spare + first);
        first = end;
    }
    return spare;
}

// Sorts the batch into `order`, a block of 2 n entries, and returns the half
// that holds its time order.
const TimeOrdered* timeOrder(int n, const int* prn, const int* week, const double* seconds, TimeOrdered* order)
{
    std::uint32_t count[(mostDigits + 1) * digitValues];
    // The times are taken relative to the earliest, and every time that is
    // not a number as one just after the latest: so the keys span only the
    // batch's times, which a time that is not a number would otherwise
    // stretch to all 64 bits.
    constexpr std::uint64_t notANumber = ~std::uint64_t{0}; // timeKey of NaN alone
    std::uint64_t firstTime = notANumber, lastTime = 0;
    std::uint32_t firstPrn = ~std::uint32_t{0}, lastPrn = 0;
    for (int i = 0; i < n; ++i) {
        const TimeOrdered q{timeKey(requestTime(week, seconds, i)),
                            static_cast<std::uint32_t>(prn[i]) ^ 0x80000000u, i};
        if (q.time != notANumber) {
            firstTime = std::min(firstTime, q.time);
            lastTime = std::max(lastTime, q.time);
        }
        firstPrn = std::min(firstPrn, q.prn);
        lastPrn = std::max(lastPrn, q.prn);
        order[i] = q;
    }
    if (firstTime > lastTime)
        firstTime = lastTime;                                 // no time is a number
    const std::uint64_t afterLast = lastTime - firstTime + 1; // lastTime < notANumber: no overflow
    int prnBits = bitWidth(lastPrn - firstPrn);
    int timeBits = bitWidth(afterLast);
    const bool joined = prnBits + timeBits <= 64;
    for (int i = 0; i < n; ++i) {
        TimeOrdered& q = order[i];
        q.time = q.time == notANumber ? afterLast : q.time - firstTime;
        q.prn -= firstPrn;
        if (joined)
            q.time = q.time << prnBits | q.prn; // prnBits < 64 here
    }
    if (joined) {
        timeBits += prnBits;
        prnBits = 0;
    }
    return sortByTime(order, order + n, n, prnBits, timeBits, count);
}

} // namespace

void BatchTimeOrder::Release::operator()(void* block) const { ::operator delete(block); }

bool BatchTimeOrder::sort(int n, const int* prn, const int* week, const double* seconds)
{
    block.reset();
    sorted = nullptr;
    if (n <= 0 || timesNeverDecrease(n, week, seconds))
        return false;
    const auto count = static_cast<std::size_t>(n);
    if (count > static_cast<std::size_t>(PTRDIFF_MAX) / (2 * sizeof(TimeOrdered)))
        return false;
    block.reset(static_cast<TimeOrdered*>(::operator new(2 * sizeof(TimeOrdered) * count, std::nothrow)));
    if (block == nullptr)
        return false;
    sorted = timeOrder(n, prn, week, seconds, block.get());
    return true;
}
