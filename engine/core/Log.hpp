#pragma once
// The log: every line the game writes, in order. Tests capture it; `hollowmere --log FILE`
// writes each message on its own line, exactly its text.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hm::core {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    /// Keeps every line in memory (tests read them back with lines()).
    void capture(bool on = true) { capturing_ = on; }
    const std::vector<LogLine>& lines() const { return lines_; }
    /// The captured texts of every line, in order.
    std::vector<std::string> texts() const;
    bool contains(std::string_view text) const;
    void clearCaptured() { lines_.clear(); }

    /// Sends every line to a further sink (a file, standard output).
    void addSink(Sink sink) { sinks_.push_back(std::move(sink)); }
    /// A sink writing each message text on its own line to a stdio stream, flushed per line.
    static Sink streamSink(std::FILE* stream);

private:
    bool capturing_ = false;
    std::vector<LogLine> lines_;
    std::vector<Sink> sinks_;
};

} // namespace hm::core
