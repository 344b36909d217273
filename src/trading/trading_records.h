#pragma once

#include <cstddef>
#include <cstdint>

// The trading records the terminal keeps from the broker library. Texts are GBK, NUL-terminated
// within their width; numbers are little-endian. The library's own order record has the layout of
// CVemoOrderField and its trade record the layout of Trade_Lite (docs/broker-protocol.md).
#pragma pack(push, 1)

// An instrument key as the market store lays it out (market u8, class u8, index u16).
struct TradeStockKey {
    uint8_t market = 255;
    uint8_t cls = 255;
    uint16_t index = 0xFFFF;
};

// Order submit states (byte 125) and order states (byte 126).
namespace order_state {
constexpr char kInsertSent = '0', kCancelAsked = '1', kModifyAsked = '2', kAccepted = '3', kInsertRefused = '4',
               kCancelRefused = '5', kModifyRefused = '6';
constexpr char kAllTraded = '0', kPartQueued = '1', kPartNotQueued = '2', kNoneQueued = '3', kNoneNotQueued = '4',
               kCancelled = '5';
// Shown while the link is down and the order's fate is not known ("未知").
constexpr char kUnknown = 'a';
}  // namespace order_state

// An order of today (192 bytes).
struct CVemoOrderField {
    char brokerText[8];     //   0 a text of the library, taken only when present
    char code[8];           //   8 contract code
    char orderDate[8];      //  16 yyyymmdd
    char libraryText[64];   //  24 kept as received
    char orderRef[13];      //  88 decimal text; orders sort by its value
    char direction;         // 101 '0' buy, '1' sell
    char openClose;         // 102 '0' open, '1' close, '3' close today
    char hedge;             // 103 '1' speculation, '3' hedge
    char orderSysId[21];    // 104 exchange order number
    char submitStatus;      // 125 order_state::kInsertSent ...
    char orderStatus;       // 126 order_state::kAllTraded ...
    char priceType;         // 127 '1' market, '2' limit
    double limitPrice;      // 128
    int32_t volume;         // 136 ordered
    int32_t volumeTraded;   // 140
    int32_t volumeLeft;     // 144
    int32_t field148;       // 148 a further number of the library
    char insertTime[9];     // 152 hh:mm:ss
    char updateTime[9];     // 161
    char statusText[21];    // 170
    char pad[1];            // 191
};

// A trade (96 bytes).
struct Trade_Lite {
    char code[8];           //  0
    char direction;         //  8
    char openClose;         //  9 '2' and '4' kept as '1'; '3' only on close-today exchanges
    char hedge;             // 10
    char orderRef[13];      // 11
    char orderSysId[21];    // 24
    char tradeId[21];       // 45 trades sort by trade time, then by this number's value
    char tradeTime[9];      // 66 hh:mm:ss
    char pad[5];            // 75
    double price;           // 80
    int32_t volume;         // 88
    char pad2[4];           // 92
};

// An open position (48 bytes).
struct InvestorPosition_Lite {
    char code[8];           //  0 NUL at 7
    char direction;         //  8 '1' net, '2' long, '3' short
    char hedge;             //  9 '1' speculation, '3' hedge
    uint8_t positionDate;   // 10 0 none, 2 today's, other values yesterday's
    uint8_t zero;           // 11
    int32_t volume;         // 12
    int32_t frozenShort;    // 16 frozen by working close orders of a short position
    int32_t frozenLong;     // 20 frozen by working close orders of a long position
    double openPrice;       // 24 average open price
    double positionPrice;   // 32
    uint32_t stopList;      // 40 the number of the position's armed stops (0: none)
    TradeStockKey stock;    // 44 the instrument in the futures market, or the "none" key
};

// A tradable contract (64 bytes; also the record of the temporary file Contract.dat).
struct CContractInfo {
    char code[8];           //  0
    char exchange[8];       //  8
    int32_t multiple;       // 16 volume multiple
    int32_t defaultVolume;  // 20 Consign.ini [DefVol]
    double priceTick;       // 24
    int32_t autoBuyStop1;   // 32 [AutoBuyStop] first number
    int32_t autoSellStop1;  // 36
    int32_t autoBuyStop2;   // 40
    int32_t autoSellStop2;  // 44
    int32_t autoBuyStop3;   // 48
    int32_t autoSellStop3;  // 52
    TradeStockKey stock;    // 56
    uint32_t reserved;      // 60
};

// A contract shortcut (16 bytes).
struct ShortContractName {
    char shortcut[8];
    char code[8];
};

// A bank of the transfer list (64 bytes). The bank functions take the record and the address of its
// byte 4 (the bank account).
struct CVemoTransferBankField {
    char bankId[4];         //  0
    char bankAccount[20];   //  4
    char bankName[40];      // 24
};

// A scripted order task: an order the client places on its own (memory only). Its order is found by
// the order reference whenever it is needed, never kept by address.
struct OrderScript {
    char code[8];
    char description[128];  // shown in the log and the task page
    char direction;         // '0' buy, '1' sell
    char offset;            // '0' open, '3' close today, other: close
    char hedge;             // '1' speculation, other: hedge
    uint8_t cancelSent;     // the engine asked the broker to cancel the order
    char orderRef[16];      // empty until the task is placed
    uint8_t sequential;     // waits until every task before it has ended
    uint8_t priceKind;      // 2 limit at price; 1 opposite best price +- price; 0 +- the tick offset setting
    uint8_t kind;           // 0 panel action, 1 stop task, 2 conditional order (its log is '0' + kind)
    uint8_t replace;        // a conditional order's own re-place flag
    int32_t volume;
    uint32_t sentTick;      // tick count of the send (0 stored as 1)
    int32_t timeout;        // seconds: -1 none, 0 the setting
    double price;
    double stopLoss;        // set on the position the order opens
    double takeProfit;
    double trailing;
    uint8_t hasOrder;       // a status of its order has arrived
    uint8_t pad[7];
};

// A conditional order (96 bytes): the instrument key first.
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

#pragma pack(pop)

static_assert(sizeof(CVemoOrderField) == 192);
static_assert(offsetof(CVemoOrderField, orderRef) == 88);
static_assert(offsetof(CVemoOrderField, submitStatus) == 125);
static_assert(offsetof(CVemoOrderField, limitPrice) == 128);
static_assert(offsetof(CVemoOrderField, insertTime) == 152);
static_assert(offsetof(CVemoOrderField, statusText) == 170);
static_assert(sizeof(Trade_Lite) == 96);
static_assert(offsetof(Trade_Lite, tradeTime) == 66);
static_assert(offsetof(Trade_Lite, price) == 80);
static_assert(offsetof(Trade_Lite, volume) == 88);
static_assert(sizeof(InvestorPosition_Lite) == 48);
static_assert(offsetof(InvestorPosition_Lite, openPrice) == 24);
static_assert(offsetof(InvestorPosition_Lite, stock) == 44);
static_assert(sizeof(CContractInfo) == 64);
static_assert(offsetof(CContractInfo, stock) == 56);
static_assert(sizeof(ShortContractName) == 16);
static_assert(sizeof(CVemoTransferBankField) == 64);
static_assert(sizeof(ConditionOrder) == 96);
static_assert(sizeof(ConditionOrderPreset) == 120);
