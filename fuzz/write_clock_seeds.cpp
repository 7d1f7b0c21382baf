// Writes seed inputs of the clock fuzzer: a real clock file that the
// converter wrote (behind query bytes that ask inside its span), and the
// head of the bundled RINEX clock file.
#include <cstdio>
#include <string>
#include <vector>
#include <zlib.h>

#include "clock_convert.h"
#include "seed_file.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string data = argv[1], out = argv[2];
    const std::string rinex = data + "/COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz";
    gzFile in = gzopen(rinex.c_str(), "rb");
    if (in == nullptr)
        return 1;
    std::string text(1, '\1');
    char buffer[512];
    for (int line = 0; line < 420 && gzgets(in, buffer, sizeof buffer) != nullptr; ++line)
        text += buffer;
    gzclose(in);
    writeSeedFile(out + "/rinex", text);

    const std::string converted = out + "/converted";
    std::vector<std::string> inputs = {rinex};
    convertRinexClocks(ConvertRequest(4, converted, inputs));
    std::vector<unsigned char> seed(1 + 80, 0);
    for (std::size_t i = 1; i + 4 <= seed.size(); i += 4) {
        seed[i + 1] = static_cast<unsigned char>(i); // satellite numbers
        seed[i + 2] = 0;                             // a time from the 16-bit step
        seed[i + 3] = static_cast<unsigned char>(0x40 + i);
    }
    std::FILE* f = std::fopen((converted + "/ecf21553.clk").c_str(), "rb");
    if (f == nullptr)
        return 1;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        seed.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
    writeSeedFile(out + "/file", seed);
    return 0;
}
