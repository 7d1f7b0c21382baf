// Writes seed inputs of the query fuzzers (class and C batch calls) into
// two directories: for each orbit type, queries of every kind at times
// inside the fixed files, near their ends and across the week boundary.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "seed_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A time inside the fixed files: week 2047 + w, fixtureSeconds[k] plus
// `offset` seconds.
void time(Bytes& b, int w, int k, std::int16_t offset)
{
    const auto u = static_cast<std::uint16_t>(offset);
    b.insert(b.end(), {static_cast<std::uint8_t>(w), 0, 2, static_cast<std::uint8_t>(k),
                       static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(u >> 8)});
}

// A receiver at the station and a pseudorange of 22000 km.
void geometry(Bytes& b)
{
    for (int k = 0; k < 3; ++k)
        b.insert(b.end(), {0, 1, static_cast<std::uint8_t>(k)});
    b.insert(b.end(), {0, 1, 0});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s QUERY_DIR BATCH_DIR\n", argv[0]);
        return 2;
    }
    const std::string queryDir = argv[1], batchDir = argv[2];
    for (int type = 0; type <= 4; ++type) {
        // The class: type, its directory, then xsat3, xsat7, xecf3, xecf7 of
        // a few satellites, a copy, a switch of type, and the same again.
        Bytes q = {static_cast<std::uint8_t>(type + 1), static_cast<std::uint8_t>(type)};
        for (int prn : {2, 7, 34, 66})
            for (int op : {2, 3, 4, 5}) {
                q.push_back(static_cast<std::uint8_t>(op));
                if (op >= 4)
                    geometry(q);
                q.push_back(static_cast<std::uint8_t>(prn)); // PRN prn - 2
                time(q, prn % 3 + 1, prn % 11, static_cast<std::int16_t>(prn * 97));
            }
        q.insert(q.end(),
                 {6, 0, static_cast<std::uint8_t>((type + 2) % 6), 8, static_cast<std::uint8_t>(type)});
        q.insert(q.end(), {3, 9});
        time(q, 2, 2, 120); // across the end of week 2048
        writeSeedFile(queryDir + "/type" + std::to_string(type), q);

        // The C interface: type, directory, then one batch of each kind.
        Bytes c = {static_cast<std::uint8_t>(type + 1), static_cast<std::uint8_t>(type)};
        for (int op : {0, 1, 2, 3}) {
            c.insert(c.end(), {static_cast<std::uint8_t>(op), 6, 0x80});
            for (int i = 0; i < 6; ++i) {
                c.push_back(static_cast<std::uint8_t>(3 + 5 * i));                 // PRN 1 + 5 i
                c.push_back(static_cast<std::uint8_t>(i == 5 ? 0xE1 : 1 + i % 3)); // one week out of range
                c.insert(c.end(),
                         {0, 2, static_cast<std::uint8_t>(i * 2), static_cast<std::uint8_t>(i * 40), 0});
                if (op >= 2)
                    c.insert(c.end(), {1, 0, 1, 0, 1, 1, 1, 2});
            }
        }
        writeSeedFile(batchDir + "/type" + std::to_string(type), c);
    }
    return 0;
}
