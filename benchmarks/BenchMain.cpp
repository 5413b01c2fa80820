/*
 * Runs the registered benchmarks, unless the command line is the first-open flag with two further
 * arguments, which makes this process that child instead.
 */
#include "benchmarks/FirstOpenChild.h"

#include <benchmark/benchmark.h>
#include <cstring>

int main (int argc, char** argv)
{
    if (argc == 4 && std::strcmp (argv[1], firstOpenChildFlag) == 0)
        return runFirstOpenChild (std::atoi (argv[2]), std::strcmp (argv[3], "warmed") == 0);

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
