// Writes the generated seeds of the fuzz targets named
// into <folder>/<target>/, beside copies of the kept corpus, for a fuzz run.
#include "FuzzSupport.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: fuzz_seeds <folder> <target>...\n";
        return 2;
    }
    quorvia_fuzz::setUp();
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / argv[i];
        std::filesystem::create_directories(dir);
        for (const auto& [name, bytes] : quorvia_fuzz::generatedSeeds(argv[i])) {
            // Seeds that take the readers' full time budget (endless SQL
            // views) stay in the unit test; they would only slow a fuzz run.
            if (name.rfind("slow-", 0) == 0)
                continue;
            std::ofstream out(dir / ("generated-" + name), std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
    return 0;
}
