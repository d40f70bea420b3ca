#pragma once

// What the commands without a window exit with; scripts tell the cases apart by these.
namespace vek::app::exit_code {

inline constexpr int success = 0;
// A document or file that cannot be read or written, a workspace or project that does not exist,
// a server that cannot start, a keychain that cannot be reached, a failure of the backend.
inline constexpr int failed = 1;
// The arguments are wrong (as for the application's own options).
inline constexpr int wrongArguments = 2;
// No session to use: none cached, or the backend refused it. Signing in in the window fixes it.
inline constexpr int signInNeeded = 3;

} // namespace vek::app::exit_code
