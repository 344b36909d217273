#pragma once

#include <vector>

// The services the main window calls whose subsystems are not built yet. Each is declared in its
// subsystem's folder and does nothing visible until that subsystem is built; this is the one list of
// them.
struct UnbuiltService {
    const char* name;
    const char* subsystem;
    const char* effectNow;
};

const std::vector<UnbuiltService>& UnbuiltServices();
