// Makes the game's sound effects: each one synthesised from sine tones and a little noise,
// and written as a WAV file (44100 Hz, mono, 16-bit) into the folder given. The build runs
// it, and the files go into the program as resources. The same sources always give the same
// bytes: the noise comes from a fixed seed.
//   morvane-make-sounds FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {
constexpr int kRate = 44100;
constexpr double kTwoPi = 2 * std::numbers::pi;

using Samples = std::vector<double>; // -1 to 1

Samples silence(double seconds) {
    return Samples(std::size_t(std::lround(seconds * kRate)), 0.0);
}

// Rises over `attack` seconds along half a cosine, then falls away with the time constant
// `decay`; the last `fade` seconds bring it to exactly zero, so that no effect ends in a click.
double envelope(double t, double length, double attack, double decay, double fade) {
    double level = t < attack ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack)
                              : std::exp(-(t - attack) / decay);
    if (t > length - fade) level *= std::max(0.0, (length - t) / fade);
    return level;
}

// A tone whose frequency follows `hertz` over time, with the overtones given as
// (multiple, level) pairs; the phase runs on smoothly however the frequency moves.
void addTone(Samples &out, double start, double length, double peak,
             const std::function<double(double)> &hertz,
             const std::vector<std::pair<double, double>> &partials, double attack, double decay,
             double fade) {
    const auto first = std::size_t(std::lround(start * kRate));
    const auto count = std::size_t(std::lround(length * kRate));
    if (out.size() < first + count) out.resize(first + count, 0.0);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        double value = 0;
        for (const auto &[multiple, level] : partials)
            value += level * std::sin(phase * multiple);
        out[first + i] += peak * envelope(t, length, attack, decay, fade) * value;
        phase += kTwoPi * hertz(t) / kRate;
    }
}

// A soft puff of noise, smoothed by a one-pole low-pass filter.
void addNoise(Samples &out, double start, double length, double peak, double smoothing,
              double attack, double decay) {
    const auto first = std::size_t(std::lround(start * kRate));
    const auto count = std::size_t(std::lround(length * kRate));
    if (out.size() < first + count) out.resize(first + count, 0.0);
    std::uint32_t seed = 0x6d6f7276; // fixed: the same file every build
    double smooth = 0;
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double white = double(seed >> 8) / double(1u << 24) * 2 - 1;
        smooth += (white - smooth) * smoothing;
        const double t = double(i) / kRate;
        out[first + i] += peak * envelope(t, length, attack, decay, 0.005) * smooth;
    }
}

// A frequency that glides from `from` to `to` over `seconds`, evenly in pitch.
std::function<double(double)> glide(double from, double to, double seconds) {
    return [=](double t) { return from * std::pow(to / from, std::min(t, seconds) / seconds); };
}

std::function<double(double)> steady(double hertz) {
    return [=](double) { return hertz; };
}

// The click in the playground that starts a game: a short, dry wooden tock.
Samples gameStart() {
    Samples out = silence(0.09);
    addTone(out, 0, 0.09, 0.30, glide(1400, 1050, 0.04), {{1, 1.0}, {2.01, 0.25}}, 0.001, 0.018,
            0.02);
    addNoise(out, 0, 0.012, 0.06, 0.35, 0.0005, 0.003);
    return out;
}

// A new square joins: a friendly blip that rises.
Samples newBall() {
    Samples out = silence(0.13);
    addTone(out, 0, 0.13, 0.22, glide(660, 990, 0.07), {{1, 1.0}, {2, 0.15}}, 0.004, 0.06, 0.03);
    return out;
}

// A square touched the pointer: a dull, short bonk that drops.
Samples lostByTouch() {
    Samples out = silence(0.36);
    addTone(out, 0, 0.36, 0.36, glide(220, 110, 0.25), {{1, 1.0}, {3, 0.18}}, 0.002, 0.11, 0.08);
    addNoise(out, 0, 0.03, 0.10, 0.12, 0.001, 0.008);
    return out;
}

// The pointer left the playground: a long, soft whistle falling away.
Samples lostByLeaving() {
    Samples out = silence(0.5);
    addTone(out, 0, 0.5, 0.25, glide(880, 220, 0.45), {{1, 1.0}, {2, 0.1}}, 0.012, 0.35, 0.15);
    return out;
}

// A new best time: four bell notes rising, C, E, G and the C above.
Samples newBestTime() {
    Samples out;
    const double notes[] = {523.25, 659.25, 783.99, 1046.50};
    for (int i = 0; i < 4; ++i) {
        const double length = i == 3 ? 0.45 : 0.25;
        addTone(out, 0.085 * i, length, 0.17, steady(notes[i]), {{1, 1.0}, {2, 0.3}, {3, 0.08}},
                0.003, i == 3 ? 0.16 : 0.09, 0.05);
    }
    return out;
}

void put16(std::FILE *file, unsigned value) {
    const unsigned char bytes[] = {static_cast<unsigned char>(value & 0xff),
                                   static_cast<unsigned char>(value >> 8 & 0xff)};
    std::fwrite(bytes, 1, 2, file);
}

void put32(std::FILE *file, std::uint32_t value) {
    put16(file, value & 0xffff);
    put16(file, value >> 16);
}

bool writeWave(const std::string &path, const Samples &samples) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, file);
    put32(file, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    put32(file, 16);        // the format chunk's size
    put16(file, 1);         // PCM
    put16(file, 1);         // mono
    put32(file, kRate);     // frames a second
    put32(file, kRate * 2); // bytes a second
    put16(file, 2);         // bytes a frame
    put16(file, 16);        // bits a sample
    std::fwrite("data", 1, 4, file);
    put32(file, dataBytes);
    for (double sample : samples)
        put16(file, unsigned(std::int16_t(std::lround(std::clamp(sample, -1.0, 1.0) * 32767))));
    return std::fclose(file) == 0;
}
} // namespace

int main(int argc, char *argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::pair<const char *, Samples> effects[] = {
        {"game-start", gameStart()},      {"new-ball", newBall()},
        {"lost-by-touch", lostByTouch()}, {"lost-by-leaving", lostByLeaving()},
        {"new-best-time", newBestTime()},
    };
    for (const auto &[name, samples] : effects) {
        const std::string path = folder + "/" + name + ".wav";
        if (!writeWave(path, samples)) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
