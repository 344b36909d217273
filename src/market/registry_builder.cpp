/*
 * Builds a TDataIO on a worker thread and hands it over through m_registry, guarded by the join
 * instead of a lock.
 */
#include "market/registry_builder.h"

#include <new>

#include <QMetaObject>
#include <QObject>

#include "market/data_io.h"

TRegistryBuilder::~TRegistryBuilder()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool TRegistryBuilder::Start(HWND notifyWindow, QObject* context, std::function<void()> done)
{
    // A finished thread stays joinable until Take joins it, so Start fails until then.
    if (m_thread.joinable())
        return false;
    m_registry.reset();
    m_thread = std::thread([this, notifyWindow, context, done = std::move(done)] {
        m_registry.reset(new (std::nothrow) TDataIO(notifyWindow, TDataIO::ZonePublish::Deferred));
        if (context)
            QMetaObject::invokeMethod(context, done, Qt::QueuedConnection);
    });
    return true;
}

std::unique_ptr<TDataIO> TRegistryBuilder::Take()
{
    // Joining makes the worker's write to m_registry visible here.
    if (m_thread.joinable())
        m_thread.join();
    return std::move(m_registry);
}
