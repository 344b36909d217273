#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "market/stkptr.h"

// The ranking view's data: the nine cells, the chain of six server rankings (request type 25)
// and the values each result gives its instruments.
namespace inte_sort {

// One ranked entry of a cell.
struct ISCI {
    char name[12];    // from the name table, NUL-terminated
    uint8_t gap[4];
    double first;     // the instrument's price
    double second;    // the ranking value
    uint8_t flags;    // kFirst* | kSecond*; no bit: down
    STKPTR key;
};

constexpr uint8_t kFirstFlat = 0x80;
constexpr uint8_t kFirstMissing = 0x40;
constexpr uint8_t kFirstUp = 0x20;
constexpr uint8_t kSecondFlat = 0x08;
constexpr uint8_t kSecondNeutral = 0x04;
constexpr uint8_t kSecondUp = 0x02;

struct CellSpec {
    const char* title;  // UTF-8
    int result;         // the sequence whose result fills it
    bool descending;
};
extern const CellSpec kCells[9];

// The first request of the chain: sequence 1, code 11.
constexpr int kFirstSequence = 1;
constexpr int kFirstCode = 11;
// The request after the result of sequence s was applied: false after 5 (or for an unknown s).
bool NextRequest(int sequence, int& nextSequence, int& code);
// Record size of each result (1-6); 0 for others.
size_t RecordSize(int sequence);
// The six blocks that can be ranked: base+1, +2, +5 (market 0) and base+n+1, +2, +5 (market 1),
// n the class count of market 0.
bool IsRankingBlock(int blockId, int systemBlockBase, int classCountOfMarket0);

// What applying a result needs of the market store.
class IRankSource {
public:
    virtual ~IRankSource() = default;
    // The quote record's last price and previous close (raw units); false when absent.
    virtual bool LastAndPrevious(STKPTR key, double& last, double& previous) const = 0;
    // Results 1 and 3 write the server's prices into the quote record.
    virtual void StoreLastAndPrevious(STKPTR key, uint32_t last, uint32_t previous) = 0;
    virtual void StoreHighLowPrevious(STKPTR key, uint32_t high, uint32_t low, uint32_t previous) = 0;
    // The two minute counts k and m of the class record of the key's class.
    virtual void ClassMinutes(STKPTR key, double& k, double& m) const = 0;
};

// The values of one result for the block's keys. Each record goes to the key it names; records
// of other instruments are skipped, and keys without a record (the data ended early, or the
// server skipped them) keep the missing value.
// descending / ascending: the values of the two passes (equal except for result 1).
void ComputeValues(int sequence, const uint8_t* data, size_t length, const STKPTR* keys, int count,
                   IRankSource& source, std::vector<double>& descending, std::vector<double>& ascending);

// The second value's flags of an entry of a result.
uint8_t SecondFlags(int sequence, double value);

}  // namespace inte_sort
