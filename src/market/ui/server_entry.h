#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One entry of the connect dialog's server list.
struct TServerEntry {
    std::string name;     // GBK, at most 31 bytes
    std::string address;  // at most 63 bytes
    uint16_t port = 13130;
    uint8_t netType = 1;  // 1 "电信", 2 "网通"
};

constexpr int kMaxServerEntries = 32;
