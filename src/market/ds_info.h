#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The 128-byte server record: the body of the first-stage login reply and the file
// "..\cfg\dsinfo.dat".
//
//   0   u16  date, DOS layout: bits 0-4 day, 5-8 month, 9-15 year - 1980
//   2   96   account text (GBK, NUL-padded)
//   98  16   service text
//   114 4    IPv4 address of the data server, one byte a part
//   118 10   values echoed in the code-207 login
struct TDsInfo {
    static constexpr size_t kSize = 128;
    uint8_t bytes[kSize] = {};

    uint16_t PackedDate() const;
    // year * 10000 + month * 100 + day; 0 for a zero date.
    uint32_t DateNumber() const;
    void SetDate(int year, int month, int day);
    std::string_view AccountText() const;
    std::string_view ServiceText() const;
    void SetAccountText(std::string_view gbk);
    void SetServiceText(std::string_view gbk);
    // "%u.%u.%u.%u"
    std::string DataServerAddress() const;
    // False unless text is a dotted IPv4 address.
    bool SetDataServerAddress(std::string_view dotted);
};

// Exactly 128 bytes, else false.
bool ReadDsInfo(const std::string& path, TDsInfo& out);
// Replaces the file atomically.
bool WriteDsInfo(const std::string& path, const TDsInfo& info);
