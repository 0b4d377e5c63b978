/*
 * Hands each line to the sinks in the order they were added, then keeps it if capturing is on;
 * texts() and contains() see kept lines only.
 */
#include "engine/core/Log.hpp"

#include <algorithm>

namespace hm::core {

void Log::write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    for (const auto& sink : sinks_)
        sink(line);
    // Comes last because the move gives away the text the sinks read.
    if (capturing_) lines_.push_back(std::move(line));
}

std::vector<std::string> Log::texts() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const auto& l : lines_)
        out.push_back(l.text);
    return out;
}

bool Log::contains(std::string_view text) const {
    // Matches a whole line's text, not a part of it.
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

Log::Sink Log::streamSink(std::FILE* stream) {
    return [stream](const LogLine& line) {
        std::fwrite(line.text.data(), 1, line.text.size(), stream);
        std::fputc('\n', stream);
        std::fflush(stream);
    };
}

} // namespace hm::core
