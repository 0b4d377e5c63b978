/*
 * Supplies the web tests with temp folders, file helpers, bounded waits and wrappers that run a
 * server as a child process. Nginx settles its port beforehand and writes it into a config file,
 * while HmServe lets its child choose and reads the port from the child's output. Both
 * constructors block until a connection succeeds or the wait runs out, so callers check ready()
 * before they use url(). waitReal just sleeps between polls; pumpUntil also steps a World, which
 * WebRequest tests need to make progress.
 */
#pragma once
// Real HTTP servers on 127.0.0.1 for the content tests: nginx (from Debian) and our own
// `hm-content serve`, each started and stopped by the fixture, all files under a temp folder.

#include "engine/core/World.hpp"
#include "engine/web/WebService.hpp"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. It is passed to posix_spawn so the child inherits
// the environment.
extern char** environ;

namespace hm::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Owns its folder and deletes it with everything inside, so declare it before the servers that
// write there: it is then destroyed after them.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer and not a
        // constant.
        std::string tmpl = (fs::temp_directory_path() / "hm-content-test-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // The error_code overload keeps remove_all from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path operator/(const std::string& s) const { return path / s; }
};

inline int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0, which asks the kernel to pick an unused one; getsockname then
    // writes the chosen port back here.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// Tells whether something accepts connections on the loopback port, not which program it is. A new
// socket is used for each try.
inline bool canConnect(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

inline std::string readAll(const fs::path& p) {
    // A file that does not exist yet yields an empty string instead of an error, and HmServe's
    // start-up poll depends on that.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeAll(const fs::path& p, std::string_view bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Random, incompressible bytes (a fixed seed: the same content every run).
inline std::string noise(std::size_t n, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() & 0xff);
    return s;
}

/// Waits (bounded) until `ok()`; polls a real process, never game time.
template <class F> bool waitReal(F ok, std::chrono::milliseconds limit = 10s) {
    // The steady clock ignores changes to the system time. The condition is tested before the
    // deadline, so one that already holds succeeds even with a limit of zero.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ok()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

/// A child process with its output in a file; killed on destruction.
class Process {
public:
    // args[0] must be a full path, since posix_spawn does not search PATH. args is taken by value
    // because argv needs mutable pointers, which point into it for the duration of the call.
    Process(std::vector<std::string> args, fs::path output) : output_(std::move(output)) {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Order matters: descriptor 1 is opened on the file first and then duplicated to 2, so
        // both streams share one file offset and do not overwrite each other.
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() { kill(); }
    // A copy would hold the same pid, and both destructors would try to kill and reap it.
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Means that this object has not reaped the child yet; one that exited by itself still counts
    // until wait or kill collects it.
    bool running() const { return pid_ > 0; }
    /// Waits (bounded) for the process to exit; its exit code, or -1.
    int wait(std::chrono::milliseconds limit = 30s) {
        int status = -1;
        const bool exited = waitReal([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
        if (!exited) return -1;
        // The pid has been reaped and may be reused by the system, so it is forgotten to keep kill
        // away from it. After a timeout it is kept, and the destructor can still end the child.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void kill() {
        // Makes a second call harmless, such as the destructor's after an explicit kill. Otherwise
        // the blocking waitpid returns once the child is gone, leaving no zombie.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    std::string output() const { return readAll(output_); }

private:
    pid_t pid_ = -1;
    fs::path output_;
};

/// nginx serving `root` on 127.0.0.1; its access log records the Range header and bytes sent.
class Nginx {
public:
    Nginx(const fs::path& root, const fs::path& work, int port = 0)
        : port_(port ? port : freePort()), work_(work) {
        fs::create_directories(work_);
        std::ofstream conf(work_ / "nginx.conf");
        const std::string w = work_.string();
        // With the daemon and the master process off, nginx stays the very process that was
        // spawned, so killing that pid stops the server. The temp paths below point into the work
        // folder, away from the system's.
        conf << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << w << "/nginx.pid;\n"
             << "error_log " << w << "/error.log;\nevents { worker_connections 64; }\nhttp {\n"
             << "  log_format hm '$request_method $uri $status range=$http_range sent=$body_bytes_sent';\n"
             << "  access_log " << w << "/access.log hm;\n"
             << "  client_body_temp_path " << w << "/body; proxy_temp_path " << w << "/proxy;\n"
             << "  fastcgi_temp_path " << w << "/fcgi; uwsgi_temp_path " << w << "/uwsgi; scgi_temp_path "
             << w << "/scgi;\n"
             << "  default_type application/octet-stream;\n  sendfile on;\n"
             << "  server { listen 127.0.0.1:" << port_ << "; root " << root.string() << "; }\n}\n";
        // Flushes the config to disk before the child starts to read it.
        conf.close();
        process_ =
            std::make_unique<Process>(std::vector<std::string>{"/usr/sbin/nginx", "-c", w + "/nginx.conf",
                                                               "-p", w, "-e", w + "/error.log"},
                                      work_ / "nginx.out");
        ready_ = waitReal([&] { return canConnect(port_); });
    }
    bool ready() const { return ready_; }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string accessLog() const { return readAll(work_ / "access.log"); }
    void kill() { process_->kill(); }

private:
    int port_;
    fs::path work_;
    std::unique_ptr<Process> process_;
    bool ready_ = false;
};

/// `hm-content serve` on a free port; its output lists every request.
class HmServe {
public:
    HmServe(const fs::path& root, const fs::path& work) {
        fs::create_directories(work);
        out_ = work / "serve.out";
        process_ = std::make_unique<Process>(
            std::vector<std::string>{std::string(HM_BINARY_DIR) + "/tools/hm-content/hm-content", "serve",
                                     root.string(), "--port", "0"},
            out_);
        ready_ = waitReal([&] {
            const std::string s = readAll(out_);
            const auto at = s.find("http://127.0.0.1:");
            // Waits for the line end after the address; otherwise a half-written 8123 could be
            // read as 81.
            if (at == std::string::npos || s.find('\n', at) == std::string::npos) return false;
            port_ = std::atoi(s.c_str() + at + 17);
            return port_ > 0 && canConnect(port_);
        });
    }
    bool ready() const { return ready_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string log() const { return readAll(out_); }
    void kill() { process_->kill(); }

private:
    fs::path out_;
    int port_ = 0;
    std::unique_ptr<Process> process_;
    bool ready_ = false;
};

/// Steps the world (1/60 s frames) until `done()`, letting the download workers run between
/// frames. Bounded by wall time because real servers are involved.
template <class F> bool pumpUntil(core::World& world, F done, std::chrono::milliseconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        world.step(1.0f / 60.0f);
        // Asks again after the step so a finished job returns without the 5 ms wait. done() can
        // therefore run twice per frame and must tolerate that.
        if (!done()) world.service<web::WebService>().waitForActivity(5ms);
    }
    return true;
}

} // namespace hm::test
