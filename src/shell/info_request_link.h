#pragma once

#include "info/info_services.h"

class TMFrame;

// The information views' requests through the main window's request client, for instruments whose
// market and class the user has the right to.
class TInfoRequestLink final : public info::IInfoRequests {
public:
    explicit TInfoRequestLink(const TMFrame& frame) : m_frame(frame) {}

    bool RequestF10Index(STKPTR stock, uint8_t kind, uint32_t tag) override;
    bool RequestF10Text(STKPTR stock, uint8_t kind, const std::string& keyGbk, int32_t start, int32_t length) override;
    bool RequestNewsIndex(int older, uint32_t column) override;
    bool RequestNews(uint32_t id) override;
    bool RequestNotes(int list) override;
    bool RequestNoteText(int market, const std::string& name, uint16_t number) override;

private:
    bool Allowed(STKPTR stock) const;

    const TMFrame& m_frame;
};
