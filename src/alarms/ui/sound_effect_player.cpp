/*
 * Plays wave files and generated tones through one QSoundEffect. Beep and PlayFile only queue a
 * call to this object's thread, so they return before the sound starts; Start then replaces
 * whatever is playing. Tones are written as wave files to a temporary folder and reused.
 */
#include "alarms/ui/sound_effect_player.h"

#include <cmath>
#include <numbers>

#include <QFile>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QUrl>

namespace {

constexpr int kSampleRate = 22050;

void PutLE(QByteArray& out, uint32_t v, int bytes)
{
    // Lowest byte first, as the wave format requires: 22050 (0x5622) in two bytes becomes 22 56.
    for (int i = 0; i < bytes; ++i)
        out.append(char(v >> (8 * i)));
}

// A 16-bit mono PCM wave of a sine tone, faded in and out over 5 ms so that it does not click.
QByteArray ToneWave(int hertz, int milliseconds)
{
    const int samples = kSampleRate * milliseconds / 1000;
    // 110 samples, about 5 ms. A tone of 100 ms has 2205 samples, or 4410 data bytes.
    const int fade = kSampleRate / 200;
    QByteArray out;
    out.append("RIFF");
    // The size counts what follows this field: 36 header bytes plus two per sample.
    PutLE(out, uint32_t(36 + samples * 2), 4);
    out.append("WAVEfmt ");
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);
    PutLE(out, 1, 2);
    PutLE(out, kSampleRate, 4);
    PutLE(out, kSampleRate * 2, 4);
    PutLE(out, 2, 2);
    PutLE(out, 16, 2);
    out.append("data");
    PutLE(out, uint32_t(samples * 2), 4);
    for (int i = 0; i < samples; ++i) {
        // Rises from 0 through 0.5 at sample 55 to 1 at sample 110, and falls likewise at the end.
        const double gain = std::min({1.0, double(i) / fade, double(samples - i) / fade});
        const double v = 0.4 * gain * std::sin(2 * std::numbers::pi * hertz * i / kSampleRate);
        PutLE(out, uint32_t(uint16_t(int16_t(std::lround(v * 32767)))), 2);
    }
    return out;
}

}  // namespace

TSoundEffectPlayer::TSoundEffectPlayer() : m_folder(std::make_unique<QTemporaryDir>()), m_effect(new QSoundEffect(this))
{
}

TSoundEffectPlayer::~TSoundEffectPlayer() = default;

void TSoundEffectPlayer::Beep(int hertz, int milliseconds)
{
    QMetaObject::invokeMethod(this, [this, hertz, milliseconds] { Start(BeepFile(hertz, milliseconds)); },
                              Qt::QueuedConnection);
}

void TSoundEffectPlayer::PlayFile(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    QMetaObject::invokeMethod(this, [this, file] { Start(file); }, Qt::QueuedConnection);
}

void TSoundEffectPlayer::Start(const QString& path)
{
    // BeepFile returns an empty path when the tone could not be written; the current sound then
    // plays on.
    if (path.isEmpty())
        return;
    m_effect->stop();
    m_effect->setSource(QUrl::fromLocalFile(path));
    m_effect->play();
}

// The tone's wave file, written once into the player's temporary folder.
QString TSoundEffectPlayer::BeepFile(int hertz, int milliseconds)
{
    if (!m_folder->isValid())
        return QString();
    // Pitch and length are in the name, so different tones do not share a file.
    const QString path = m_folder->filePath(QStringLiteral("beep-%1-%2.wav").arg(hertz).arg(milliseconds));
    if (!QFile::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(ToneWave(hertz, milliseconds)) < 0)
            return QString();
    }
    return path;
}
