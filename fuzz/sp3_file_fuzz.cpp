// Feeds arbitrary bytes to the SP3 reader of the converter, as a file on
// disk. Whatever the bytes, readSp3File returns or throws ToolError; any
// other exception, a crash, a sanitizer report or a leak stops the run.
//
// Input: byte 0 chooses how the rest becomes the file: as it is (plain
// text, or a gzip stream as given when it starts with the gzip magic),
// gzip-compressed here (the reader's gzip path over the same text), or
// compressed and then cut short at a point taken from byte 1.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>
#include <zlib.h>

#include "fuzz_input.h"
#include "sp3_file.h"
#include "tool_error.h"

namespace {

std::vector<std::uint8_t> gzipped(const std::uint8_t* data, std::size_t size)
{
    uLongf capacity = compressBound(static_cast<uLong>(size)) + 64;
    std::vector<std::uint8_t> out(capacity);
    z_stream z{};
    // windowBits 15 + 16: a gzip header and trailer around the deflate data.
    if (deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        std::abort();
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int mode = data[0] % 3;
    const std::uint8_t cut = data[1];
    const std::uint8_t* text = data + 2;
    const std::size_t textSize = size - 2;

    std::vector<std::uint8_t> file;
    if (mode == 0) {
        file.assign(text, text + textSize);
    } else {
        file = gzipped(text, textSize);
        if (mode == 2 && !file.empty())
            file.resize(file.size() * cut / 256);
    }

    static const std::string path = fuzzScratchDirectory() + (mode == 0 ? "/input.sp3" : "/input.sp3.gz");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        std::abort();
    if (!file.empty() && std::fwrite(file.data(), 1, file.size(), out) != file.size())
        std::abort();
    std::fclose(out);

    try {
        const Sp3File sp3 = readSp3File(path);
        (void)sp3;
    } catch (const ToolError&) {
        // A clear refusal: what bad input gets.
    } catch (const std::exception& e) {
        std::fprintf(stderr, "readSp3File threw %s: %s\n", typeid(e).name(), e.what());
        std::abort();
    } catch (...) {
        fuzzFault("readSp3File threw something that is not a ToolError");
    }
    return 0;
}
