/*
 * Hands a client to a thread for its blocking log-in and back again: Start stores it and launches
 * the thread, which queues done at the end, and Take joins before it reads the result.
 */
#include "market/login_worker.h"

#include <QMetaObject>
#include <QObject>

#include "market/normal_clnt.h"

TLoginWorker::~TLoginWorker()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool TLoginWorker::Start(std::unique_ptr<TNormalClnt> client, QObject* context, std::function<void()> done)
{
    // Joinable stays true after the log-in has ended, until Take joins the thread.
    if (m_thread.joinable() || !client)
        return false;
    m_client = std::move(client);
    m_client->SetClearsQuoteFresh(false);  // the stores belong to the GUI thread
    TNormalClnt* raw = m_client.get();
    m_thread = std::thread([this, raw, context, done = std::move(done)] {
        m_result = raw->ConnectQuoteServer(0, false);
        if (context)
            QMetaObject::invokeMethod(context, done, Qt::QueuedConnection);
    });
    return true;
}

std::unique_ptr<TNormalClnt> TLoginWorker::Take(int& result)
{
    if (m_thread.joinable())
        m_thread.join();
    result = m_result;
    if (m_client)
        m_client->SetClearsQuoteFresh(true);
    return std::move(m_client);
}
