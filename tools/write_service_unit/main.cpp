// write-service-unit <program> <file>: writes the service's unit that runs
// the program (ServiceUnitText) to the file. Exit status 1 when systemd could
// not run the program from that path or the file cannot be written.
#include "service/service_unit.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: write-service-unit <program> <file>\n", stderr);
        return 2;
    }
    const std::string unit = ServiceUnitText(argv[1]);
    if (unit.empty()) {
        std::fprintf(stderr, "write-service-unit: %s: %s\n", argv[1],
                     ExecPathProblem(argv[1]).c_str());
        return 1;
    }
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << unit;
    file.close();
    return file ? 0 : 1;
}
