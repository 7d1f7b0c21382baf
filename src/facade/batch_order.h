// The time order of a batch of the C interface's queries.
#ifndef SARVANE_BATCH_ORDER_H
#define SARVANE_BATCH_ORDER_H

#include <cstdint>
#include <memory>

// A batch query's place in time order: by time, then PRN, then position in
// the batch (the sort's keys are kept relative to the batch's least).
struct TimeOrdered {
    std::uint64_t time;
    std::uint32_t prn;
    std::int32_t index;
};

// The order in which a batch's queries are answered: by the instant
// week * 604800 + seconds (formed in double), then by PRN as a signed
// number, equal queries in the order given, and a time that is not a number
// after all others (the two zeros alike).
class BatchTimeOrder {
public:
    // Sorts the n queries; false, with nothing held, when their times never
    // decrease (the order given is the time order) or the sort's block of
    // 32 bytes a query cannot be had. Its counts (13 KiB) are on the stack.
    bool sort(int n, const int* prn, const int* week, const double* seconds);
    // The batch index of the k-th query in time order, after a sort.
    int index(int k) const { return sorted[k].index; }

private:
    struct Release {
        void operator()(void* block) const;
    };
    std::unique_ptr<TimeOrdered[], Release> block;
    const TimeOrdered* sorted = nullptr;
};

#endif
