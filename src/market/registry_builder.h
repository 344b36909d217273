#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "platform/win_types.h"

class QObject;
class TDataIO;

// The market registry built on a worker thread, so that the GUI thread keeps painting the connect
// dialog and handling its progress messages (posted to the notify window) while the request client,
// still blocking, downloads the code tables. Until the build ends no other thread sees the new stores
// (market::StoreAt answers only the loading thread) and nothing else may use the request client.
class TRegistryBuilder {
public:
    TRegistryBuilder() = default;
    ~TRegistryBuilder();  // waits for a running build (the request client's deadlines bound it)
    TRegistryBuilder(const TRegistryBuilder&) = delete;
    TRegistryBuilder& operator=(const TRegistryBuilder&) = delete;

    // Starts TDataIO(notifyWindow); done runs on context's thread once it ended. context outlives
    // the builder (its owner holds the builder). False while another build runs.
    bool Start(HWND notifyWindow, QObject* context, std::function<void()> done);
    bool Running() const { return m_thread.joinable(); }
    // After done: the registry (null when it could not be allocated).
    std::unique_ptr<TDataIO> Take();

private:
    std::unique_ptr<TDataIO> m_registry;
    std::thread m_thread;
};
