#pragma once
// LogSeverity: how serious an engine log message is. Severities compare by raw value.
#include <array>
#include <optional>
#include <string_view>

namespace dz::engine {

enum class LogSeverity : int { debug = 0, info = 1, warning = 2, error = 3, fault = 4 };

// Every severity, lowest first.
inline constexpr std::array<LogSeverity, 5> kAllLogSeverities = {
    LogSeverity::debug, LogSeverity::info, LogSeverity::warning, LogSeverity::error,
    LogSeverity::fault};

// "DEBUG", "INFO", "WARNING", "ERROR" or "FAULT".
std::string_view toString(LogSeverity severity);

// The severity with raw value `raw`; nothing for a value outside 0...4.
std::optional<LogSeverity> logSeverityFromRawValue(int raw);

}  // namespace dz::engine
