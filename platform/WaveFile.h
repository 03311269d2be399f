#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The sound of a WAV file: uncompressed PCM, 8 or 16 bits a sample, one or two channels.
struct TWave {
    int SampleRate = 0;    // frames a second
    int Channels = 0;      // 1 or 2
    int BitsPerSample = 0; // 8 (unsigned) or 16 (signed, little-endian)
    QByteArray Frames;     // the samples in the machine's byte order, whole frames only

    qsizetype FrameCount() const { return Frames.size() / (Channels * BitsPerSample / 8); }
    double Seconds() const { return double(FrameCount()) / SampleRate; }
};

// The longest sound read: effects are short, and a file claiming more is damaged.
inline constexpr qsizetype kLargestWaveData = 8 * 1024 * 1024;

// Reads the bytes of a RIFF WAVE file. Any other file, or one that is cut short, contradicts
// itself or holds another encoding, gives nothing and says why in `problem`.
std::optional<TWave> ReadWave(const QByteArray &bytes, QString *problem);
