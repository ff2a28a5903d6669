// The program itself started headless from its command line to the end of its first frame and its
// exit, as a player's shell would start it: loading and linking its libraries included, which the
// in-process start in gameplay_bench leaves out. On a used data folder and on a fresh one; the CPU
// time (user and system, from the child's resource use) beside the wall time.
// CELLBLOCK_BENCH_PROGRAM names another build of the program to time (an older one, to compare).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

void BM_HeadlessProgramStartToFirstFrame(benchmark::State& state) {
    const bool fresh = state.range(0) == 0;
    char pattern[] = "/tmp/cbbench-program-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const char* other = std::getenv("CELLBLOCK_BENCH_PROGRAM");
    const std::string program = other && *other ? other : CELLBLOCK_PROGRAM;
    double cpu = 0.0;
    long long n = 0;
    for (auto _ : state) {
        const std::string dir = (root / std::to_string(fresh ? n : 0)).string();
        std::vector<std::string> args = {program, "--headless", "--frames", "1", "--data-dir", dir};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        int status = 0;
        rusage use{};
        wait4(pid, &status, 0, &use);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the run failed");
            break;
        }
        cpu += seconds(use.ru_utime) + seconds(use.ru_stime);
        ++n;
    }
    posix_spawn_file_actions_destroy(&quiet);
    if (n) state.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(n);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_HeadlessProgramStartToFirstFrame)->ArgName("used")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
