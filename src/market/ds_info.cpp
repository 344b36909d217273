#include "market/ds_info.h"

#include <cstdio>
#include <cstring>

#include "market/wire_frame.h"
#include "market/wire_request.h"
#include "platform/files.h"

uint16_t TDsInfo::PackedDate() const { return wire::GetU16(bytes); }

uint32_t TDsInfo::DateNumber() const
{
    const uint16_t d = PackedDate();
    if (d == 0)
        return 0;
    const uint32_t day = d & 0x1F;
    const uint32_t month = (d >> 5) & 0x0F;
    const uint32_t year = 1980u + (d >> 9);
    return year * 10000 + month * 100 + day;
}

void TDsInfo::SetDate(int year, int month, int day)
{
    const int y = year < 1980 ? 0 : year - 1980 > 127 ? 127 : year - 1980;
    wire::PutU16(bytes, uint16_t((y << 9) | ((month & 0x0F) << 5) | (day & 0x1F)));
}

std::string_view TDsInfo::AccountText() const { return wire::GetText(bytes + 2, 96); }
std::string_view TDsInfo::ServiceText() const { return wire::GetText(bytes + 98, 16); }
void TDsInfo::SetAccountText(std::string_view gbk) { wire::PutText(bytes + 2, 96, gbk); }
void TDsInfo::SetServiceText(std::string_view gbk) { wire::PutText(bytes + 98, 16, gbk); }

std::string TDsInfo::DataServerAddress() const
{
    char text[20];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[114], bytes[115], bytes[116], bytes[117]);
    return text;
}

bool TDsInfo::SetDataServerAddress(std::string_view dotted)
{
    uint8_t parts[4];
    size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        unsigned value = 0;
        size_t digits = 0;
        while (i < dotted.size() && dotted[i] >= '0' && dotted[i] <= '9' && digits < 3) {
            value = value * 10 + unsigned(dotted[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || value > 255)
            return false;
        parts[part] = uint8_t(value);
        if (part < 3) {
            if (i >= dotted.size() || dotted[i] != '.')
                return false;
            ++i;
        }
    }
    if (i != dotted.size())
        return false;
    std::memcpy(bytes + 114, parts, 4);
    return true;
}

bool ReadDsInfo(const std::string& path, TDsInfo& out)
{
    std::string data;
    if (!ReadWholeFile(path, TDsInfo::kSize, data) || data.size() != TDsInfo::kSize)
        return false;
    std::memcpy(out.bytes, data.data(), TDsInfo::kSize);
    return true;
}

bool WriteDsInfo(const std::string& path, const TDsInfo& info)
{
    return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(info.bytes), TDsInfo::kSize));
}
