#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <QObject>
#include <QString>

namespace QKeychain {
class Job;
}

// Saved passwords in the desktop's secret store (the Secret Service, through QtKeychain). No
// password is ever kept in a file: where no store runs, the calls report kNoStore and nothing is
// saved. Asynchronous: the callbacks run later on the GUI thread (never inside the call), and
// never after the store object is gone. A request still running when the store goes is carried
// out all the same (a password written is saved); only its callback is dropped.
class TSecretStore : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSecretStore)

public:
    enum Status { kOk, kNotFound, kNoStore, kFailed };
    using ReadDone = std::function<void(Status, const std::string& secretGbk)>;
    using WriteDone = std::function<void(Status)>;

    // Keys of the two saved passwords.
    static constexpr const char* kQuotePassword = "Server/Password";
    static constexpr const char* kProxyPassword = "ProxyServer/Password";

    explicit TSecretStore(QString service = QStringLiteral("vemo"), QObject* parent = nullptr);
    ~TSecretStore() override;

    // Virtual so that tests can stand in a store of their own.
    virtual void Read(const QString& key, ReadDone done);
    virtual void Write(const QString& key, std::string_view secretGbk, WriteDone done);
    virtual void Remove(const QString& key, WriteDone done);

    const QString& Service() const { return m_service; }
    // The store's own text of the last failure (empty after a success).
    const QString& LastError() const { return m_lastError; }

protected:
    void SetLastError(const QString& text) { m_lastError = text; }

private:
    void AnswerNoBus(std::function<void()> answer);
    void NoteResult(const QKeychain::Job& job);

    QString m_service;
    QString m_lastError;
};
