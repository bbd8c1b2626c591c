#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The debug log: plain lines and errors, nothing else. By default lines go to standard output and
/// errors to standard error; tests capture them instead.
class Log {
public:
    struct Entry {
        bool isError = false;
        std::string text;
    };
    using Sink = std::function<void(const Entry&)>;

    /// Writes a plain line.
    void Line(std::string_view text);
    /// Writes an error line.
    void Error(std::string_view text);

    /// When on, entries are kept in `Entries()` (tests). Off by default.
    void SetCapture(bool on) { capture = on; }
    /// When off, nothing is printed (tests, benchmarks). On by default.
    void SetEcho(bool on) { echo = on; }
    /// An extra receiver of every entry (the desktop overlay, the headless transcript). One at a time.
    void SetSink(Sink s) { sink = std::move(s); }

    const std::vector<Entry>& Entries() const { return entries; }
    void ClearEntries() { entries.clear(); }
    /// True when a captured entry contains `fragment`; `errorsOnly` restricts the search to errors.
    bool Contains(std::string_view fragment, bool errorsOnly = false) const;
    /// Number of captured errors.
    int ErrorCount() const;

private:
    void Write(bool isError, std::string_view text);
    bool capture = false;
    bool echo = true;
    Sink sink;
    std::vector<Entry> entries;
};

}  // namespace engine
