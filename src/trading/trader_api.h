#pragma once

#include <cstdint>

#include "trading/trading_records.h"

// The broker trading library's C interface as the terminal calls it (libbrokertrader.so, 33 entry
// points), and the reply blocks the library hands over with message 2566. Text buffers the terminal
// passes have the fixed sizes below; the library writes at most size - 1 bytes and a NUL.
// docs/broker-protocol.md describes every block.

namespace trader_api {

constexpr int kVersion = 8;
constexpr unsigned kReplyMessage = 2566;  // wParam: low 16 bits reply code, high 16 bits error flag

constexpr int kNameSize = 64;        // GetNameOfTradeSystem
constexpr int kShortNameSize = 32;   // GetShortNameOfTradeSystem
constexpr int kServerNameSize = 256; // GetServerName (size passed too)
constexpr int kTradeDateSize = 16;   // GetTradeDate
constexpr int kInvestorSize = 64;    // each of the three GetInvestor buffers
constexpr int kOrderTextSize = 256;  // OrderInsert's remark in, error text out
constexpr int kOrderRefSize = 13;    // OrderInsert's order reference out

// Results of Initialize besides 0.
constexpr int kLoginComponentMissing = 2147483642;
constexpr int kInitFailed = 2147483643;
constexpr int kLoginFailed = 2147483644;
constexpr int kInternalError = 2147483645;
constexpr int kOutOfMemory = 2147483646;

// Results of the request functions besides 0 (accepted).
constexpr int kNotLoggedIn = -1;
constexpr int kLinkDown = -2;
constexpr int kBadArgument = -3;

// Link states of reply 2.
constexpr int kLinkLost = -1;
constexpr int kLinkConnecting = 0;
constexpr int kLinkUp = 1;

#pragma pack(push, 1)
// Reply 8: one contract of the broker.
struct ContractReply {
    char code[8];         //  0
    char exchange[8];     //  8
    int32_t multiple;     // 16
    int32_t pad;          // 20
    double priceTick;     // 24
    int32_t tradable;     // 32 non-zero: may be traded
    char name[28];        // 36 GBK
};
// Reply 11: one position of the broker.
struct PositionReply {
    char code[8];         //  0
    char direction;       //  8 '2' long, '3' short
    char hedge;           //  9
    uint8_t priceIsTotal; // 10 1: price is the total cost (price x volume x multiple)
    uint8_t pad;          // 11
    int32_t volume;       // 12
    int32_t todayVolume;  // 16
    int32_t pad2;         // 20
    double price;         // 24 average open price (or the total, see byte 10)
    double margin;        // 32
    double profit;        // 40 floating profit at the last price
};
// Reply 15: the volumes that may be opened and closed.
struct MaxVolumeReply {
    int32_t open;
    int32_t closeToday;
    int32_t close;
};
// Reply 24: a bank balance.
struct BankBalanceReply {
    char bankName[40];
    double balance;
    double available;
};
// Reply 25: one transfer of the transfer list; an end reply with no block follows the last.
struct TransferReply {
    char serial[16];      //  0
    char date[9];         // 16 yyyymmdd
    char time[9];         // 25 hh:mm:ss
    char kind;            // 34 '1' bank to futures, '2' futures to bank
    char pad[5];          // 35
    double amount;        // 40
    char bankName[40];    // 48
};
#pragma pack(pop)
static_assert(sizeof(ContractReply) == 64);
static_assert(sizeof(PositionReply) == 48);
static_assert(sizeof(BankBalanceReply) == 56);
static_assert(sizeof(TransferReply) == 88);

// Reply 7 (cancel failed): a CVemoOrderField, then from byte 192 the reason text (NUL-terminated).
constexpr int kCancelReasonOffset = int(sizeof(CVemoOrderField));

}  // namespace trader_api

extern "C" {
using HWND_T = uint32_t;
using PFN_GetTraderDllVersion = int (*)();
using PFN_GetNameOfTradeSystem = void (*)(char* out);
using PFN_GetShortNameOfTradeSystem = void (*)(char* out);
using PFN_GetServerCount = int (*)();
using PFN_GetServerName = void (*)(int index, char* out, int size);
using PFN_Initialize = int (*)(HWND_T window, unsigned message, int serverIndex, const char* account,
                               const char* password, const char* consignIni);
using PFN_Finalize = void (*)();
using PFN_TraderDllFree = void (*)(void* block);
using PFN_GetTradeDate = void (*)(char* out);
using PFN_GetInvestor = void (*)(char* name, char* account, char* password);
using PFN_QueryMoneyHistory = int (*)(const char* start, const char* end);
using PFN_QuerySettlementInfo = int (*)(const char* date, int kind, int flag);
using PFN_SettlementInfoConfirm = int (*)();
using PFN_QueryContract = int (*)();
using PFN_QueryMaxOrderVolume = int (*)(const char* contract, const char* exchange, double price, int speculation,
                                        int one, int zero);
using PFN_OrderInsert = int (*)(const char* contract, const char* exchange, double price, int volume, int buy,
                                int offset, int speculation, char* orderRef, char* text);
using PFN_OrderAction = int (*)(const CVemoOrderField* order, const char* reason);
using PFN_QueryTradeStatistics = int (*)(const char* start, const char* end);
using PFN_QueryTradingAccount = int (*)(const char* date, int flag);
using PFN_QueryInvestorPosition = int (*)();
using PFN_QuerySinglePosition = int (*)(const char* contract, int direction, int hedge, int flag);
using PFN_QueryTrade = int (*)();
using PFN_QueryOrder = int (*)();
using PFN_QuerySingleOrder = int (*)(const char* orderRef);
using PFN_ChangePassword = int (*)(int kind, const char* oldPassword, const char* newPassword);
using PFN_ProcessCloseToday = int (*)(const char* exchange);
using PFN_QueryInvestorPositionDetail = int (*)();
using PFN_QueryBrokerNotice = int (*)();
using PFN_QueryBank = int (*)();
using PFN_QueryBankBalance = int (*)(const CVemoTransferBankField* bank, const char* bankAccount,
                                     const char* fundsPassword);
using PFN_QueryBankTransferDetail = int (*)(const CVemoTransferBankField* bank, const char* bankAccount);
using PFN_TransferBankToFuture = int (*)(const CVemoTransferBankField* bank, const char* bankAccount,
                                         const char* fundsPassword, double amount);
using PFN_TransferFutureToBank = int (*)(const CVemoTransferBankField* bank, const char* bankAccount,
                                         const char* fundsPassword, double amount);
}
