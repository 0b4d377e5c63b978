// Download throughput of a 200 MB content set from nginx on 127.0.0.1: our catalogue (download,
// SHA-256 check, atomic store) against the curl command fetching the same files in the same run.
// Prints the ratio of throughputs (goal: >= 0.95) for the best runs and the range of the per-round
// ratios (the machine is shared: single rounds wander). The order of the contenders alternates
// between rounds so neither always finds the page cache and the disk in the other's wake.
// Everything lives in a temp folder that is removed at the end.
//
//     bench_content [files=20] [rounds=5] [megabytes per file=10]

#include "engine/catalogue/Catalogue.hpp"
#include "engine/web/Sha256.hpp"
#include "tests/engine/web/TestServers.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace hm;
using namespace hm::test;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    const int files = std::max(1, argc > 1 ? std::atoi(argv[1]) : 20);
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    const std::size_t fileBytes = static_cast<std::size_t>(std::max(1, argc > 3 ? std::atoi(argv[3]) : 10))
                                  << 20;
    TempDir dir;
    catalogue::CatalogueData cat;
    std::vector<std::string> names;
    for (int i = 0; i < files; ++i) {
        const std::string name = "bundle" + std::to_string(i) + ".bundle";
        const std::string bytes = noise(fileBytes, static_cast<unsigned>(i + 1));
        writeAll(dir / ("content/" + name), bytes);
        catalogue::BundleInfo b{"b" + std::to_string(i), name, static_cast<std::int64_t>(bytes.size()),
                                web::sha256Hex(std::string_view(bytes)),
                                std::string(catalogue::kLoadPathPlaceholder) + "/" + name};
        cat.bundles.push_back(b);
        cat.entries.push_back({"e" + std::to_string(i), "", "", {"Bench"}, b.name, {}});
        names.push_back(name);
    }
    writeAll(dir / "content/catalogue.json", cat.toJson());
    Nginx nginx(dir / "content", dir / "nginx");
    if (!nginx.ready()) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    const double megabytes = static_cast<double>(files) * fileBytes / 1e6;

    // `durable`: also fsync the files curl wrote (coreutils sync FILE...), as the cache does.
    auto timeCurl = [&](bool durable) {
        std::vector<std::string> args{"/usr/bin/curl", "-s", "--fail"};
        for (const auto& n : names) {
            args.push_back("-o");
            args.push_back((dir / ("curl/" + n)).string());
            args.push_back(nginx.url() + "/" + n);
        }
        fs::create_directories(dir / "curl");
        const auto start = Clock::now();
        Process p(args, dir / "curl.out");
        int rc = p.wait(std::chrono::minutes(2));
        if (rc == 0 && durable) {
            std::vector<std::string> sync{"/usr/bin/sync"};
            for (const auto& n : names)
                sync.push_back((dir / ("curl/" + n)).string());
            Process flush(sync, dir / "sync.out");
            rc = flush.wait(std::chrono::minutes(2));
        }
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        fs::remove_all(dir / "curl");
        return rc == 0 ? s : -1.0;
    };
    auto timeCatalogue = [&] {
        core::World world;
        auto& c = world.service<catalogue::Catalogue>();
        c.setCacheFolder(dir / "cache");
        c.setLoadPath(nginx.url());
        const auto start = Clock::now();
        auto h = c.downloadDependencies("Bench");
        const bool done = pumpUntil(
            world, [&] { return h.isDone(); }, std::chrono::minutes(2));
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        const bool ok = done && h.status() == core::OperationStatus::Succeeded;
        if (!ok)
            std::fprintf(stderr, "catalogue download failed: %s\n",
                         h.isDone() ? h.error().c_str() : "timeout");
        fs::remove_all(dir / "cache");
        return ok ? s : -1.0;
    };

    double bestCurl = 1e9, bestDurable = 1e9, bestOurs = 1e9;
    double lowRatio = 1e9, highRatio = 0;
    for (int r = 0; r < rounds; ++r) {
        double a = 0, d = 0, b = 0;
        if (r % 2 == 0) {
            a = timeCurl(false);
            d = timeCurl(true);
            b = timeCatalogue();
        } else {
            b = timeCatalogue();
            d = timeCurl(true);
            a = timeCurl(false);
        }
        if (a < 0 || d < 0 || b < 0) return 1;
        bestCurl = std::min(bestCurl, a);
        bestDurable = std::min(bestDurable, d);
        bestOurs = std::min(bestOurs, b);
        lowRatio = std::min(lowRatio, a / b);
        highRatio = std::max(highRatio, a / b);
        std::printf("round %d: curl %.0f MB/s, curl+sync %.0f MB/s, catalogue %.0f MB/s, ratio %.2f\n", r + 1,
                    megabytes / a, megabytes / d, megabytes / b, a / b);
    }
    std::printf("against curl followed by an fsync of its files: ratio %.2f\n", bestDurable / bestOurs);
    std::printf("content download of %.0f MB in %d files (best of %d): curl %.0f MB/s, catalogue %.0f MB/s, "
                "ratio %.2f, per round %.2f-%.2f (goal >= 0.95)\n",
                megabytes, files, rounds, megabytes / bestCurl, megabytes / bestOurs, bestCurl / bestOurs,
                lowRatio, highRatio);
    return 0;
}
