/*
 * Defines main() for benchmarks that need Qt's event loop. The QCoreApplication is created before
 * anything else and lives until main returns, so every benchmark runs with it in place. Google
 * Benchmark then reads its flags, exits with 1 on unrecognised ones, runs the selected benchmarks
 * and shuts down.
 */
#pragma once
// The main() of a benchmark that needs Qt's event loop (timers, sockets, queued calls).
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#define VELTRA_QT_BENCHMARK_MAIN()                                                 \
    int main(int argc, char** argv) {                                              \
        QCoreApplication app(argc, argv);                                          \
        benchmark::Initialize(&argc, argv);                                        \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;          \
        benchmark::RunSpecifiedBenchmarks();                                       \
        benchmark::Shutdown();                                                     \
        return 0;                                                                  \
    }
