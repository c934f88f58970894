// A backup of a class file before a load removes old versions from it, against a plain copy of
// the same file: read and write in large blocks, then one fsync.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/data_files.h"
#include "bench/in_turns.h"
#include "common/backups.h"
#include "data/ledgerquill.h"
#include "platform/runtime/error.h"

namespace bench {
namespace {

// The floor: `from` copied to `to` with read() and write(), made durable by one fsync().
bool plainCopy(const char* from, const char* to) {
    static std::vector<char> buffer(1 << 20);
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    while (ok) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            ok = put > 0;
            done += put;
        }
    }
    ok = ok && ::fsync(out) == 0;
    if (out >= 0) ::close(out);
    ::close(in);
    return ok;
}

// keepBackup() of the class file as a load makes it: the file open for the window, no
// transaction, the backup folder holding the backups of earlier runs (removed between turns, so
// that each turn writes into the same folder).
void Backup(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    const std::string source = freshCopy(entries, "backup-source.svl");
    LDQRecord record;
    driver::File file(ledgerquillDeclaration(), &record, [&] { return source; });
    file.open(driver::kReadWriteDenyWrite);
    if (rt::errorCode() != 0) return state.SkipWithError("the class file did not open");
    const std::filesystem::path folder = backupFolder(source);
    std::filesystem::create_directories(folder);
    const std::string floorCopy = (folder / "floor.svl").string();
    bool kept = true, copied = true;
    const auto clear = [&] {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            std::filesystem::remove(e.path(), ec);
    };
    inTurns(
        state, [&] { kept = keepBackup(file) && kept; },
        [&] { copied = plainCopy(source.c_str(), floorCopy.c_str()) && copied; }, clear);
    file.close();
    if (!kept) state.SkipWithError("no backup was kept");
    if (!copied) state.SkipWithError("the floor's copy failed");
    state.counters["MB"] =
        static_cast<double>(std::filesystem::file_size(source)) / (1024.0 * 1024.0);
}

BENCHMARK(Backup)
    ->Arg(100000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
}  // namespace bench
