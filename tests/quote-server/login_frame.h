#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "market/wire_frame.h"
#include "market/wire_request.h"

namespace qstest {

// A frame of the code-3 log-in (request 17) of user with password.
inline std::vector<uint8_t> LoginFrame(const char* user, const char* password)
{
    wire::WireLogin login;
    std::snprintf(login.user, sizeof login.user, "%s", user);
    std::snprintf(login.password, sizeof login.password, "%s", password);
    wire::WireRequest r;
    r.type = 17;
    r.login = &login;
    std::vector<uint8_t> frame(wire::kHeaderSize + wire::kMaxRequestBody);
    frame.resize(wire::BuildRequestFrame(r, frame.data(), frame.size()));
    return frame;
}

}  // namespace qstest
