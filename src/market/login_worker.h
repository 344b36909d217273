#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QObject;
class TNormalClnt;

// A request client's blocking connect and log-in on a worker thread, so that the GUI thread keeps
// painting and answering while a slow peer takes its time (the log-in's overall deadline bounds
// it). The client is only connected there; it goes asynchronous on the GUI thread afterwards.
class TLoginWorker {
public:
    TLoginWorker() = default;
    ~TLoginWorker();  // waits for a running log-in (within its deadline)
    TLoginWorker(const TLoginWorker&) = delete;
    TLoginWorker& operator=(const TLoginWorker&) = delete;

    // Starts client->ConnectQuoteServer(0, false); done runs on context's thread once it ended.
    // context outlives the worker (its owner holds the worker). False while another log-in runs.
    bool Start(std::unique_ptr<TNormalClnt> client, QObject* context, std::function<void()> done);
    bool Running() const { return m_thread.joinable(); }
    // After done: the client and the log-in's result (0 connected, else ConnectQuoteServer's code).
    std::unique_ptr<TNormalClnt> Take(int& result);

private:
    std::unique_ptr<TNormalClnt> m_client;
    std::atomic<int> m_result{1};
    std::thread m_thread;
};
