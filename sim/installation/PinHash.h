#pragma once
// PINs and passwords of the simulated installation are kept only as salted PBKDF2
// digests: "pbkdf2-sha256${iterations}${salt base64}${digest base64}". Checking
// compares in constant time.
#include <string>
#include <string_view>

namespace veltra::sim::PinHash {

inline constexpr int kDefaultIterations = 10000;

// A digest of secret with a fresh random salt.
std::string make(std::string_view secret, int iterations = kDefaultIterations);
// A digest with a given salt (deterministic; tests and the sample generator).
std::string makeWithSalt(std::string_view secret, std::string_view salt, int iterations = kDefaultIterations);
// Whether secret matches digest; false for a digest that is not of the form above.
bool verify(std::string_view secret, std::string_view digest);

}  // namespace veltra::sim::PinHash
