#pragma once

#include <cstdint>

// The trading record arrays that the main window owns and the subscription list reads. Only the
// fields their callers read so far are named; the rest of each record comes with the trading engine.
#pragma pack(push, 1)

// An order (192 bytes).
struct CVemoOrderField {
    uint8_t bytes[192];
};

// A trade (96 bytes).
struct Trade_Lite {
    uint8_t bytes[96];
};

// A scripted order (216 bytes).
struct OrderScript {
    uint8_t bytes[216];
};

// A conditional order (96 bytes): the instrument key first (market u8, class u8, index u16).
struct ConditionOrder {
    uint8_t market;
    uint8_t cls;
    uint16_t index;
    uint8_t rest[92];
};

// A preset conditional order of pcorder.dat (120 bytes).
struct ConditionOrderPreset {
    uint8_t bytes[120];
};

// A bank-to-futures transfer record.
struct BankTransfer {
    uint8_t bytes[128];
};

// An open position (48 bytes): the instrument key first (market u8, 255 = no instrument; class u8;
// index u16).
struct InvestorPosition_Lite {
    uint8_t market;
    uint8_t cls;
    uint16_t index;
    uint8_t rest[44];
};

#pragma pack(pop)

static_assert(sizeof(CVemoOrderField) == 192);
static_assert(sizeof(Trade_Lite) == 96);
static_assert(sizeof(OrderScript) == 216);
static_assert(sizeof(ConditionOrder) == 96);
static_assert(sizeof(ConditionOrderPreset) == 120);
static_assert(sizeof(InvestorPosition_Lite) == 48);
