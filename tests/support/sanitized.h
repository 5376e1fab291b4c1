// Whether the tests, and so the programs they run, are built with
// AddressSanitizer, whose shadow memory no address-space limit leaves room
// for and which reports a leak of a program ended by a signal.
#pragma once

namespace eqtest {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool sanitized = true;
#else
inline constexpr bool sanitized = false;
#endif
#else
inline constexpr bool sanitized = false;
#endif

}  // namespace eqtest
