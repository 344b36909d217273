#include "market/ui/secret_store.h"

#include <QDBusConnection>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

TSecretStore::Status StatusOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return TSecretStore::kOk;
    case QKeychain::EntryNotFound:
        return TSecretStore::kNotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return TSecretStore::kNoStore;
    case QKeychain::OtherError: {
        // No session bus, or no Secret Service on it, surfaces as a bus error text.
        const QString text = job.errorString();
        for (const char* sign : {"org.freedesktop.secrets", "Could not connect", "D-Bus", "DBus", "autolaunch",
                                 "not provided by any"})
            if (text.contains(QLatin1String(sign), Qt::CaseInsensitive))
                return TSecretStore::kNoStore;
        return TSecretStore::kFailed;
    }
    default:
        return TSecretStore::kFailed;
    }
}

// Without a session bus there is no Secret Service to ask: answer "no store" at once (and keep the
// keychain library from starting a lookup that cannot end well).
bool SessionBusReachable() { return QDBusConnection::sessionBus().isConnected(); }

// A keychain job is never destroyed by the store: the Secret Service backend keeps a bare pointer
// to it until the service answers, and a job deleted before that answer is touched again (and
// deleted a second time) when it comes. So the jobs have no parent and delete themselves once
// finished; the store only receives their result while it lives.
template <typename Job>
Job* NewJob(const QString& service, const QString& key)
{
    auto* job = new Job(service, nullptr);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setInsecureFallback(false);
    return job;
}

}  // namespace

TSecretStore::TSecretStore(QString service, QObject* parent) : QObject(parent), m_service(std::move(service)) {}

TSecretStore::~TSecretStore() = default;

// No session bus: "no store", told on the next turn of the event loop (never inside the call).
void TSecretStore::AnswerNoBus(std::function<void()> answer)
{
    SetLastError(QStringLiteral("no session bus"));
    QTimer::singleShot(0, this, std::move(answer));
}

void TSecretStore::NoteResult(const QKeychain::Job& job)
{
    SetLastError(job.error() == QKeychain::NoError ? QString() : job.errorString());
}

void TSecretStore::Read(const QString& key, ReadDone done)
{
    if (!SessionBusReachable()) {
        AnswerNoBus([done = std::move(done)] {
            if (done)
                done(kNoStore, std::string());
        });
        return;
    }
    auto* job = NewJob<QKeychain::ReadPasswordJob>(m_service, key);
    connect(job, &QKeychain::Job::finished, this, [this, done = std::move(done)](QKeychain::Job* j) {
        NoteResult(*j);
        const auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
        const Status s = StatusOf(*read);
        const QByteArray bytes = s == kOk ? read->binaryData() : QByteArray();
        if (done)
            done(s, std::string(bytes.constData(), size_t(bytes.size())));
    });
    job->start();
}

void TSecretStore::Write(const QString& key, std::string_view secretGbk, WriteDone done)
{
    if (!SessionBusReachable()) {
        AnswerNoBus([done = std::move(done)] {
            if (done)
                done(kNoStore);
        });
        return;
    }
    auto* job = NewJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setBinaryData(QByteArray(secretGbk.data(), qsizetype(secretGbk.size())));
    connect(job, &QKeychain::Job::finished, this, [this, done = std::move(done)](QKeychain::Job* j) {
        NoteResult(*j);
        if (done)
            done(StatusOf(*j));
    });
    job->start();
}

void TSecretStore::Remove(const QString& key, WriteDone done)
{
    if (!SessionBusReachable()) {
        AnswerNoBus([done = std::move(done)] {
            if (done)
                done(kNoStore);
        });
        return;
    }
    auto* job = NewJob<QKeychain::DeletePasswordJob>(m_service, key);
    connect(job, &QKeychain::Job::finished, this, [this, done = std::move(done)](QKeychain::Job* j) {
        NoteResult(*j);
        const Status s = StatusOf(*j);
        if (done)
            done(s == kNotFound ? kOk : s);
    });
    job->start();
}
