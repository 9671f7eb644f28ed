// What every real game in the tests and the benchmarks is made with: a fixed seed, and its
// session file and fallback folder under a private folder, never the player's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "choice_engine.hpp"

namespace byeorisom::support {

inline constexpr std::uint32_t FIXED_SEED = 20250314;

inline EngineServices test_services(const std::filesystem::path& folder,
                                    std::uint32_t seed = FIXED_SEED, HostPage* host = nullptr) {
    EngineServices services;
    services.seed = seed;
    services.log_dir = (folder / "logs").string();
    services.fallback_dir = [fallback = (folder / "fallback").string()] { return fallback; };
    services.host_page = host;
    return services;
}

}  // namespace byeorisom::support
