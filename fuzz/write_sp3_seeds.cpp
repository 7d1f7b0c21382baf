// Writes seed inputs of the SP3 fuzzer into a directory: the header and
// first epochs of each bundled SP3 file (the epoch count of the first line
// set to match, the EOF line kept), as plain text, as text that the fuzzer
// compresses, and as a gzip stream given directly.
#include <cstdio>
#include <string>
#include <vector>
#include <zlib.h>

#include "seed_file.h"

namespace {

constexpr int keptEpochs = 3;

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr)
        return lines;
    char buffer[512];
    std::string line;
    while (gzgets(in, buffer, sizeof buffer) != nullptr) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            lines.push_back(line);
            line.clear();
        }
    }
    gzclose(in);
    return lines;
}

// The header and the first epochs; `fixCount` sets the epoch count of the
// first line (columns 33 to 39) to what is kept.
std::string shortened(const std::vector<std::string>& lines, bool fixCount)
{
    std::string out;
    int epochs = 0;
    bool first = true;
    for (std::string line : lines) {
        if (line[0] == '*' && ++epochs > keptEpochs)
            break;
        if (first && line[0] == '#') {
            first = false;
            if (fixCount && line.size() > 39)
                line.replace(32, 7, "      " + std::to_string(keptEpochs));
        }
        out += line;
    }
    return out + "EOF\n";
}

std::string compressed(const std::string& text)
{
    std::vector<unsigned char> out(compressBound(static_cast<uLong>(text.size())) + 64);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    const std::string result(reinterpret_cast<const char*>(out.data()), z.total_out);
    deflateEnd(&z);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_DIR OUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string data = argv[1], out = argv[2];
    const struct {
        const char* file;
        const char* name;
        bool fixCount;
    } sources[] = {
        {"WUM0MGXFIN_20190970000_01D_15M_ORB.SP3.gz", "multi-gnss", true},
        {"WUM0MGXFIN_20191040000_01D_15M_ORB.SP3.gz", "gps-only", true},
        {"igs19362.sp3.gz", "count-mismatch", false},
    };
    int written = 0;
    for (const auto& s : sources) {
        const std::vector<std::string> lines = readLines(data + "/" + s.file);
        if (lines.empty())
            continue;
        const std::string text = shortened(lines, s.fixCount);
        writeSeedFile(out + "/" + s.name + "-plain", std::string("\0\0", 2) + text);
        writeSeedFile(out + "/" + s.name + "-compressed", std::string("\1\0", 2) + text);
        writeSeedFile(out + "/" + s.name + "-gzip-stream", std::string("\0\0", 2) + compressed(text));
        ++written;
    }
    if (written == 0) {
        std::fprintf(stderr, "%s: no SP3 file found in %s\n", argv[0], data.c_str());
        return 1;
    }
    return 0;
}
