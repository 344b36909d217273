#pragma once

#include <memory>
#include <string>

#include <QObject>
#include <QString>

#include "alarms/alarm_player.h"

class QSoundEffect;
class QTemporaryDir;

// The alarm sounds through Qt Multimedia: wave files with QSoundEffect, the beep as a generated sine
// tone of its pitch and length. Lives on the GUI thread; the sound worker's calls are queued to it.
class TSoundEffectPlayer final : public QObject, public TAlarmPlayer {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSoundEffectPlayer)

public:
    TSoundEffectPlayer();
    ~TSoundEffectPlayer() override;

    void Beep(int hertz, int milliseconds) override;
    void PlayFile(const std::string& path) override;

private:
    void Start(const QString& path);
    QString BeepFile(int hertz, int milliseconds);

    std::unique_ptr<QTemporaryDir> m_folder;
    QSoundEffect* m_effect;
};
