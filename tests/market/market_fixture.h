#pragma once

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/packed_time.h"
#include "market/cache_records.h"
#include "market/market_env.h"
#include "market/market_info.h"
#include "market/market_requests.h"
#include "platform/core_test_app.h"
#include "platform/message_box.h"

// A fresh user folder and configuration folder for the market store, removed afterwards;
// message boxes are answered and counted; the server clock is pinned.
class MarketFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        for (;;) {
            m_root = std::filesystem::temp_directory_path() / ("vemo_market_" + std::to_string(rd()));
            if (std::filesystem::create_directory(m_root))
                break;
        }
        std::filesystem::create_directories(m_root / "cfg");
        std::filesystem::create_directories(m_root / "user");
        market::SetConfigFolder(Cfg());
        market::SetUserFolder(User());
        market::SetServerClock(0);
        market::SetMaxDataRecords(0);
        market::SetMarketRequests(nullptr);
        SetMessageBoxHandler([this](HWND, const std::string& text, const std::string&, UINT) {
            m_boxes.push_back(text);
            return 1;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler({});
        market::SetConfigFolder({});
        market::SetUserFolder({});
        market::SetServerClock(0);
        market::SetMaxDataRecords(0);
        market::SetMarketRequests(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    std::string Cfg() const { return (m_root / "cfg").string() + "/"; }
    std::string User() const { return (m_root / "user").string() + "/"; }
    std::string UserFile(const std::string& name) const { return User() + name; }

    static void Write(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    template <class T>
    static void WriteRecords(const std::string& path, const std::vector<T>& records)
    {
        Write(path, std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(T)));
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<std::string> m_boxes;

private:
    std::filesystem::path m_root;
};

// One class with the given sessions (minutes of day) and day end.
inline TClassInfo TestClass(std::initializer_list<std::pair<int, int>> sessions, int dayEnd = 900)
{
    TClassInfo c;
    for (const auto& [start, end] : sessions) {
        c.start[c.sessionCount] = uint16_t(start);
        c.end[c.sessionCount] = uint16_t(end);
        c.tradingMinutes = uint16_t(c.tradingMinutes + end - start);
        ++c.sessionCount;
    }
    c.dayEnd = uint16_t(dayEnd);
    return c;
}

inline TMarketInfo TestMarket(const char* folder, const char* ext, uint8_t kind = 2, int capacity = 100,
                              int classCount = 3)
{
    TMarketInfo info;
    info.folder = folder;
    info.extension = ext;
    info.kind = kind;
    info.capacity = capacity;
    info.classCount = classCount;
    for (int c = 0; c < classCount; ++c)
        info.classes[c] = TestClass({{540, 690}, {810, 900}});
    return info;
}

inline NAMETBL TestName(const char* code, uint8_t cls = 0, const char* name = "")
{
    NAMETBL r{};
    std::memcpy(r.code, code, std::min<size_t>(std::strlen(code), sizeof(r.code)));
    std::memcpy(r.name, name, std::min<size_t>(std::strlen(name), sizeof(r.name)));
    r.cls = cls;
    r.divisor = 1;
    return r;
}

inline BAR32 Bar(uint32_t time, uint32_t open, uint32_t high, uint32_t low, uint32_t close, float volume = 1,
                 float field24 = 0, uint32_t extra = 0)
{
    BAR32 b{};
    b.time = time;
    b.open = open;
    b.high = high;
    b.low = low;
    b.close = close;
    b.volume = volume;
    b.amountOrInterest = field24;
    b.extra = extra;
    return b;
}

// Sets a file's modification time to the instant that the server clock reads as packedServer: the
// program's files carry real instants, while the market time runs on the server clock (UTC + 8 h).
inline void SetWriteTime(const std::string& path, uint32_t packedServer)
{
    // The file was written on this computer's clock when the server clock in use read packedServer.
    using namespace std::chrono;
    const sys_time<milliseconds> t {milliseconds {market::LocalInstantOfServerClock(packedServer)}};
    std::filesystem::last_write_time(path, file_clock::from_sys(time_point_cast<seconds>(t)));
}

// The one application of the test program (posted messages need it).
inline QCoreApplication& MarketTestApp() { return CoreTestApp(); }
